#pragma once
#include <glm/glm.hpp>

#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/core/Ref.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/PointerEvents.h"

namespace platform {

/// Tints of a control's states, multiplied over its target graphic's colour.
struct ColorBlock {
  glm::vec4 normalColor{1.0f};
  glm::vec4 highlightedColor{0.96f, 0.96f, 0.96f, 1.0f};
  glm::vec4 pressedColor{0.78f, 0.78f, 0.78f, 1.0f};
  glm::vec4 disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
  float colorMultiplier = 1.0f;
  /// Seconds of real time a change of tint takes.
  float fadeDuration = 0.1f;
};

/// Base of the controls: the interactable switch and the colour tint of the normal, highlighted
/// (pointer over it), pressed and disabled states. A control is usable when `interactable` is set
/// and every canvas group above it is interactable.
class Selectable : public Component,
                   public IPointerDownHandler,
                   public IPointerUpHandler,
                   public IPointerEnterHandler,
                   public IPointerExitHandler {
 public:
  enum class Transition { None, ColorTint };
  enum class State { Normal, Highlighted, Pressed, Disabled };

  bool interactable = true;
  Transition transition = Transition::ColorTint;
  ColorBlock colors;
  /// The graphic that takes the tint (the graphic beside the control when unset).
  Ref<Graphic> targetGraphic;

  [[nodiscard]] bool IsInteractable() const;
  [[nodiscard]] State currentState() const;
  [[nodiscard]] bool isPointerDown() const { return pointerDown_; }

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;
  void OnPointerDown(PointerEventData& e) override;
  void OnPointerUp(PointerEventData& e) override;
  void OnPointerEnter(PointerEventData& e) override;
  void OnPointerExit(PointerEventData& e) override;

 protected:
  void EvaluateAndTransition(bool instant = false);

 private:
  bool pointerDown_ = false, pointerInside_ = false;
  State shownState_ = State::Normal;
  bool shownOnce_ = false;
};

/// A push button: `onClick` on a click while interactable.
class Button : public Selectable, public IPointerClickHandler {
 public:
  Event<> onClick;
  void OnPointerClick(PointerEventData& e) override;
  /// A click from code, as a pointer would make it (nothing while not interactable).
  void Press();
};

/// An on/off switch (without groups): a click flips `isOn`, shows `graphic` while on and raises
/// `onValueChanged`.
class Toggle : public Selectable, public IPointerClickHandler {
 public:
  /// Shown while on (its component is enabled exactly then).
  Ref<Graphic> graphic;
  Event<bool> onValueChanged;

  [[nodiscard]] bool isOn() const { return isOn_; }
  void SetIsOn(bool on) { Set(on, true); }
  /// Changes the value without raising onValueChanged.
  void SetIsOnWithoutNotify(bool on) { Set(on, false); }

  void OnEnable() override;
  void Start() override;
  void OnPointerClick(PointerEventData& e) override;

 private:
  void Set(bool on, bool notify);
  void ShowGraphic();
  bool isOn_ = false;
};

}  // namespace platform
