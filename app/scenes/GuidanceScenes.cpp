/*
 * Registers developer scenes that build the game scene and add a component to drive it. Build
 * hands that component a level and a follow-up action; its Update counts frames, presses play once
 * the menu shows, waits, performs the action and destroys itself. The environment variables are
 * read when the berth scene is built, not when it is registered.
 */
#include "app/scenes/GuidanceScenes.h"

#include <cstdlib>
#include <string>
#include <string_view>

#include "CorvaneTools/views/Locations/MainMenuWindow.h"
#include "CorvaneTools/views/Locations/PauseWindow.h"
#include "app/DevScenes.h"
#include "game/boats/Ship.h"
#include "game/boats/TugMover.h"
#include "game/levels/view/CameraFollow.h"
#include "game/levels/flow/FinishArea.h"
#include "game/levels/view/KeelhartLevelView.h"
#include "game/levels/flow/KeelhartLevelsController.h"
#include "game/root/KeelhartRoot.h"
#include "game/scenes/GameScenes.h"
#include "platform/core/Engine.h"
#include "platform/physics/Rigidbody.h"

namespace Keelhart::app {
namespace {

using CorvaneTools::ECSGame::Locations::MainMenuWindow;

enum class Then { Nothing, Pause, BerthShort, BerthIn };

/// Starts a level from the menu's play button once the menu shows, then does what the scene is for.
class StartLevel : public platform::Component {
 public:
  Then then = Then::Nothing;
  int level = 0;  ///< the level index to start

  void Update() override {
    ++frames_;
    KeelhartLevelsController* levels = KeelhartRoot::instance ? KeelhartRoot::instance->levels : nullptr;
    if (!levels) return;
    if (!started_) {
      // Tried on one frame alone, ahead of the earliest frame on which play can be pressed, so
      // that the menu starts the level asked for.
      if (frames_ == 2 && level != levels->currLocationInd()) levels->DebugChangeLocation(level);
      MainMenuWindow* menu = MainMenuWindow::Find();
      if (frames_ < kMenuFrames || !menu || !menu->shown()) return;
      menu->OnPlayPressed();
      // Serves both as the flag that play was pressed and as the frame it happened on. It is at
      // least kMenuFrames, so it cannot be mistaken for the initial 0.
      started_ = frames_;
      return;
    }
    // With play pressed on frame 4, the action comes on frame 24, which gives the level time to
    // run first.
    if (frames_ < started_ + kPlayFrames) return;
    switch (then) {
      case Then::Pause: CorvaneTools::ECSGame::Locations::PauseWindow::Show(); break;
      // Negative is back along the berth's heading: the ship lies 7 short of the berth.
      case Then::BerthShort: PlaceShip(-7.0f); break;
      case Then::BerthIn: PlaceShip(0.0f); break;
      case Then::Nothing: break;
    }
    // Reached from every case, so the action happens once.
    platform::SceneObject::Destroy(this);
  }

 private:
  static constexpr int kMenuFrames = 4, kPlayFrames = 20;

  /// The ship `ahead` metres along its berth's heading from the berth, lying as the berth asks.
  static void PlaceShip(float ahead) {
    auto* view = platform::Engine::Current().FindObjectOfType<KeelhartLevelView>();
    Ship* ship = view ? view->ship.get() : nullptr;
    FinishArea* finish = view ? view->finish.get() : nullptr;
    if (!ship || !finish) return;
    glm::vec3 at = finish->GetParkingPosition() + finish->GetParkingForward() * ahead;
    // Takes the berth's place but keeps the ship's own height; the tug below is treated alike.
    at.y = ship->transform().position().y;
    // The body and the transform are both moved so that they agree on the pose, and clearing the
    // velocity stops the ship from carrying on with its old motion.
    if (auto* body = ship->GetComponent<platform::Rigidbody>()) {
      body->SetPosition(at);
      body->SetRotation(finish->GetParkingRotation());
      body->SetVelocity(glm::vec3(0.0f));
    }
    ship->transform().SetPositionAndRotation(at, finish->GetParkingRotation());
    // The tug waits behind it, out of the way.
    if (TugMover* tug = view->tug.get()) {
      glm::vec3 t = at - finish->GetParkingForward() * 14.0f;
      t.y = tug->transform().position().y;
      if (auto* body = tug->GetComponent<platform::Rigidbody>()) body->SetPosition(t);
      tug->transform().SetPosition(t);
    }
    // The camera is there at once instead of smoothly catching up from the start.
    if (HcUtils::CameraFollow* cam = view->camera.get(); cam && !cam->targets.empty()) {
      // The camera goes to the mean of its targets plus its offset. The check for an empty list
      // above also keeps the division from running on zero.
      glm::vec3 sum(0.0f);
      for (const auto& target : cam->targets)
        if (const platform::SceneObject* o = target.get()) sum += o->transform().position();
      cam->transform().SetPosition(sum / static_cast<float>(cam->targets.size()) + cam->targetOffset);
    }
  }

  int frames_ = 0;
  int started_ = 0;
};

void Build(platform::Engine& engine, Then then, int level) {
  BuildGameScene(engine);
  auto* start = engine.CreateObject("StartLevel")->AddComponent<StartLevel>();
  start->then = then;
  start->level = level;
}

// Turns a level number counted from 1 into an index: "7" gives 6. Unset, empty, non-numeric or
// non-positive text takes the fallback, so 5 gives 4.
int LevelFromEnv(int fallback) {
  const char* text = std::getenv("KEELHART_LEVEL");
  const int n = text && *text ? std::atoi(text) : 0;
  return (n > 0 ? n : fallback) - 1;
}

}  // namespace

void RegisterGuidanceScenes() {
  RegisterDevScene("start", {[](platform::Engine& e) { Build(e, Then::Nothing, 0); }, {}});
  RegisterDevScene("pause", {[](platform::Engine& e) { Build(e, Then::Pause, 0); }, {}});
  RegisterDevScene("berth", {[](platform::Engine& e) {
                               const char* lit = std::getenv("KEELHART_BERTH");
                               const bool in = lit && std::string_view(lit) == "lit";
                               Build(e, in ? Then::BerthIn : Then::BerthShort, LevelFromEnv(5));
                             },
                             {}});
}

}  // namespace Keelhart::app
