#pragma once
#include <glm/glm.hpp>

#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/core/Ref.h"
#include "platform/ui/PointerEvents.h"
#include "platform/ui/RectTransform.h"

namespace platform {

/// A scroll area: drags (and the mouse wheel) move `content` inside `viewport` (give the viewport
/// a RectMask2D to clip). Elastic movement lets the content overshoot and springs it back;
/// inertia keeps it gliding after a flick, slowing by `decelerationRate` per second.
class ScrollRect : public Component,
                   public IInitializePotentialDragHandler,
                   public IBeginDragHandler,
                   public IDragHandler,
                   public IEndDragHandler,
                   public IScrollHandler {
 public:
  enum class MovementType { Unrestricted, Elastic, Clamped };

  RectRef content;
  /// The visible area; this object's own rectangle when unset.
  RectRef viewport;
  bool horizontal = true;
  bool vertical = true;
  MovementType movementType = MovementType::Elastic;
  /// Seconds the spring takes to bring overshooting content back.
  float elasticity = 0.1f;
  bool inertia = true;
  /// The fraction of the speed kept after one second.
  float decelerationRate = 0.135f;
  /// Canvas units per wheel step.
  float scrollSensitivity = 60.0f;
  /// Raised with the normalized position whenever the content moved.
  Event<glm::vec2> onValueChanged;

  [[nodiscard]] glm::vec2 velocity() const { return velocity_; }
  void SetVelocity(glm::vec2 v) { velocity_ = v; }
  /// 0 shows the left or bottom end of the content, 1 the right or top end.
  [[nodiscard]] glm::vec2 normalizedPosition();
  void SetNormalizedPosition(glm::vec2 value);
  [[nodiscard]] float horizontalNormalizedPosition() { return normalizedPosition().x; }
  [[nodiscard]] float verticalNormalizedPosition() { return normalizedPosition().y; }
  void SetHorizontalNormalizedPosition(float v) { SetNormalizedPosition(v, 0); }
  void SetVerticalNormalizedPosition(float v) { SetNormalizedPosition(v, 1); }
  void StopMovement() { velocity_ = glm::vec2(0.0f); }
  [[nodiscard]] bool dragging() const { return dragging_; }

  void Awake() override;
  void OnDisable() override;
  void LateUpdate() override;
  void OnInitializePotentialDrag(PointerEventData& e) override;
  void OnBeginDrag(PointerEventData& e) override;
  void OnDrag(PointerEventData& e) override;
  void OnEndDrag(PointerEventData& e) override;
  void OnScroll(PointerEventData& e, glm::vec2 scrollDelta) override;

 private:
  [[nodiscard]] RectTransform& viewRect() const;
  void UpdateBounds();
  [[nodiscard]] glm::vec2 CalculateOffset(glm::vec2 delta) const;
  void SetContentAnchoredPosition(glm::vec2 position);
  void SetNormalizedPosition(float value, int axis);

  Rect viewBounds_, contentBounds_;
  glm::vec2 velocity_{0.0f};
  glm::vec2 pointerStartLocal_{0.0f};
  glm::vec2 contentStartPosition_{0.0f};
  glm::vec2 prevPosition_{0.0f};
  Rect prevContentBounds_, prevViewBounds_;
  bool dragging_ = false;
};

/// One step of a critically damped spring towards `target` (the elastic scroll's return).
float SmoothDamp(float current, float target, float& currentVelocity, float smoothTime, float maxSpeed, float deltaTime);

}  // namespace platform
