#pragma once
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/core/Ref.h"
#include "platform/ui/PointerEvents.h"
#include "platform/ui/Selectable.h"

namespace CorvaneTools::ui {

/// The framework's button behaviour beside a button: a vibration on every press, and a sound, which
/// this build cannot play.
class CVTButton : public platform::Component {
 public:
  bool haptic = true;
  /// The name of a sound clip; empty for none.
  std::string sound;
  /// Used by the authoring tools only.
  bool initedInEditMode = false;
  platform::Ref<platform::Button> button;

  void Awake() override;
  virtual void InitInEditMode() { initedInEditMode = true; }
  virtual void OnPressed();
  void OnDestroy() override;

 private:
  platform::Event<>::Token token_ = 0;
};

/// Grows its button while pressed and eases back when released.
class ButtonScale : public platform::Component, public platform::IPointerDownHandler, public platform::IPointerUpHandler {
 public:
  float scale = 1.2f;
  float targetScale = 1.0f;
  float currScale = 1.0f;
  /// Scale units per second.
  float speed = 5.0f;

  void OnPointerDown(platform::PointerEventData& e) override;
  void OnPointerUp(platform::PointerEventData& e) override;
  void Update() override;
};

}  // namespace CorvaneTools::ui
