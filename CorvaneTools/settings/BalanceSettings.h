#pragma once
#include <algorithm>
#include <cstdint>
#include <boost/core/demangle.hpp>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <typeinfo>
#include <vector>

#include "CorvaneTools/settings/detail/MemberVisitor.h"
#include "platform/core/Component.h"
#include "platform/core/Json.h"
#include "platform/core/ProcessState.h"
#include "platform/core/Ref.h"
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
  /// The type's name without its namespaces, as balance texts and level files write it.
  [[nodiscard]] virtual std::string balanceTypeName() const = 0;
  /// The tunable fields (those the type describes) as one JSON object.
  [[nodiscard]] virtual nlohmann::json ToJson() const = 0;
  /// Overwrites the described fields that `j` names; on a wrong value returns false with `error`
  /// naming the field, keeping the fields read before it.
  virtual bool FromJson(const nlohmann::json& j, std::string& error) = 0;
  /// Tells `visitor` about every tunable member, with getters and setters for the editable ones.
  virtual void VisitMembers(IMemberVisitor& visitor) = 0;

  /// Changes whenever a balance component is added to or leaves the list.
  [[nodiscard]] static uint64_t generation() { return generation_; }

  /// Imports the saved balance text when a balance component is created; the developer tools
  /// fill it in (outside release builds it imports). `text` and `readVersion` are the type's own:
  /// the file is read once per type, and again after the game itself saved or cleared it.
  static inline void (*autoImport)(std::optional<std::string>& text, uint64_t& readVersion) = nullptr;

  void Awake() override {
    registry().push_back(this);
    ++generation_;
  }
  void OnDestroy() override {
    std::erase(registry(), this);
    ++generation_;
  }

 private:
  static inline uint64_t generation_ = 0;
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
  /// The saved balance text as this type first read it.
  static inline std::optional<std::string> loadedText;
  /// Makes the next creation read the saved text again.
  static void ForgetLoadedText() {
    loadedText.reset();
    loadedTextVersion_ = 0;
  }

  void Awake() override {
    BalanceSettingsBase::Awake();
    instance = static_cast<T*>(this);
    // The text read belongs to this process's first creation; a reset reads it again.
    platform::ProcessState::RegisterReset(std::string("balance text ") + typeid(T).name(), [] { ForgetLoadedText(); });
    if (autoImport) autoImport(loadedText, loadedTextVersion_);
  }
  void OnDestroy() override {
    if (instance == static_cast<T*>(this)) instance = nullptr;
    BalanceSettingsBase::OnDestroy();
  }

  [[nodiscard]] std::string balanceTypeName() const override {
    std::string name = boost::core::demangle(typeid(T).name());
    const size_t colon = name.rfind("::");
    return colon == std::string::npos ? name : name.substr(colon + 2);
  }
  [[nodiscard]] nlohmann::json ToJson() const override {
    if constexpr (boost::describe::has_describe_members<T>::value)
      return platform::json::ToJson(*static_cast<const T*>(this));
    else
      return nlohmann::json::object();
  }
  bool FromJson(const nlohmann::json& j, std::string& error) override {
    if constexpr (boost::describe::has_describe_members<T>::value) {
      return platform::json::FromJson(j, *static_cast<T*>(this), error);
    } else {
      if (j.is_object() && j.empty()) return true;
      error = balanceTypeName() + " has no tunable fields";
      return false;
    }
  }
  void VisitMembers(IMemberVisitor& visitor) override {
    if constexpr (boost::describe::has_describe_members<T>::value)
      // Through a checked reference: an editor may outlive the component it edits.
      detail::VisitObject<T>([self = platform::Ref<T>(static_cast<T*>(this))] { return self.get(); }, 0, visitor);
  }

 private:
  static inline uint64_t loadedTextVersion_ = 0;
};

}  // namespace CorvaneTools::devtools
