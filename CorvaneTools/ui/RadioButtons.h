#pragma once
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/core/Ref.h"
#include "platform/ui/Selectable.h"

namespace CorvaneTools::ui {

/// At most one toggle of a list on. The chosen index is -1 for none; the player's changes raise
/// onToggleIndChanged with the new index, changes made by code do not.
class RadioButtons : public platform::Component {
 public:
  std::vector<platform::Ref<platform::Toggle>> toggles;
  int32_t startInd = -1;
  platform::Event<int32_t> onToggleIndChanged;

  [[nodiscard]] int32_t onToggleInd();
  void SetOnToggleInd(int32_t value);

  void Awake() override { Init(); }
  void OnDestroy() override;

  bool programChange = false, inited = false, initing = false;

 private:
  void Init();
  void OnToggleReport(int32_t index, bool isOn);
  int32_t _onToggleInd = -1;
  std::vector<std::pair<platform::Ref<platform::Toggle>, platform::Event<bool>::Token>> subscriptions_;
};

}  // namespace CorvaneTools::ui
