/*
 * Works out which state a control shows from whether it is usable and from two pointer flags, and
 * fades the target graphic's tint when that state changes. The pointer handlers update a flag and
 * then call EvaluateAndTransition, which compares the new state with the last one shown; Update
 * makes the same comparison each time it runs. Button and Toggle add click actions, which check
 * enablement and interactability again before acting.
 */
#include "platform/ui/Selectable.h"

#include "platform/core/SceneObject.h"
#include "platform/ui/CanvasGroup.h"

namespace platform {

bool Selectable::IsInteractable() const { return interactable && CanvasGroup::InteractableOver(sceneObject()); }

// The order of the tests sets the priority: Disabled wins over a held pointer. A press dragged off
// the control shows Normal, but pointerDown_ stays set, so coming back shows Pressed again.
Selectable::State Selectable::currentState() const {
  if (!IsInteractable()) return State::Disabled;
  if (pointerDown_ && pointerInside_) return State::Pressed;
  if (pointerInside_) return State::Highlighted;
  return State::Normal;
}

void Selectable::Awake() {
  if (!targetGraphic) targetGraphic = GetComponent<Graphic>();
}

void Selectable::OnEnable() { EvaluateAndTransition(true); }

void Selectable::OnDisable() {
  // Without this reset, a control disabled in mid-press would come back looking pressed.
  pointerDown_ = pointerInside_ = false;
  if (Graphic* g = targetGraphic.get(); g && transition == Transition::ColorTint) g->CrossFadeColor(glm::vec4(1.0f), 0, true);
  shownOnce_ = false;
}

void Selectable::Update() {
  // Interactability may change from outside (a field, a canvas group) without an event.
  if (currentState() != shownState_) EvaluateAndTransition();
}

void Selectable::EvaluateAndTransition(bool instant) {
  const State s = currentState();
  // An instant call passes even when the state is unchanged, so OnEnable applies the tint again.
  if (shownOnce_ && s == shownState_ && !instant) return;
  shownState_ = s;
  shownOnce_ = true;
  Graphic* g = targetGraphic.get();
  if (!g || transition != Transition::ColorTint) return;
  glm::vec4 tint = s == State::Disabled      ? colors.disabledColor
                   : s == State::Pressed     ? colors.pressedColor
                   : s == State::Highlighted ? colors.highlightedColor
                                             : colors.normalColor;
  // The multiplier scales alpha too: a disabled alpha of 0.5 with a multiplier of 2 becomes 1.
  g->CrossFadeColor(tint * colors.colorMultiplier, instant ? 0.0f : colors.fadeDuration, true);
}

void Selectable::OnPointerDown(PointerEventData&) {
  if (!IsInteractable()) return;
  pointerDown_ = true;
  EvaluateAndTransition();
}

void Selectable::OnPointerUp(PointerEventData&) {
  pointerDown_ = false;
  EvaluateAndTransition();
}

void Selectable::OnPointerEnter(PointerEventData&) {
  pointerInside_ = true;
  EvaluateAndTransition();
}

void Selectable::OnPointerExit(PointerEventData&) {
  pointerInside_ = false;
  EvaluateAndTransition();
}

void Button::OnPointerClick(PointerEventData&) { Press(); }

void Button::Press() {
  if (!isActiveAndEnabled() || !IsInteractable()) return;
  onClick.Invoke();
}

void Toggle::OnEnable() {
  Selectable::OnEnable();
  ShowGraphic();
}

// The mark may be assigned after the toggle was added.
void Toggle::Start() { ShowGraphic(); }

void Toggle::OnPointerClick(PointerEventData&) {
  if (!isActiveAndEnabled() || !IsInteractable()) return;
  SetIsOn(!isOn_);
}

void Toggle::Set(bool on, bool notify) {
  // Setting the current value again raises no event.
  if (on == isOn_) return;
  isOn_ = on;
  ShowGraphic();
  if (notify) onValueChanged.Invoke(isOn_);
}

void Toggle::ShowGraphic() {
  if (Graphic* g = graphic.get()) g->SetEnabled(isOn_);
}

}  // namespace platform
