#pragma once
#include <memory>
#include <vector>

#include "platform/core/Component.h"
#include "platform/ui/Sprite.h"

namespace CorvaneTools::ECSGame {

/// How one skin looks in the skins window, and whether it is owned from the start.
struct SkinViewConfig {
  std::shared_ptr<platform::Sprite> ico;
  bool startUnlocked = false;
};

struct MoneySkinViewConfig : SkinViewConfig {};

struct ProgressSkinViewConfig : SkinViewConfig {
  /// Drawn over `ico`, filled as far as the skin's progress.
  std::shared_ptr<platform::Sprite> icoFilled;
};

/// A scene's list of skins of one kind, in skin order; the most recently created one is `instance`.
template <class TSelf, class TConfig>
class SkinsViewConfigT : public platform::Component {
 public:
  std::vector<TConfig> items;

  [[nodiscard]] static TSelf* instance() { return instance_; }
  void Awake() override { instance_ = static_cast<TSelf*>(this); }
  void OnDestroy() override {
    if (instance_ == static_cast<TSelf*>(this)) instance_ = nullptr;
  }

 private:
  static inline TSelf* instance_ = nullptr;
};

class MoneySkinsViewConfig : public SkinsViewConfigT<MoneySkinsViewConfig, MoneySkinViewConfig> {};
class ProgressSkinsViewConfig : public SkinsViewConfigT<ProgressSkinsViewConfig, ProgressSkinViewConfig> {};

}  // namespace CorvaneTools::ECSGame
