/*
 * Follows the money of a won level from the payout call to the player's balance and the counter on
 * screen. The fixture joins the root, a level list with one bare level and the level flow's UI.
 * The tests then win through the levels controller and let time pass, because the balance grows
 * only as coins land. The last test also covers how fractional money is reported.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "CorvaneTools/views/Locations/LocationView.h"
#include "CorvaneTools/settings/BuildMode.h"
#include "CorvaneTools/views/Money/MoneySoakEffect.h"
#include "CorvaneTools/ui/UI.h"
#include "CorvaneTools/ui/Windows.h"
#include "game/levels/flow/KeelhartLevelsView.h"
#include "game/levels/flow/LevelFlowUi.h"
#include "game/root/KeelhartRoot.h"
#include "platform/core/Application.h"
#include "platform/core/Engine.h"
#include "platform/core/PlayerPrefs.h"
#include "platform/ecs/World.h"
#include "platform/ui/Input.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UIText.h"

namespace {

using namespace Keelhart;
using CorvaneTools::ui::MoneySoakEffect;
using platform::SceneObject;

const platform::Template& Creek() {
  // The level list keeps the address of this template, so it is a function static that outlives
  // every fixture.
  static const platform::Template t{"Creek", [](SceneObject& o) { o.AddComponent<CorvaneTools::ECSGame::Locations::LocationView>(); }};
  return t;
}

/// The game scene's root, one level and the level flow's UI, headless at 60 frames a second.
class KeelhartMoneyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::ecs::World::SetActive(&world);
    dir = std::filesystem::temp_directory_path() / ("kh-money-game-" + std::to_string(::getpid()));
    // Clears what an aborted run with the same process id may have left, since the tests count on
    // a balance that starts at zero.
    std::filesystem::remove_all(dir);
    platform::Application::SetPersistentDataPath(dir);
    CorvaneTools::services::BuildModeSettings::UseDefaults();
    platform::Screen::SetSize(1080, 1920);
    engine = std::make_unique<platform::Engine>(platform::EngineDef{1.0 / 60.0});
    {
      // The inner block closes the build scope before the first frame runs, with the root, the
      // level list and the UI complete.
      platform::Engine::BuildScope scope(*engine);
      root = engine->CreateObject("KeelhartRoot")->AddComponent<KeelhartRoot>();
      auto* view = engine->CreateObject("Levels")->AddComponent<KeelhartLevelsView>();
      view->templates.push_back({&Creek(), ""});
      ui = LevelFlowUi::Build(*engine);
    }
    engine->Frame();
  }
  void TearDown() override {
    engine.reset();
    platform::PlayerPrefs::Close();
    platform::ecs::World::SetActive(nullptr);
    std::filesystem::remove_all(dir);
  }
  void Seconds(float s) {
    // The product is cut to whole frames: 0.2 gives 12 frames and 1.9 gives 114.
    for (int i = 0; i < static_cast<int>(s * 60); ++i) engine->Frame();
  }
  [[nodiscard]] bool counterVisible() const { return ui.money.amount->sceneObject().activeInHierarchy(); }

  platform::ecs::World world{"test"};
  std::filesystem::path dir;
  std::unique_ptr<platform::Engine> engine;
  KeelhartRoot* root = nullptr;
  LevelFlowUi ui;
};

TEST_F(KeelhartMoneyTest, AWonLevelPaysItsMoneySoakedIntoTheCounterAtTheTopRight) {
  EXPECT_TRUE(counterVisible());
  EXPECT_EQ(ui.money.amount->text, "0");
  root->levels->Play();
  Seconds(0.2f);
  EXPECT_TRUE(counterVisible());  // on the game screen too
  root->levels->DoWin();
  root->levels->GiveWinMoney(1);
  engine->Frame();
  EXPECT_TRUE(MoneySoakEffect::IsPlaying());
  // With the single frame above, this makes 115 frames since the payout, and nothing may be
  // credited yet. The next 36 frames bring the first coin home.
  Seconds(1.9f);
  EXPECT_EQ(root->money->amount(), 0);  // the coins still hang
  Seconds(0.6f);
  // The first coin has landed, on the counter's icon at the top right of the screen.
  CorvaneTools::ui::CoinParticles* coins = ui.soak->particleSystem.get();
  // The icon and the coins have different parents, so the icon's world position is brought into
  // the coins' local space, where the particle positions and the screen rectangle can be compared
  // with it.
  const glm::vec2 icon(coins->transform().InverseTransformPoint(ui.money.view->iconObject()->transform().position()));
  const platform::Rect screen = coins->rectTransform().rect();
  EXPECT_GT(icon.x, screen.center().x + screen.width * 0.2f);
  // The centre lies half a height below the top edge, so more than 0.4 of the height above it
  // means the top tenth of the screen.
  EXPECT_GT(icon.y, screen.center().y + screen.height * 0.4f);
  // A landed coin is shrunk to nothing but keeps its position, which is how the test can tell
  // where it arrived.
  EXPECT_EQ(coins->particle(0).startSize, 0);
  EXPECT_NEAR(coins->particle(0).position.x, icon.x, 1);
  EXPECT_NEAR(coins->particle(0).position.y, icon.y, 1);
  // Part of the money is in while other coins still fly; the full 50 is due only once the effect
  // has ended.
  EXPECT_GT(root->money->amount(), 0);
  Seconds(2.0f);
  EXPECT_FALSE(MoneySoakEffect::IsPlaying());
  EXPECT_EQ(root->money->amount(), 50);
  EXPECT_EQ(ui.money.amount->text, "50");
  EXPECT_TRUE(counterVisible());

}

TEST_F(KeelhartMoneyTest, TheMultipliedPayoutAndTheWholeAmount) {
  root->levels->Play();
  root->levels->DoWin();
  // The level's reward of 50 is paid three times over, giving 150.
  root->levels->GiveWinMoney(3);
  Seconds(5);
  EXPECT_EQ(root->money->amount(), 150);
  root->money->AddMoney(0.5, false);  // 150.5: halves to even
  EXPECT_EQ(root->money->amount(), 150);
  root->money->AddMoney(1, false);  // 151.5
  // The two halves together pin the rule down: 150.5 giving 150 excludes rounding up, and 151.5
  // giving 152 excludes rounding down.
  EXPECT_EQ(root->money->amount(), 152);
  // The qualified call takes the base class's amount, which still has the fraction. Rounding
  // changes what is reported, not what is stored, so halves add up across payments.
  EXPECT_EQ(root->money->PlayerMoneyController::amount(), 151.5);
}

}  // namespace
