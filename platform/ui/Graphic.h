#pragma once
#include <cstdint>
#include <glm/glm.hpp>
#include <memory>
#include <vector>

#include "platform/core/Component.h"
#include "platform/render/AlphaTarget.h"
#include "platform/render/Texture.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiStateHash.h"

namespace platform {

class Canvas;

struct UIVertex {
  glm::vec3 position{0.0f};
  glm::vec4 color{1.0f};
  glm::vec2 uv{0.0f};
};

/// The vertices a graphic produces, in its rectangle's local space.
struct VertexHelper {
  std::vector<UIVertex> vertices;
  std::vector<uint32_t> indices;

  void Clear() {
    vertices.clear();
    indices.clear();
  }
  /// A quad from bottom-left, top-left, top-right, bottom-right.
  void AddQuad(const UIVertex& bl, const UIVertex& tl, const UIVertex& tr, const UIVertex& br);
  /// An axis-aligned quad with texture coordinates from uvMin (bottom-left) to uvMax (top-right).
  void AddRect(const Rect& r, glm::vec2 uvMin, glm::vec2 uvMax, glm::vec4 color);
  void AddTriangle(const UIVertex& a, const UIVertex& b, const UIVertex& c);
};

/// Ensures the object carries a RectTransform (swapping its plain transform) and returns it.
RectTransform& EnsureRectTransform(SceneObject& object);
/// The rectangle of a component's object.
RectTransform& RectOf(const Component& component);

/// Base of everything drawn on a canvas. Drawn in hierarchy order (later siblings on top), hit by
/// the event dispatcher's raycast when `raycastTarget` is set.
class Graphic : public Component, public IAlphaTarget, public IHashedUiState {
 public:
  glm::vec4 color{1.0f};
  bool raycastTarget = true;

  [[nodiscard]] RectTransform& rectTransform() const;
  /// The canvas this graphic draws on (the nearest above it), or null.
  [[nodiscard]] Canvas* canvas() const;
  /// The texture the vertices sample (the UI atlas unless the graphic says otherwise).
  [[nodiscard]] virtual std::shared_ptr<Texture> mainTexture() const;
  /// Appends this graphic's vertices in local space (colours not yet multiplied by the tint).
  virtual void PopulateMesh(VertexHelper& vh);

  /// The tint multiplied over `color` when drawn; fades over `duration` seconds.
  void CrossFadeColor(glm::vec4 target, float duration, bool ignoreTimeScale);
  [[nodiscard]] glm::vec4 tint() const { return tint_; }
  /// `color` times the tint.
  [[nodiscard]] glm::vec4 drawColor() const { return color * tint_; }

  /// The alpha of `color` (what animation clips drive).
  [[nodiscard]] float alpha() const override { return color.a; }
  void SetAlpha(float a) override { color.a = a; }

  void Awake() override;
  void Update() override;
  /// Adds what the mesh is made from to the canvas's state hash. A subclass whose PopulateMesh reads
  /// state of its own overrides this (calling the base) and meshStateHashed; one that does not
  /// makes its canvas lay out and rebuild every frame, which is always correct.
  void HashUiState(UiStateHash& hash) const override;
  [[nodiscard]] virtual bool meshStateHashed() const;

 private:
  glm::vec4 tint_{1.0f}, tintFrom_{1.0f}, tintTo_{1.0f};
  float tintDuration_ = 0, tintElapsed_ = 0;
  bool tintRealtime_ = false;
};

}  // namespace platform
