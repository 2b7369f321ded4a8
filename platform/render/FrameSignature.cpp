// The frame signature: what decides a frame's picture, hashed, so that an unchanged frame can be
// left undrawn (Renderer::SetSkipUnchangedFrames).
#include <string>
#include <type_traits>

#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/Renderer.h"
#include "platform/render/RendererInternal.h"
#include "platform/render/Window.h"

namespace platform {
namespace {

/// FNV-1a over the bytes of plain values.
struct Hasher {
  uint64_t h = 1469598103934665603ull;
  void Bytes(const void* data, size_t n) {
    const auto* b = static_cast<const uint8_t*>(data);
    for (size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 1099511628211ull;
  }
  template <typename T>
  void Add(const T& v) {
    // Rejects types such as shared_ptr or vector, whose own bytes don't describe what they own.
    // Callers pass raw pointers instead, which hash by address.
    static_assert(std::is_trivially_copyable_v<T>);
    Bytes(&v, sizeof v);
  }
  void Add(const std::string& text) {
    // The length goes first so that neighbouring strings can't run together: "ab" then "c" would
    // otherwise feed the same bytes as "a" then "bc".
    Add(text.size());
    Bytes(text.data(), text.size());
  }
};

/// False when a texture has writes still to go up (the frame must draw to show them).
bool AddProperties(Hasher& h, const MaterialProperties& p) {
  h.Add(p.entries().size());
  for (const MaterialProperties::Entry& e : p.entries()) {
    h.Add(e.name);
    h.Add(e.kind);
    h.Add(e.value);
    h.Add(e.texture.get());
    if (e.texture) {
      // Stopping here leaves the hash half fed, which doesn't matter because FrameSignature then
      // returns 0.
      if (e.texture->hasPendingWrites()) return false;
      h.Add(e.texture->version());
    }
  }
  return true;
}

}  // namespace

using render_internal::CallHooks;
using render_internal::Skipped;
using render_internal::SwitchMask;

// Feeds the hash in a fixed order: output sizes, then for each camera of this engine its view,
// lighting, fog and draw list. Meshes and textures count by address plus version, so a swapped one
// and one edited in place both feed in different values. A result of 0 means there is no
// signature, as when a texture has pending writes or a program isn't built.
uint64_t Renderer::FrameSignature(Engine& engine) {
  Hasher h;
  h.Add(window_.drawableSize());
  h.Add(Camera::renderResolution().value_or(glm::ivec2(0)));
  bool known = true;
  for (Camera* cam : Camera::allCameras()) {
    if (&cam->sceneObject().engine() != &engine) continue;
    CallHooks(*cam, true);
    h.Add(cam);
    // Hashed for disabled cameras too, so that switching one on or off alters the signature.
    h.Add(cam->isActiveAndEnabled());
    if (cam->isActiveAndEnabled()) {
      h.Add(cam->pixelRect());
      h.Add(cam->clearFlags);
      h.Add(cam->backgroundColor);
      h.Add(cam->worldToCameraMatrix());
      h.Add(cam->projectionMatrix());
      const Transform& t = cam->transform();
      h.Add(t.position());
      h.Add(t.right());
      h.Add(t.up());
      const Light* light = Light::main();
      h.Add(light ? light->transform().forward() : glm::vec3(0.0f));
      // Colour and intensity count as their product: 0.5 at intensity 2 hashes like 1.0 at
      // intensity 1. With no light, zeros keep the layout the same.
      h.Add(light ? glm::vec3(light->color) * light->intensity : glm::vec3(0.0f));
      h.Add(RenderSettings::ambientLight);
      h.Add(RenderSettings::fogColor);
      h.Add(glm::vec3(RenderSettings::fogStartDistance, RenderSettings::fogEndDistance, RenderSettings::fog ? 1.0f : 0.0f));
      for (const DrawItem& item : BuildDrawList(*cam)) {
        if (!item.mesh || !item.material || !item.material->shader || Skipped(*item.material)) continue;
        const Material& m = *item.material;
        h.Add(item.mesh);
        h.Add(item.mesh->version());
        h.Add(item.material);
        h.Add(m.shader.get());
        h.Add(m.blendMode);
        h.Add(m.cullMode);
        h.Add(m.depthWrite);
        h.Add(m.depthTest);
        h.Add(item.model);
        h.Add(item.firstIndex);
        h.Add(item.indexCount);
        // Once `known` is false the && skips further property hashing, but the loops run on so
        // that each camera still gets its closing CallHooks.
        known = known && AddProperties(h, m.properties) && (!item.block || AddProperties(h, *item.block));
        if (item.instances) {
          h.Add(item.instances->size());
          h.Bytes(item.instances->data(), item.instances->size() * sizeof(InstanceData));
        }
        // A program that reads the clock changes its picture with it; one not built yet is built
        // by drawing.
        const bool instanced = item.instances && !item.instances->empty();
        Shader::Program* prog =
            m.shader->GetProgram(instanced ? Shader::kInstanced : Shader::kPlain, SwitchMask(*m.shader, item.block, m.properties));
        if (!prog) known = false;
        else if (prog->builtins[Shader::kTime] >= 0) h.Add(static_cast<float>(engine.time()));
      }
    }
    CallHooks(*cam, false);
  }
  // Since 0 stands for no signature, a hash that happens to come out as 0 is reported that way
  // too.
  return known && h.h != 0 ? h.h : 0;
}

}  // namespace platform
