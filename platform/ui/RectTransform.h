#pragma once
#include <array>
#include <glm/glm.hpp>
#include <optional>

#include "platform/core/Ref.h"
#include "platform/core/Transform.h"
#include "platform/ui/UiStateHash.h"

namespace platform {

class Camera;

/// An axis-aligned rectangle: position of the minimum corner and size.
struct Rect {
  float x = 0, y = 0, width = 0, height = 0;

  [[nodiscard]] static Rect MinMax(glm::vec2 min, glm::vec2 max) { return {min.x, min.y, max.x - min.x, max.y - min.y}; }
  [[nodiscard]] glm::vec2 min() const { return {x, y}; }
  [[nodiscard]] glm::vec2 max() const { return {x + width, y + height}; }
  [[nodiscard]] glm::vec2 size() const { return {width, height}; }
  [[nodiscard]] glm::vec2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
  [[nodiscard]] bool Contains(glm::vec2 p) const { return p.x >= x && p.y >= y && p.x <= x + width && p.y <= y + height; }
  [[nodiscard]] bool Overlaps(const Rect& o) const {
    return o.x < x + width && o.x + o.width > x && o.y < y + height && o.y + o.height > y;
  }
  /// The overlap of both (zero-sized when they do not overlap).
  [[nodiscard]] Rect Intersect(const Rect& o) const;
  bool operator==(const Rect&) const = default;
};

/// The transform of a UI element: a rectangle placed relative to its parent rectangle.
///
/// The anchors are fractions of the parent rectangle; the pivot is the fraction of this rectangle
/// that sits at `anchoredPosition` from the anchors' reference point; `sizeDelta` is the size beyond
/// the distance between the anchors. The local position of the base transform is derived from these
/// and kept in step when the parent's rectangle changes; writing the position directly (through the
/// base transform) moves `anchoredPosition` along.
class RectTransform : public Transform {
 public:
  enum class Axis { Horizontal = 0, Vertical = 1 };
  enum class Edge { Left, Right, Top, Bottom };

  explicit RectTransform(SceneObject& owner) : Transform(owner, RectKind{}) {}

  /// `t` as a rectangle, or null when it is none (or null).
  [[nodiscard]] static RectTransform* Of(Transform* t) {
    return t && t->isRectTransform() ? static_cast<RectTransform*>(t) : nullptr;
  }

  [[nodiscard]] glm::vec2 anchorMin() const { return anchorMin_; }
  [[nodiscard]] glm::vec2 anchorMax() const { return anchorMax_; }
  [[nodiscard]] glm::vec2 pivot() const { return pivot_; }
  [[nodiscard]] glm::vec2 anchoredPosition() const;
  [[nodiscard]] glm::vec2 sizeDelta() const { return sizeDelta_; }
  void SetAnchorMin(glm::vec2 v);
  void SetAnchorMax(glm::vec2 v);
  void SetAnchors(glm::vec2 min, glm::vec2 max);
  void SetPivot(glm::vec2 v);
  void SetAnchoredPosition(glm::vec2 v);
  void SetSizeDelta(glm::vec2 v);

  /// Offset of the lower-left corner from the lower-left anchor.
  [[nodiscard]] glm::vec2 offsetMin() const;
  /// Offset of the upper-right corner from the upper-right anchor.
  [[nodiscard]] glm::vec2 offsetMax() const;
  void SetOffsetMin(glm::vec2 v);
  void SetOffsetMax(glm::vec2 v);

  /// The rectangle in local space (around the pivot).
  [[nodiscard]] Rect rect() const;
  /// Rotation about the screen normal, in degrees.
  [[nodiscard]] float localRotationZ() const;
  void SetLocalRotationZ(float degrees);

  /// Corners in world space: bottom-left, top-left, top-right, bottom-right.
  [[nodiscard]] std::array<glm::vec3, 4> GetWorldCorners() const;
  [[nodiscard]] std::array<glm::vec3, 4> GetLocalCorners() const;

  /// Sets the size along an axis, keeping the anchors.
  void SetSizeWithCurrentAnchors(Axis axis, float size);
  /// Anchors to one parent edge, `inset` from it, with that size.
  void SetInsetAndSizeFromParentEdge(Edge edge, float inset, float size);
  /// Anchors (0,0)-(1,1), zero offsets: the rectangle covers its parent.
  void Stretch();

  /// The parent as a rectangle, or null when the parent is not one.
  [[nodiscard]] RectTransform* parentRect() const;
  /// Re-derives the local position from the current parent rectangle, then does the same for the
  /// children (which depend on this rectangle).
  void ApplyHierarchy();
  /// Adds the rectangle's own fields and its transform's to `hash`.
  void HashUiState(UiStateHash& hash) const;

 private:
  // `parent` is the parent's rectangle, or null without a parent rectangle: a walk down the tree
  // hands each child its parent's rectangle instead of deriving it again up to the root.
  [[nodiscard]] Rect RectIn(const Rect* parent) const;
  [[nodiscard]] glm::vec2 AnchorReferenceIn(const Rect* parent) const;
  [[nodiscard]] std::optional<Rect> ParentRectValue() const;
  [[nodiscard]] glm::vec2 parentSize() const;
  [[nodiscard]] glm::vec2 AnchorReference() const;
  /// Picks up a position written through the base transform since the last Apply.
  void Sync();
  void SyncIn(const Rect* parent);
  void Apply();
  void ApplyIn(const Rect* parent);
  void ApplyChildren();
  void ApplyChildrenIn(const Rect& mine);
  void ApplyHierarchyIn(const Rect* parent);

  glm::vec2 anchorMin_{0.5f}, anchorMax_{0.5f}, pivot_{0.5f};
  glm::vec2 anchoredPosition_{0.0f};
  glm::vec2 sizeDelta_{100.0f};
  std::optional<glm::vec2> applied_;  ///< the local position Apply last wrote
};

/// A checked reference to a rectangle: reads as null once its object is destroyed.
class RectRef {
 public:
  RectRef() = default;
  RectRef(std::nullptr_t) {}
  RectRef(RectTransform* rect);
  [[nodiscard]] RectTransform* get() const;
  RectTransform* operator->() const { return get(); }
  RectTransform& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }

 private:
  Ref<SceneObject> object_;
  RectTransform* rect_ = nullptr;
};

/// Conversions between screen points and UI rectangles.
struct RectTransformUtility {
  /// The point of the rectangle's plane under a screen point, in the rectangle's local space. Without
  /// a camera the screen is the world (an overlay canvas). False when the ray misses the plane.
  static bool ScreenPointToLocalPointInRectangle(const RectTransform& rect, glm::vec2 screenPoint, const Camera* camera,
                                                 glm::vec2& localPoint);
  static bool ScreenPointToWorldPointInRectangle(const RectTransform& rect, glm::vec2 screenPoint, const Camera* camera,
                                                 glm::vec3& worldPoint);
  static bool RectangleContainsScreenPoint(const RectTransform& rect, glm::vec2 screenPoint, const Camera* camera);
  /// Screen point of a world point; without a camera the world's x and y.
  static glm::vec2 WorldToScreenPoint(const Camera* camera, const glm::vec3& world);
};

}  // namespace platform
