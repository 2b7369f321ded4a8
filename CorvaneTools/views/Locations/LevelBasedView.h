#pragma once
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/ui/UIText.h"

namespace CorvaneTools::ECSGame::Locations {

/// Holds the level caption label. One instance at a time.
class LevelBasedView : public platform::Component {
 public:
  platform::Ref<platform::UIText> levelText;

  [[nodiscard]] static LevelBasedView* instance() { return instance_; }
  /// Sets the caption when the instance and its label exist.
  static void SetLevelText(const std::string& text);

  void Awake() override { instance_ = this; }
  void OnDestroy() override {
    if (instance_ == this) instance_ = nullptr;
  }

 private:
  static inline LevelBasedView* instance_ = nullptr;
};

}  // namespace CorvaneTools::ECSGame::Locations
