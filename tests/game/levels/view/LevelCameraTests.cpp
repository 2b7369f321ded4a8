#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "CorvaneTools/devtools/DebugPanel.h"
#include "CorvaneTools/devtools/DebugSettings.h"
#include "CorvaneTools/settings/BuildMode.h"
#include "CorvaneTools/ui/TabView.h"
#include "CorvaneTools/ui/UI.h"
#include "CorvaneTools/ui/Windows.h"
#include "game/boats/Ship.h"
#include "game/boats/TugMover.h"
#include "game/devpanel/KeelhartDebugPanel.h"
#include "game/levels/view/CameraFollow.h"
#include "game/levels/view/CameraSelector.h"
#include "game/levels/view/KeelhartLevelView.h"
#include "game/root/KeelhartRoot.h"
#include "game/scenes/GameScenes.h"
#include "platform/core/Application.h"
#include "platform/core/Engine.h"
#include "platform/core/PlayerPrefs.h"
#include "platform/core/SceneObject.h"
#include "platform/ecs/World.h"
#include "platform/render/Camera.h"
#include "platform/ui/Input.h"
#include "platform/ui/ScriptedInput.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/UIText.h"
#include "tests/support/HeadlessGameTest.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestPaths.h"

namespace {

using namespace Keelhart;
using State = CorvaneTools::ECSGame::Level::State;

/// The game scene, headless, on a level with two camera rigs: one 40 degrees down from behind,
/// one 75 degrees down from above.
class LevelCameraTest : public test_support::HeadlessGameTest {
 protected:
  [[nodiscard]] std::string levelsFolder() const override { return test_support::FixturesDir() + "/levels/rigs"; }
  void Prepare() override { CorvaneTools::devtools::DebugSettings::UseDefaults(); }
  void SetUp() override {
    HeadlessGameTest::SetUp();
    view = engine->FindObjectOfType<KeelhartLevelView>();
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(view->camera);
    camera = view->camera->camera.get();
    ASSERT_NE(camera, nullptr);
  }
  /// Degrees the camera looks down.
  [[nodiscard]] float Pitch() const {
    const glm::vec3 f = camera->transform().forward();
    return glm::degrees(std::atan2(-f.y, std::sqrt(f.x * f.x + f.z * f.z)));
  }
  /// Presses a button of the developer panel's game tab.
  void Press(const char* name) {
    platform::SceneObject* tab = engine->FindObjectOfType<KeelhartDebugPanelTab>()->sceneObject().parent();
    for (auto* b : tab->GetComponentsInChildren<platform::Button>(true))
      if (b->sceneObject().name() == name) return b->Press();
    ADD_FAILURE() << "no button " << name;
  }

  KeelhartLevelView* view = nullptr;
  platform::Camera* camera = nullptr;
};

TEST_F(LevelCameraTest, TheCameraFollowsTheBoatsOnItsFirstRigAndTheTugSteersByIt) {
  auto* selector = view->sceneObject().GetComponent<HcUtils::CameraSelector>();
  ASSERT_NE(selector, nullptr);
  ASSERT_EQ(selector->Count(), 2);
  EXPECT_TRUE(selector->cameras[0]->activeSelf());
  EXPECT_FALSE(selector->cameras[1]->activeSelf());
  EXPECT_EQ(view->tug->mainCamera, camera);
  const glm::quat rig = selector->transforms[0]->transform().rotation();
  EXPECT_NEAR(Pitch(), 40.0f, 1e-3f);

  input.Tap(engine->frameCount() + 1, {270, 400});
  input.Key(engine->frameCount() + 5, platform::KeyCode::UpArrow, true);
  Run(150);
  ASSERT_EQ(KeelhartRoot::instance->levels->state(), State::playing);
  // The view never turns while the boats do: the camera keeps its rig's rotation.
  EXPECT_EQ(camera->transform().rotation(), rig);
  // The view has kept up with the boats: their centre lies near the middle of the screen.
  const glm::vec3 centre = (view->ship->transform().position() + view->tug->transform().position()) * 0.5f;
  const glm::vec3 v = camera->WorldToViewportPoint(centre);
  EXPECT_NEAR(v.x, 0.5f, 0.1f);
  EXPECT_NEAR(v.y, 0.5f, 0.15f);
}

// A player who lets go: the ship sails on by itself while the tug lies still. The view keeps both
// in sight (5 % in from every edge) for a good while; it used to lose the tug after about 8 s.
TEST_F(LevelCameraTest, BothBoatsStayInViewForTenSecondsWithoutInput) {
  input.Tap(engine->frameCount() + 1, {270, 400});
  Run(3);
  ASSERT_EQ(KeelhartRoot::instance->levels->state(), State::playing);
  for (int frame = 0; frame < 500; ++frame) {
    engine->Frame();
    for (const glm::vec3 boat : {view->ship->transform().position(), view->tug->transform().position()}) {
      const glm::vec3 v = camera->WorldToViewportPoint(boat);
      ASSERT_TRUE(v.z > 0 && v.x >= 0.05f && v.x <= 0.95f && v.y >= 0.05f && v.y <= 0.95f)
          << "frame " << frame << ": a boat at " << v.x << ", " << v.y;
    }
  }
  EXPECT_GT(glm::distance(view->ship->transform().position(), view->tug->transform().position()), 30.0f);
}

TEST_F(LevelCameraTest, ThePanelsCameraSwitchMovesTheViewToTheNextRigAndBack) {
  CorvaneTools::devtools::DebugPanel* panel = CorvaneTools::devtools::DebugPanel::instance;
  ASSERT_NE(panel, nullptr);
  panel->SetShown(true);
  for (size_t i = 0; i < panel->shownTabs.size(); ++i)
    if (panel->shownTabs[i]->tabName == "HC") panel->tabView->SetShownTab(static_cast<int32_t>(i));
  Run(2);
  auto* tab = engine->FindObjectOfType<KeelhartDebugPanelTab>();
  ASSERT_NE(tab, nullptr);
  ASSERT_TRUE(tab->cameraIndex);
  EXPECT_EQ(tab->cameraIndex->text, "0");

  Press("CameraNext");
  EXPECT_EQ(tab->cameraIndex->text, "1");
  // The panel stops the game's clock, yet the view glides to the other rig behind it.
  Run(150);
  EXPECT_NEAR(Pitch(), 75.0f, 0.5f);
  Press("CameraNext");  // two rigs: round to the first again
  EXPECT_EQ(tab->cameraIndex->text, "0");
  Run(150);
  EXPECT_NEAR(Pitch(), 40.0f, 0.5f);
}

}  // namespace
