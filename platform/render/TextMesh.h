#pragma once
#include <memory>
#include <string>

#include "platform/render/AlphaTarget.h"
#include "platform/render/Font.h"
#include "platform/render/Renderable.h"

namespace platform {

/// Which point of the text block sits at the object's origin.
enum class TextAnchor { UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight, LowerLeft, LowerCenter, LowerRight };

/// A line (or block) of text drawn in its object's x-y plane, facing a camera that looks along +z.
/// One font pixel is `characterSize` world units, so under an orthographic camera whose size is half
/// the screen height in pixels, `fontSize` is in screen pixels.
class TextMesh : public Renderable, public IAlphaTarget {
 public:
  TextMesh();

  std::string text;
  std::shared_ptr<Font> font;  ///< null: Font::Default()
  float fontSize = 32.0f;
  float characterSize = 1.0f;
  glm::vec4 color{1.0f};
  TextAnchor anchor = TextAnchor::UpperLeft;
  TextAlignment alignment = TextAlignment::Left;
  /// Wrap width in font pixels; 0: no wrapping.
  float maxWidth = 0.0f;

  /// The laid-out text (refreshed when any field above changed).
  const TextLayout& layout();
  /// The text block in local space: min and max corners.
  [[nodiscard]] std::pair<glm::vec2, glm::vec2> LocalRect();

  [[nodiscard]] Bounds bounds() const override;
  void CollectDraws(const Camera& camera, std::vector<DrawItem>& out) override;

  [[nodiscard]] float alpha() const override { return color.a; }
  void SetAlpha(float a) override { color.a = a; }

  /// The transparent, unculled text material the mesh uses when none is set.
  [[nodiscard]] static const std::shared_ptr<Material>& DefaultMaterial();

 private:
  /// Lays the text out again when a field changed; bounds() needs it too, so it works on a cache.
  void Rebuild() const;
  glm::vec2 AnchorOffset() const;

  std::shared_ptr<Mesh> mesh_;
  Material drawMaterial_;
  mutable TextLayout layout_;
  mutable std::string builtText_;
  mutable std::shared_ptr<Font> builtFont_;
  mutable float builtSize_ = -1.0f, builtCharSize_ = -1.0f, builtMaxWidth_ = -1.0f;
  mutable TextAnchor builtAnchor_ = TextAnchor::UpperLeft;
  mutable TextAlignment builtAlignment_ = TextAlignment::Left;
  mutable uint64_t builtGeneration_ = 0;
  mutable Bounds localBounds_;
};

}  // namespace platform
