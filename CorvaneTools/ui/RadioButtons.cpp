/*
 * Keeps a list of toggles exclusive by rewriting all of them whenever the chosen index changes.
 * Toggle events reach OnToggleReport, which works out the new index, applies it and then tells
 * listeners.
 */
#include "CorvaneTools/ui/RadioButtons.h"

namespace CorvaneTools::ui {

void RadioButtons::Init() {
  if (inited) return;
  // Set before SetOnToggleInd, which calls Init itself and would otherwise recurse without end.
  inited = true;
  // Forces the toggles to be written even when startInd equals the initial -1.
  initing = true;
  SetOnToggleInd(startInd);
  initing = false;
  for (size_t i = 0; i < toggles.size(); ++i) {
    platform::Toggle* t = toggles[i].get();
    if (!t) continue;
    const auto index = static_cast<int32_t>(i);
    auto token = t->onValueChanged.Subscribe([this, index](bool isOn) { OnToggleReport(index, isOn); });
    subscriptions_.emplace_back(t, token);
  }
}

void RadioButtons::OnDestroy() {
  for (auto& [toggle, token] : subscriptions_)
    if (platform::Toggle* t = toggle.get()) t->onValueChanged.Unsubscribe(token);
  subscriptions_.clear();
}

int32_t RadioButtons::onToggleInd() {
  Init();
  return _onToggleInd;
}

void RadioButtons::SetOnToggleInd(int32_t value) {
  Init();
  if (value == _onToggleInd && !initing) return;
  _onToggleInd = value;
  // SetIsOn can raise the very events subscribed to above; the flag makes OnToggleReport ignore
  // them.
  programChange = true;
  for (size_t i = 0; i < toggles.size(); ++i)
    if (platform::Toggle* t = toggles[i].get()) t->SetIsOn(static_cast<int32_t>(i) == value);
  programChange = false;
}

void RadioButtons::OnToggleReport(int32_t index, bool isOn) {
  if (programChange) return;
  int32_t next = _onToggleInd;
  // With 1 chosen, switching 1 off gives -1 and switching 2 on gives 2; other reports change
  // nothing.
  if (index == _onToggleInd && !isOn)
    next = -1;
  else if (index != _onToggleInd && isOn)
    next = index;
  if (next == _onToggleInd) return;
  SetOnToggleInd(next);
  onToggleIndChanged.Invoke(_onToggleInd);
}

}  // namespace CorvaneTools::ui
