/*
 * Checks how the game's root assembles its controllers: their order, lookup by base type, update
 * intervals and the state they leave in the world. The fixture creates the root but runs no frame,
 * so most tests see it exactly as creation left it. Time is then advanced by hand through
 * UpdateManual, or by a frame where the start step itself is under test.
 */
#include <gmock/gmock.h>

#include <boost/core/demangle.hpp>
#include <filesystem>

#include "CorvaneTools/ECSGame/Ids.h"
#include "CorvaneTools/ECSGame/Player/PlayerController.h"
#include "CorvaneTools/settings/BuildMode.h"
#include "CorvaneTools/settings/FrameRate.h"
#include "game/root/KeelhartRoot.h"
#include "platform/core/Application.h"
#include "platform/core/Engine.h"
#include "platform/core/PlayerPrefs.h"
#include "platform/ecs/World.h"

namespace {

using namespace CorvaneTools::ECSGame;
using namespace Keelhart;

class KeelhartRootTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::ecs::World::SetActive(&world);
    dir = std::filesystem::temp_directory_path() / ("kh-root-" + std::to_string(::getpid()));
    platform::Application::SetPersistentDataPath(dir);
    CorvaneTools::services::BuildModeSettings::UseDefaults();
    engine = std::make_unique<platform::Engine>(platform::EngineDef{0.02});
    root = engine->CreateObject("KeelhartRoot")->AddComponent<KeelhartRoot>();
  }
  void TearDown() override {
    // The engine takes the root and its controllers down while the world is still active and the
    // preferences are open. The folder goes last, so the next test finds no saved data and counts
    // as a first launch.
    engine.reset();
    platform::PlayerPrefs::Close();
    platform::ecs::World::SetActive(nullptr);
    std::filesystem::remove_all(dir);
  }
  platform::ecs::World world{"test"};
  std::filesystem::path dir;
  std::unique_ptr<platform::Engine> engine;
  KeelhartRoot* root = nullptr;
};

std::string ShortName(const Controller* c) {
  // Dereferencing the pointer makes typeid report the controller's actual class. The name is then
  // cut after its last "::", so the class has to be in a namespace: Keelhart::KeelhartRateApp
  // gives KeelhartRateApp.
  std::string n = boost::core::demangle(typeid(*c).name());
  return n.substr(n.rfind("::") + 2);
}

TEST_F(KeelhartRootTest, ControllersInTheirComputedOrder) {
  std::vector<std::string> names;
  for (auto* c : root->controllers()) names.push_back(ShortName(c));
  // The match is exact in order and number, so adding, removing or reordering a controller means
  // changing this list.
  EXPECT_THAT(names, ::testing::ElementsAre("DurableProcessSystem", "IdsController", "PlayerController",
                                            "KeelhartLevelsController", "KeelhartMoneyController", "KeelhartGameTime",
                                            "KeelhartRateApp", "KeelhartMoneySkinController",
                                            "KeelhartProgressSkinController"));
  EXPECT_TRUE(root->firstLaunch());
  EXPECT_EQ(KeelhartRoot::instance, root);
  EXPECT_EQ(GameRoot::instance, root);
}

TEST_F(KeelhartRootTest, LookupsByBaseTypeAndFilledFields) {
  // Each base type must lead to the same object as its concrete class. The comparison converts the
  // derived pointer to the base, so it holds wherever the base sits inside the object.
  EXPECT_EQ(root->Get<SkinsController>(), root->Get<KeelhartProgressSkinController>());
  EXPECT_EQ(root->Get<Player::Money::PlayerMoneyController>(), root->money);
  EXPECT_EQ(root->Get<GameTimeController>(), root->Get<KeelhartGameTime>());
  EXPECT_EQ(root->Get<Locations::LocationsController>(), root->levels);
  EXPECT_EQ(root->Get<Locations::WinnableLocationsController>(), root->levels);
  EXPECT_EQ(root->Get<Locations::LevelBasedController>(), root->levels);
  EXPECT_EQ(root->Get<MoneySkinController>(), root->Get<KeelhartMoneySkinController>());
  EXPECT_EQ(root->Get<ProgressSkinController>(), root->Get<KeelhartProgressSkinController>());
  EXPECT_EQ(root->Get<AbstractDurableProcessSystem<DurableProcess>>(), root->Get<DurableProcessSystem>());
  EXPECT_NE(root->levels, nullptr);
  EXPECT_NE(root->money, nullptr);
  EXPECT_EQ(root->views().size(), 1u);
}

TEST_F(KeelhartRootTest, RateAppAndSkinsUpdateOnTheirLoops) {
  // With one-second loops a controller's time is the number of its latest loop.
  std::vector<int> rate, skins;
  for (int loop = 1; loop <= 61; ++loop) {
    root->UpdateManual(1);
    // A controller's time stands still in the loops that skip it and then catches up in full: the
    // rating controller stays at 1 through loop 30 and jumps to 31 in loop 31. Equality with the
    // loop number therefore marks the loops in which it ran, every 30th here and every second one
    // for the skins.
    if (root->Get<KeelhartRateApp>()->time() == static_cast<float>(loop)) rate.push_back(loop);
    if (root->Get<KeelhartMoneySkinController>()->time() == static_cast<float>(loop) && loop <= 5) skins.push_back(loop);
  }
  EXPECT_THAT(rate, ::testing::ElementsAre(1, 31, 61));
  EXPECT_THAT(skins, ::testing::ElementsAre(1, 3, 5));
}

TEST_F(KeelhartRootTest, DefaultWorldHasThePlayerAndTheClock) {
  // Both the player entity and the game clock must exist from creation on, before any frame has
  // run.
  EXPECT_FALSE(Player::PlayerController::entity().IsNull());
  EXPECT_EQ(ECSUtils::GetSingleComponentData<GameTimeData>().totalOnlineTime, 0.0f);
}

TEST_F(KeelhartRootTest, StartStepSetsSixtyFramesASecond) {
  // A platform default of 30, so that only the game's start step can make it 60.
  engine.reset();
  CorvaneTools::services::FrameRateSettings::UseDefaults().defaultFPSIOS = 30;
  engine = std::make_unique<platform::Engine>(platform::EngineDef{0.02});
  root = engine->CreateObject("KeelhartRoot")->AddComponent<KeelhartRoot>();
  EXPECT_EQ(engine->targetFrameRate(), 30);  // the frame-rate settings, at the root's creation
  // The start step runs in the first frame, not at creation, which is why the rate is still 30
  // just before it.
  engine->Frame();
  EXPECT_EQ(engine->targetFrameRate(), 60);
  // These settings are static and outlast the engine, so the changed default has to be undone for
  // the tests that follow.
  CorvaneTools::services::FrameRateSettings::Reload();
}

}  // namespace
