/*
 * Scrolls a content rectangle inside a view by moving its anchored position in answer to drags,
 * the wheel, inertia and normalized values. UpdateBounds measures both boxes in the view's space,
 * and CalculateOffset reads them to find how far the content must move to cover the view again, so
 * the bounds must be fresh before it is called. Drag and wheel events move the content at once,
 * while LateUpdate springs it back, lets it coast, estimates the drag velocity and reports
 * changes.
 */
#include "platform/ui/ScrollRect.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/Graphic.h"

namespace platform {
namespace {

// Shortens an overshoot so that it approaches viewSize without reaching it, and keeps its sign. In
// a view of 100 an overshoot of 100 becomes (1 - 1 / 1.55) * 100, about 35.5.
float RubberDelta(float overStretching, float viewSize) {
  if (viewSize <= 0) return 0;
  return (1.0f - 1.0f / (std::abs(overStretching) * 0.55f / viewSize + 1.0f)) * viewSize * (overStretching < 0 ? -1.0f : 1.0f);
}

}  // namespace

// One step of a damped spring. currentVelocity carries the motion between calls, so the caller
// must keep it and pass it back; e approximates exp(-x), which keeps long steps from blowing up.
float SmoothDamp(float current, float target, float& currentVelocity, float smoothTime, float maxSpeed, float deltaTime) {
  smoothTime = std::max(0.0001f, smoothTime);
  if (deltaTime <= 0) return current;
  const float omega = 2.0f / smoothTime;
  const float x = omega * deltaTime;
  const float e = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
  float change = current - target;
  const float originalTo = target;
  const float maxChange = maxSpeed * smoothTime;
  change = std::clamp(change, -maxChange, maxChange);
  // When the distance was clamped this pulls the target nearer, which limits the speed; originalTo
  // keeps the real goal for the overshoot test.
  target = current - change;
  const float temp = (currentVelocity + omega * change) * deltaTime;
  currentVelocity = (currentVelocity - omega * temp) * e;
  float output = target + (change + temp) * e;
  // Never past the target.
  if ((originalTo - current > 0.0f) == (output > originalTo)) {
    output = originalTo;
    currentVelocity = (output - originalTo) / deltaTime;
  }
  return output;
}

void ScrollRect::Awake() { EnsureRectTransform(sceneObject()); }

RectTransform& ScrollRect::viewRect() const {
  if (RectTransform* v = viewport.get()) return *v;
  return EnsureRectTransform(sceneObject());
}

void ScrollRect::UpdateBounds() {
  RectTransform& view = viewRect();
  viewBounds_ = view.rect();
  RectTransform* c = content.get();
  if (!c) {
    // Empty bounds replace those of content that is gone.
    contentBounds_ = {};
    return;
  }
  // The content's box in the viewport's space.
  glm::mat4 toView = view.worldToLocalMatrix() * c->localToWorldMatrix();
  glm::vec2 lo(std::numeric_limits<float>::max()), hi(std::numeric_limits<float>::lowest());
  for (const glm::vec3& corner : c->GetLocalCorners()) {
    glm::vec2 p(toView * glm::vec4(corner, 1.0f));
    lo = glm::min(lo, p);
    hi = glm::max(hi, p);
  }
  // Content smaller than the view counts as view-sized, placed by its pivot, so that it rests there.
  glm::vec2 size = hi - lo, excess = viewBounds_.size() - size, pivot = c->pivot();
  for (int a = 0; a < 2; ++a) {
    if (excess[a] > 0) {
      // The missing size is shared out by the pivot: 40 too short with pivot 0.5 adds 20 on both
      // sides, while pivot y = 1 adds it all below, so the content's top edge is the one that
      // meets the view's top.
      lo[a] -= excess[a] * pivot[a];
      hi[a] += excess[a] * (1.0f - pivot[a]);
    }
  }
  contentBounds_ = Rect::MinMax(lo, hi);
}

// The correction needed after a further move by delta. A view of 0..100 and content that would
// span 10..210 give -10; content that covers the view gives 0.
glm::vec2 ScrollRect::CalculateOffset(glm::vec2 delta) const {
  glm::vec2 offset(0.0f);
  if (movementType == MovementType::Unrestricted) return offset;
  glm::vec2 min = contentBounds_.min() + delta, max = contentBounds_.max() + delta;
  // UpdateBounds has widened the content to at least the view's size, so a gap can open on one
  // side at a time, not on both.
  if (horizontal) {
    if (min.x > viewBounds_.x)
      offset.x = viewBounds_.x - min.x;
    else if (max.x < viewBounds_.max().x)
      offset.x = viewBounds_.max().x - max.x;
  }
  if (vertical) {
    if (max.y < viewBounds_.max().y)
      offset.y = viewBounds_.max().y - max.y;
    else if (min.y > viewBounds_.y)
      offset.y = viewBounds_.y - min.y;
  }
  return offset;
}

void ScrollRect::SetContentAnchoredPosition(glm::vec2 position) {
  RectTransform* c = content.get();
  if (!c) return;
  glm::vec2 current = c->anchoredPosition();
  // A disabled axis keeps its position, whatever the caller worked out for it.
  if (!horizontal) position.x = current.x;
  if (!vertical) position.y = current.y;
  if (position != current) {
    c->SetAnchoredPosition(position);
    // Callers go on to use the bounds, which have to match the new position.
    UpdateBounds();
  }
}

// Stops content that is still coasting before a drag has begun.
void ScrollRect::OnInitializePotentialDrag(PointerEventData&) { velocity_ = glm::vec2(0.0f); }

void ScrollRect::OnBeginDrag(PointerEventData& e) {
  if (!content) return;
  UpdateBounds();
  // From the press point, so that the content follows the finger exactly, threshold included.
  if (!RectTransformUtility::ScreenPointToLocalPointInRectangle(viewRect(), e.pressPosition, e.pressEventCamera(),
                                                                pointerStartLocal_))
    return;
  // Together with pointerStartLocal_ this is the fixed reference for the whole drag.
  contentStartPosition_ = content->anchoredPosition();
  dragging_ = true;
}

void ScrollRect::OnDrag(PointerEventData& e) {
  if (!dragging_ || !content) return;
  glm::vec2 local;
  if (!RectTransformUtility::ScreenPointToLocalPointInRectangle(viewRect(), e.position, e.pressEventCamera(), local)) return;
  UpdateBounds();
  // Counted from the start of the drag, not the last event, so clamping or rubber applied to one
  // event does not build up in the next.
  glm::vec2 position = contentStartPosition_ + (local - pointerStartLocal_);
  // The bounds were measured at the current position, so the delta has to be relative to it.
  glm::vec2 offset = CalculateOffset(position - content->anchoredPosition());
  position += offset;
  if (movementType == MovementType::Elastic) {
    // The position now rests at the edge and offset points back towards it; subtracting the
    // shortened offset lets part of the overshoot show. Dragged 100 too far in a view of 100, the
    // content stands about 35.5 past the edge.
    if (offset.x != 0) position.x -= RubberDelta(offset.x, viewBounds_.width);
    if (offset.y != 0) position.y -= RubberDelta(offset.y, viewBounds_.height);
  }
  SetContentAnchoredPosition(position);
}

void ScrollRect::OnEndDrag(PointerEventData&) { dragging_ = false; }

void ScrollRect::OnScroll(PointerEventData&, glm::vec2 delta) {
  if (!content) return;
  UpdateBounds();
  // Wheel up shows what is above: the content moves down.
  delta.y = -delta.y;
  // With a single scrolling axis the larger wheel component drives it, so a sideways wheel also
  // moves a vertical list.
  if (vertical && !horizontal) {
    if (std::abs(delta.x) > std::abs(delta.y)) delta.y = delta.x;
    delta.x = 0;
  }
  if (horizontal && !vertical) {
    if (std::abs(delta.y) > std::abs(delta.x)) delta.x = delta.y;
    delta.y = 0;
  }
  glm::vec2 position = content->anchoredPosition() + delta * scrollSensitivity;
  // Elastic content may overshoot here, and LateUpdate brings it back.
  if (movementType == MovementType::Clamped) position += CalculateOffset(position - content->anchoredPosition());
  SetContentAnchoredPosition(position);
}

void ScrollRect::OnDisable() {
  // Otherwise a drag cut off by disabling would go on blocking the spring and the inertia in
  // LateUpdate.
  dragging_ = false;
  velocity_ = glm::vec2(0.0f);
}

void ScrollRect::LateUpdate() {
  RectTransform* c = content.get();
  if (!c) return;
  UpdateBounds();
  const float dt = sceneObject().engine().unscaledDeltaTime();
  // With no further move, this is how far the content is out of place now.
  glm::vec2 offset = CalculateOffset(glm::vec2(0.0f));
  if (!dragging_ && dt > 0 && (offset != glm::vec2(0.0f) || velocity_ != glm::vec2(0.0f))) {
    glm::vec2 position = c->anchoredPosition();
    for (int axis = 0; axis < 2; ++axis) {
      if (movementType == MovementType::Elastic && offset[axis] != 0) {
        float speed = velocity_[axis];
        position[axis] = SmoothDamp(position[axis], position[axis] + offset[axis], speed, elasticity,
                                    std::numeric_limits<float>::infinity(), dt);
        // Drops a crawl of under one unit per second, so that the motion comes to rest.
        if (std::abs(speed) < 1) speed = 0;
        velocity_[axis] = speed;
      } else if (inertia) {
        // The rate is the share of speed left after one second, whatever the frame rate: 0.25 over
        // half a second leaves 0.25 ^ 0.5 = 0.5.
        velocity_[axis] *= std::pow(decelerationRate, dt);
        if (std::abs(velocity_[axis]) < 1) velocity_[axis] = 0;
        position[axis] += velocity_[axis] * dt;
      } else {
        velocity_[axis] = 0;
      }
    }
    if (movementType == MovementType::Clamped) position += CalculateOffset(position - c->anchoredPosition());
    SetContentAnchoredPosition(position);
  }
  if (dragging_ && inertia && dt > 0) {
    // prevPosition_ still holds the position stored by an earlier LateUpdate, as it is written at
    // the end of this method.
    glm::vec2 newVelocity = (c->anchoredPosition() - prevPosition_) / dt;
    // Blending evens out jerky frames: a frame of 0.02 s takes 20% of the new velocity, one of 0.1
    // s or longer takes it whole.
    velocity_ = glm::mix(velocity_, newVelocity, std::min(dt * 10.0f, 1.0f));
  }
  if (viewBounds_ != prevViewBounds_ || contentBounds_ != prevContentBounds_ || c->anchoredPosition() != prevPosition_) {
    onValueChanged.Invoke(normalizedPosition());
    // Stored after the callback, so a scroll made by a listener inside it is not reported again in
    // the next frame.
    prevViewBounds_ = viewBounds_;
    prevContentBounds_ = contentBounds_;
    prevPosition_ = c->anchoredPosition();
  }
}

glm::vec2 ScrollRect::normalizedPosition() {
  UpdateBounds();
  glm::vec2 out(0.0f);
  for (int a = 0; a < 2; ++a) {
    const float hidden = contentBounds_.size()[a] - viewBounds_.size()[a];
    // Content that fits has no range to divide by, so the answer is just 0 or 1.
    if (hidden <= 0)
      out[a] = viewBounds_.min()[a] > contentBounds_.min()[a] + 0.001f ? 1.0f : 0.0f;
    else
      out[a] = (viewBounds_.min()[a] - contentBounds_.min()[a]) / hidden;
  }
  return out;
}

void ScrollRect::SetNormalizedPosition(glm::vec2 value) {
  // The axes go one after the other, and the second call measures the bounds afresh.
  SetNormalizedPosition(value.x, 0);
  SetNormalizedPosition(value.y, 1);
}

void ScrollRect::SetNormalizedPosition(float value, int axis) {
  RectTransform* c = content.get();
  if (!c || !std::isfinite(value)) return;
  UpdateBounds();
  const float hidden = contentBounds_.size()[axis] - viewBounds_.size()[axis];
  // The inverse of normalizedPosition: 0.25 with 200 hidden puts the content's minimum 50 below
  // the view's. The value is not clamped, so one outside 0..1 places the content past an edge.
  const float contentMin = viewBounds_.min()[axis] - value * hidden;
  glm::vec2 pos = c->anchoredPosition();
  const float newPos = pos[axis] + contentMin - contentBounds_.min()[axis];
  if (std::abs(newPos - pos[axis]) > 0.001f) {
    pos[axis] = newPos;
    // Written directly, not through SetContentAnchoredPosition, so it also works on an axis whose
    // scrolling is turned off.
    c->SetAnchoredPosition(pos);
    // Leftover inertia would carry the content away from the position just set.
    velocity_[axis] = 0;
    UpdateBounds();
  }
}

}  // namespace platform
