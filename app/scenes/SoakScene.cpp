/*
 * Builds the game scene plus a helper that makes one soaked payout, and reports how the coin
 * effect is doing.
 */
#include "app/scenes/SoakScene.h"

#include "CorvaneTools/views/Money/MoneySoakEffect.h"
#include "game/root/KeelhartRoot.h"
#include "game/scenes/GameScenes.h"
#include "platform/core/Engine.h"

namespace Keelhart::app {
namespace {

constexpr double kPayout = 250;

/// Starts the payout once the root has shown the menu.
class PayAtStart : public platform::Component {
 public:
  void Update() override {
    // The first two updates only count; from the third on it tries each frame until the root and
    // its money exist.
    if (++frames_ < 3) return;
    KeelhartRoot* root = KeelhartRoot::instance;
    if (!root || !root->money) return;
    root->money->AddMoneySoaked(kPayout);
    // Removing itself after paying keeps the payout to one.
    platform::SceneObject::Destroy(this);
  }

 private:
  int frames_ = 0;
};

}  // namespace

void BuildSoakScene(platform::Engine& engine) {
  BuildGameScene(engine);
  engine.CreateObject("PayAtStart")->AddComponent<PayAtStart>();
}

void ReportSoakScene(nlohmann::json& report) {
  const CorvaneTools::ui::MoneySoakEffect* soak = CorvaneTools::ui::MoneySoakEffect::instance;
  // With no effect instance the report still has both keys, as false and 0.
  report["soak"] = {{"playing", soak && soak->isPlaying()}, {"flying", soak ? soak->countFlying() : 0}};
}

}  // namespace Keelhart::app
