#pragma once
#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/core/Ref.h"
#include "platform/ui/Selectable.h"

namespace CorvaneTools::ui {

/// Shows a boolean kept elsewhere (the derived view says where) with an "on" and an "off" object;
/// its button flips the value.
class ToggleView : public platform::Component {
 public:
  platform::Event<bool> onValueChanged;
  platform::Ref<platform::Button> button;
  platform::Ref<platform::SceneObject> onParent, offParent;

  [[nodiscard]] virtual bool value() const = 0;
  virtual void SetValue(bool value) = 0;
  void Awake() override;
  void OnEnable() override;
  virtual void OnTogglePressed();
  void OnDestroy() override;

 protected:
  void Refresh();

 private:
  platform::Event<>::Token token_ = 0;
};

}  // namespace CorvaneTools::ui
