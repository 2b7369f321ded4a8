#pragma once
// What Renderer.cpp shares with the renderer's other files; not for use outside platform/render.
#include <cstdint>

namespace platform {
class Camera;
class Material;
class MaterialProperties;
class Shader;

namespace render_internal {

/// The switches of `shader` that are on for a draw (see Renderer.cpp).
uint32_t SwitchMask(Shader& shader, const MaterialProperties* block, const MaterialProperties& material);
/// The camera's OnPreRender (pre) or OnPostRender hooks and events, exceptions logged.
void CallHooks(Camera& camera, bool pre);
/// Whether KEELHART_RENDER_SKIP leaves this material's draws out.
bool Skipped(const Material& m);

}  // namespace render_internal
}  // namespace platform
