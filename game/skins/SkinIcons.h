#pragma once
#include <functional>
#include <memory>

#include "platform/core/MeshData.h"
#include "platform/render/Image.h"
#include "platform/ui/Sprite.h"

namespace Keelhart {

/// A skin's picture for the skins window: the model drawn in three-quarter view, and its outline
/// as a white mask (tinted by the image, it shows a skin not owned yet).
struct SkinIcon {
  std::shared_ptr<platform::Sprite> picture;
  std::shared_ptr<platform::Sprite> silhouette;
};

/// Draws `mesh` on the CPU (flat shading from its normals and vertex colours, a dark outline) into
/// a transparent square of `size` pixels, so that icons need neither image files nor a GL context.
[[nodiscard]] platform::Image DrawModelPicture(const platform::MeshData& mesh, int size);
/// The picture and the silhouette of the mesh `model` builds, as sprites with their own textures;
/// the model is built and drawn only when a picture is first needed.
[[nodiscard]] SkinIcon MakeSkinIcon(std::function<platform::MeshData()> model, int size, const std::string& name);

}  // namespace Keelhart
