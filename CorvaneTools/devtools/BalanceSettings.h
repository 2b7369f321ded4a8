#pragma once
#include <algorithm>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/SceneObject.h"

namespace CorvaneTools::devtools {

/// Base of every balance component: a tuning component on a scene object, listed in `instances()`
/// from its creation until it is destroyed, so that the developer tools can reach all of them.
class BalanceSettingsBase : public platform::Component {
 public:
  /// Every live balance component, in creation order.
  [[nodiscard]] static const std::vector<BalanceSettingsBase*>& instances() { return registry(); }
  /// The tab that shows it in the developer tools; by default its scene object's name.
  [[nodiscard]] virtual std::string tabName() const { return sceneObject().name(); }

  void Awake() override { registry().push_back(this); }
  void OnDestroy() override { std::erase(registry(), this); }

 private:
  static std::vector<BalanceSettingsBase*>& registry() {
    static std::vector<BalanceSettingsBase*> list;
    return list;
  }
};

/// A balance component of type T with the class-wide `instance`: the most recently created one,
/// cleared when that one is destroyed. A derived Awake or OnDestroy must call these.
template <class T>
class BalanceSettings : public BalanceSettingsBase {
 public:
  static inline T* instance = nullptr;

  void Awake() override {
    BalanceSettingsBase::Awake();
    instance = static_cast<T*>(this);
  }
  void OnDestroy() override {
    if (instance == static_cast<T*>(this)) instance = nullptr;
    BalanceSettingsBase::OnDestroy();
  }
};

}  // namespace CorvaneTools::devtools
