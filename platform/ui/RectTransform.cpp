/*
 * Keeps a rectangle's anchors, pivot, size and anchored position in agreement with the plain local
 * position of its base transform. The layout setters run Sync first, to take in a position written
 * from outside, then change their fields and run Apply, which derives the local position again.
 * Changes that affect where children sit are then passed down the tree. The variants ending in In
 * take the parent's rectangle as an argument, so a walk downwards need not climb to the root for
 * every child. The utility functions cast screen points onto a rectangle's plane.
 */
#include "platform/ui/RectTransform.h"

#include <cmath>

#include "platform/core/SceneObject.h"
#include "platform/render/Camera.h"
#include "platform/ui/Canvas.h"

namespace platform {

Rect Rect::Intersect(const Rect& o) const {
  glm::vec2 lo = glm::max(min(), o.min());
  // Holding hi at or above lo gives separate rectangles a zero size instead of a negative one:
  // spans 0..2 and 5..8 give lo 5 and hi max(2, 5) = 5.
  glm::vec2 hi = glm::max(glm::min(max(), o.max()), lo);
  return MinMax(lo, hi);
}

RectRef::RectRef(RectTransform* rect) : rect_(rect) {
  if (rect) object_ = &rect->sceneObject();
}

RectTransform* RectRef::get() const {
  // The stored pointer is merely compared here, and handed out once the live object confirms that
  // it is still its transform.
  SceneObject* o = object_.get();
  // The object may have swapped its transform since.
  return o && &o->transform() == rect_ ? rect_ : nullptr;
}

RectTransform* RectTransform::parentRect() const { return Of(parent()); }

std::optional<Rect> RectTransform::ParentRectValue() const {
  const RectTransform* p = parentRect();
  if (!p) return std::nullopt;
  return p->rect();
}

// The anchors supply a share of the parent's size and sizeDelta adds to it: a parent 200 wide,
// anchors 0.25 and 0.75 and sizeDelta 20 give 200 * 0.5 + 20 = 120, starting at -60 with pivot
// 0.5. Without a parent rectangle sizeDelta is the whole size.
Rect RectTransform::RectIn(const Rect* parent) const {
  const glm::vec2 size = (parent ? parent->size() : glm::vec2(0.0f)) * (anchorMax_ - anchorMin_) + sizeDelta_;
  const glm::vec2 min = -pivot_ * size;
  return {min.x, min.y, size.x, size.y};
}

// The point in the parent's space that anchoredPosition counts from. For a parent spanning
// -100..100, anchors 0 and 0.5 and pivot 0.5, the fraction is 0.25 and the point -50.
glm::vec2 RectTransform::AnchorReferenceIn(const Rect* parent) const {
  if (!parent) return glm::vec2(0.0f);
  const glm::vec2 anchor = anchorMin_ + (anchorMax_ - anchorMin_) * pivot_;
  return parent->min() + parent->size() * anchor;
}

glm::vec2 RectTransform::parentSize() const {
  const std::optional<Rect> p = ParentRectValue();
  return p ? p->size() : glm::vec2(0.0f);
}

glm::vec2 RectTransform::AnchorReference() const {
  const std::optional<Rect> p = ParentRectValue();
  return AnchorReferenceIn(p ? &*p : nullptr);
}

void RectTransform::Sync() {
  const std::optional<Rect> p = ParentRectValue();
  SyncIn(p ? &*p : nullptr);
}

void RectTransform::SyncIn(const Rect* parent) {
  // A new rectangle starts at anchoredPosition 0, wherever the plain transform had put it.
  if (!applied_) {
    ApplyIn(parent);
    return;
  }
  glm::vec2 local(localPosition);
  // An untouched local position keeps anchoredPosition as it is, even if the parent was resized
  // meanwhile; ApplyIn then moves the local position instead.
  if (*applied_ == local) return;
  anchoredPosition_ = local - AnchorReferenceIn(parent);
  applied_ = local;
}

void RectTransform::Apply() {
  const std::optional<Rect> p = ParentRectValue();
  ApplyIn(p ? &*p : nullptr);
}

void RectTransform::ApplyIn(const Rect* parent) {
  glm::vec2 local = AnchorReferenceIn(parent) + anchoredPosition_;
  // Z is left alone: the anchors say nothing about depth.
  localPosition.x = local.x;
  localPosition.y = local.y;
  applied_ = local;
}

void RectTransform::ApplyChildren() { ApplyChildrenIn(rect()); }

void RectTransform::ApplyChildrenIn(const Rect& mine) {
  SceneObject& o = sceneObject();
  // A child with a plain transform ends the walk on its branch. Rectangles below it see no parent
  // rectangle, so they do not depend on this one.
  for (auto& child : o.children())
    if (RectTransform* rt = Of(&child->transform())) rt->ApplyHierarchyIn(&mine);
}

void RectTransform::ApplyHierarchy() {
  const std::optional<Rect> p = ParentRectValue();
  ApplyHierarchyIn(p ? &*p : nullptr);
}

void RectTransform::ApplyHierarchyIn(const Rect* parent) {
  // Sync has to come first, since ApplyIn overwrites the local position and a direct write would
  // be lost.
  SyncIn(parent);
  ApplyIn(parent);
  // Neither step changes a size, so the rectangle handed down is the one rect() gives.
  ApplyChildrenIn(RectIn(parent));
}

void RectTransform::HashUiState(UiStateHash& hash) const {
  hash.Add(localPosition);
  hash.Add(localRotation);
  hash.Add(localScale);
  hash.Add(anchorMin_);
  hash.Add(anchorMax_);
  hash.Add(pivot_);
  hash.Add(anchoredPosition_);
  hash.Add(sizeDelta_);
  // applied_ counts as state because it decides whether the next Sync changes anchoredPosition_.
  hash.Add(applied_.has_value());
  if (applied_) hash.Add(*applied_);
}

glm::vec2 RectTransform::anchoredPosition() const {
  // A direct write may still be waiting to be taken in, so this const getter can change
  // anchoredPosition_ and applied_, and on first use the local position.
  const_cast<RectTransform*>(this)->Sync();
  return anchoredPosition_;
}

void RectTransform::SetAnchorMin(glm::vec2 v) { SetAnchors(v, anchorMax_); }
void RectTransform::SetAnchorMax(glm::vec2 v) { SetAnchors(anchorMin_, v); }

void RectTransform::SetAnchors(glm::vec2 min, glm::vec2 max) {
  if (min == anchorMin_ && max == anchorMax_) return;
  // Runs while the old anchors are still in place, because a direct write is measured against
  // their reference point.
  Sync();
  anchorMin_ = min;
  anchorMax_ = max;
  Apply();
  ApplyChildren();
}

void RectTransform::SetPivot(glm::vec2 v) {
  if (v == pivot_) return;
  Sync();
  pivot_ = v;
  Apply();
  // The pivot shifts this rectangle's local minimum, from which the children's positions are
  // derived.
  ApplyChildren();
}

void RectTransform::SetAnchoredPosition(glm::vec2 v) {
  Sync();
  anchoredPosition_ = v;
  // A move changes neither the size nor the local rectangle, so the children need no update.
  Apply();
}

void RectTransform::SetSizeDelta(glm::vec2 v) {
  if (v == sizeDelta_) return;
  Sync();
  sizeDelta_ = v;
  Apply();
  ApplyChildren();
}

glm::vec2 RectTransform::offsetMin() const { return anchoredPosition() - sizeDelta_ * pivot_; }
glm::vec2 RectTransform::offsetMax() const { return anchoredPosition() + sizeDelta_ * (glm::vec2(1.0f) - pivot_); }

// Moves the lower-left corner and holds the upper-right one. With size 100, pivot 0.5 and position
// 0, offsetMin is -50; asking for -30 gives offset 20, size 80 and position 10, so the far side
// stays at 10 + 40 = 50.
void RectTransform::SetOffsetMin(glm::vec2 v) {
  glm::vec2 offset = v - offsetMin();
  Sync();
  sizeDelta_ -= offset;
  anchoredPosition_ += offset * (glm::vec2(1.0f) - pivot_);
  Apply();
  ApplyChildren();
}

void RectTransform::SetOffsetMax(glm::vec2 v) {
  glm::vec2 offset = v - offsetMax();
  Sync();
  sizeDelta_ += offset;
  // The pivot's share of the growth goes into the position, which holds the lower-left corner
  // still.
  anchoredPosition_ += offset * pivot_;
  Apply();
  ApplyChildren();
}

Rect RectTransform::rect() const {
  const std::optional<Rect> p = ParentRectValue();
  return RectIn(p ? &*p : nullptr);
}

float RectTransform::localRotationZ() const {
  // Folds the upper half turn to negative angles: 350 becomes -10.
  float z = localEulerAngles().z;
  return z > 180.0f ? z - 360.0f : z;
}

// Replaces the whole rotation, so a tilt about x or y is lost.
void RectTransform::SetLocalRotationZ(float degrees) { localRotation = EulerToQuat({0.0f, 0.0f, degrees}); }

std::array<glm::vec3, 4> RectTransform::GetLocalCorners() const {
  Rect r = rect();
  return {glm::vec3(r.x, r.y, 0), glm::vec3(r.x, r.y + r.height, 0), glm::vec3(r.x + r.width, r.y + r.height, 0),
          glm::vec3(r.x + r.width, r.y, 0)};
}

std::array<glm::vec3, 4> RectTransform::GetWorldCorners() const {
  // Layout groups place rectangles in the canvas's pass, which may not have run yet this frame.
  Canvas::EnsureLaidOutAbove(sceneObject());
  auto corners = GetLocalCorners();
  glm::mat4 m = localToWorldMatrix();
  for (auto& c : corners) c = glm::vec3(m * glm::vec4(c, 1.0f));
  return corners;
}

void RectTransform::SetSizeWithCurrentAnchors(Axis axis, float size) {
  const int i = static_cast<int>(axis);
  glm::vec2 sd = sizeDelta_;
  // sizeDelta has to cover what the anchors do not: size 150 in a parent of 200 with anchors 0 and
  // 1 gives 150 - 200 = -50.
  sd[i] = size - parentSize()[i] * (anchorMax_[i] - anchorMin_[i]);
  SetSizeDelta(sd);
}

void RectTransform::SetInsetAndSizeFromParentEdge(Edge edge, float inset, float size) {
  const int axis = edge == Edge::Top || edge == Edge::Bottom ? 1 : 0;
  const bool end = edge == Edge::Top || edge == Edge::Right;
  const float anchor = end ? 1.0f : 0.0f;
  Sync();
  // Children depend on the size and the anchors only: a move alone leaves them be.
  const bool resized = anchorMin_[axis] != anchor || anchorMax_[axis] != anchor || sizeDelta_[axis] != size;
  anchorMin_[axis] = anchor;
  anchorMax_[axis] = anchor;
  sizeDelta_[axis] = size;
  // Positions count from the chosen edge to the pivot. Right edge, inset 10, size 40, pivot 0.5:
  // -10 - 20 = -30, so the rectangle spans -50..-10 from that edge.
  anchoredPosition_[axis] = end ? -inset - size * (1.0f - pivot_[axis]) : inset + size * pivot_[axis];
  Apply();
  if (resized) ApplyChildren();
}

void RectTransform::Stretch() {
  Sync();
  anchorMin_ = glm::vec2(0.0f);
  anchorMax_ = glm::vec2(1.0f);
  // Zero offsets whatever the pivot.
  sizeDelta_ = glm::vec2(0.0f);
  anchoredPosition_ = glm::vec2(0.0f);
  Apply();
  ApplyChildren();
}

bool RectTransformUtility::ScreenPointToWorldPointInRectangle(const RectTransform& rect, glm::vec2 screenPoint,
                                                              const Camera* camera, glm::vec3& worldPoint) {
  Ray ray;
  if (camera) {
    ray = camera->ScreenPointToRay(screenPoint);
  } else {
    // Starting far down the z axis keeps planes near z = 0 ahead of the origin, so they pass the t
    // < 0 test below.
    ray.origin = {screenPoint, -1e6f};
    ray.direction = {0, 0, 1};
  }
  glm::vec3 normal = rect.rotation() * glm::vec3(0, 0, 1);
  glm::vec3 onPlane = rect.position();
  float denom = glm::dot(normal, ray.direction);
  // The ray runs along the plane, and dividing by denom would give a meaningless distance.
  if (std::abs(denom) < 1e-8f) return false;
  float t = glm::dot(onPlane - ray.origin, normal) / denom;
  if (!std::isfinite(t) || t < 0) return false;
  worldPoint = ray.GetPoint(t);
  return true;
}

bool RectTransformUtility::ScreenPointToLocalPointInRectangle(const RectTransform& rect, glm::vec2 screenPoint,
                                                              const Camera* camera, glm::vec2& localPoint) {
  glm::vec3 world;
  if (!ScreenPointToWorldPointInRectangle(rect, screenPoint, camera, world)) return false;
  localPoint = glm::vec2(rect.InverseTransformPoint(world));
  // Non-finite coordinates count as a miss. localPoint has been written by then, so callers must
  // go by the result.
  return std::isfinite(localPoint.x) && std::isfinite(localPoint.y);
}

bool RectTransformUtility::RectangleContainsScreenPoint(const RectTransform& rect, glm::vec2 screenPoint,
                                                        const Camera* camera) {
  glm::vec2 local;
  return ScreenPointToLocalPointInRectangle(rect, screenPoint, camera, local) && rect.rect().Contains(local);
}

glm::vec2 RectTransformUtility::WorldToScreenPoint(const Camera* camera, const glm::vec3& world) {
  return camera ? glm::vec2(camera->WorldToScreenPoint(world)) : glm::vec2(world);
}

}  // namespace platform
