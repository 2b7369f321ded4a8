#include <gmock/gmock.h>

#include <memory>

#include "CorvaneTools/ECSGame/Locations/MainMenuWindow.h"
#include "CorvaneTools/services/BuildMode.h"
#include "CorvaneTools/ui/UI.h"
#include "CorvaneTools/ui/Windows.h"
#include "game/boats/Ship.h"
#include "game/boats/TugMover.h"
#include "game/root/KeelhartRoot.h"
#include "game/scenes/GameScenes.h"
#include "platform/core/Application.h"
#include "platform/core/Engine.h"
#include "platform/core/PlayerPrefs.h"
#include "platform/ecs/World.h"
#include "platform/ui/Input.h"
#include "platform/ui/ScriptedInput.h"
#include "tests/support/TempDir.h"

namespace {

using namespace Keelhart;
using State = CorvaneTools::ECSGame::Level::State;

/// The real game scene, headless at 50 frames a second on a 540 x 960 screen.
class GamePlayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::ecs::World::SetActive(&world);
    platform::Application::SetPersistentDataPath(dir.path());
    CorvaneTools::services::BuildModeSettings::UseDefaults();
    platform::Input::Reset();
    platform::Screen::SetSize(540, 960);
    CorvaneTools::ui::Windows::nothingShownAfterLoop = false;
    CorvaneTools::ui::UI::currFrame = 0;
    CorvaneTools::ui::UI::minPressingFrame = 0;
    engine = std::make_unique<platform::Engine>(platform::EngineDef{0.02});
    engine->SetInputBackend(&input);
    RegisterGameScenes(*engine);
    engine->LoadScene(kStartupSceneIndex);
    Run(3);
  }
  void TearDown() override {
    engine.reset();
    platform::Input::Reset();
    platform::PlayerPrefs::Close();
    platform::ecs::World::SetActive(nullptr);
  }
  void Run(int frames) {
    for (int i = 0; i < frames; ++i) engine->Frame();
  }
  [[nodiscard]] long long next() const { return engine->frameCount() + 1; }
  [[nodiscard]] KeelhartLevelsController& levels() const { return *KeelhartRoot::instance->levels; }
  [[nodiscard]] Ship* ship() const { return engine->FindObjectOfType<Ship>(); }
  [[nodiscard]] TugMover* tug() const { return engine->FindObjectOfType<TugMover>(); }

  test_support::TempDir dir{"kh-play"};
  platform::ecs::World world{"test"};
  platform::ScriptedInput input;
  std::unique_ptr<platform::Engine> engine;
};

TEST_F(GamePlayTest, ATapStartsLevelOneAndTheKeysAndAFingerSteerTheTug) {
  ASSERT_NE(KeelhartRoot::instance, nullptr);
  EXPECT_EQ(levels().state(), State::inMenu);
  ASSERT_NE(ship(), nullptr);
  ASSERT_NE(tug(), nullptr);
  const glm::vec3 tugAtStart = tug()->transform().position();
  const glm::vec3 shipAtStart = ship()->transform().position();
  Run(25);
  EXPECT_NEAR(glm::distance(tug()->transform().position(), tugAtStart), 0.0f, 0.2f) << "paused before play";

  input.Tap(next(), {270, 400});
  Run(3);
  EXPECT_EQ(levels().state(), State::playing);
  const glm::vec3 tugAtPlay = tug()->transform().position();
  input.Key(next(), platform::KeyCode::UpArrow, true);
  Run(100);
  input.Key(next(), platform::KeyCode::UpArrow, false);
  Run(1);
  EXPECT_GT(glm::distance(tug()->transform().position(), tugAtPlay), 3.0f) << "the Up key pushes the tug";
  EXPECT_GT(glm::distance(ship()->transform().position(), shipAtStart), 3.0f) << "the ship drives itself";

  const glm::vec3 beforeDrag = tug()->transform().position();
  input.Press(next(), {270, 600}).Move(next() + 2, {420, 600});
  for (int f = 3; f < 100; ++f) input.Move(next() + f, {420, 600});
  Run(100);
  EXPECT_GT(glm::distance(tug()->transform().position(), beforeDrag), 3.0f) << "a held drag pushes the tug";
}

}  // namespace
#include "game/boats/TugboatConfig.h"
#include "game/floating/FloatingMover.h"
#include "CorvaneTools/ui/input/Joystick.h"
namespace {
TEST_F(GamePlayTest, Probe) {
  auto* c = TugboatConfig::instance;
  ASSERT_NE(c, nullptr);
  printf("cfg maxSpeed %f moveForce %f\n", c->maxSpeed, c->moveForce);
  auto* m = tug()->mover.get();
  printf("mover MaxSpeed %f MoveForce %f\n", m->MaxSpeed, m->MoveForce);
  input.Tap(next(), {270, 400});
  Run(3);
  input.Key(next(), platform::KeyCode::UpArrow, true);
  for (int i = 0; i < 20; ++i) { Run(5); auto* rb = m->_rigidbody.get(); auto* j = CorvaneTools::Joystick::instance; printf("joy %p moving %d dir %f %f  ", (void*)j, j ? j->isMoving() : -1, j ? j->dragDir.x : 0, j ? j->dragDir.y : 0); printf("v %f %f %f kin %d\n", rb->velocity().x, rb->velocity().y, rb->velocity().z, rb->isKinematic()); }
}
}
