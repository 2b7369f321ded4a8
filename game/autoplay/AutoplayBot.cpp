#include "game/autoplay/AutoplayBot.h"

#include <algorithm>

#include "CorvaneTools/ECSGame/GameRoot.h"
#include "CorvaneTools/views/Locations/LocationsView.h"
#include "CorvaneTools/views/Locations/MainMenuWindow.h"
#include "game/autoplay/AutoplayProbes.h"
#include "game/autoplay/AutoplayTuning.h"
#include "game/boats/Ship.h"
#include "game/boats/TugMover.h"
#include "game/levels/flow/FinishArea.h"
#include "game/levels/flow/KeelhartLevelsController.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/Input.h"

namespace Keelhart {

using CorvaneTools::ECSGame::Level;
using CorvaneTools::ECSGame::Locations::MainMenuWindow;
using namespace AutoplayTuning;
using autoplay::Flat;

namespace {

KeelhartLevelsController* Levels() {
  CorvaneTools::ECSGame::GameRoot* r = CorvaneTools::ECSGame::GameRoot::instance;
  return r ? r->Get<KeelhartLevelsController>() : nullptr;
}

}  // namespace

AutoplayBot::AutoplayBot(AutoplayOptions options) : options_(options), tugPlanner_(options.lose) {}

AutoplayBot::~AutoplayBot() {
  if (Ship* s = ship_.get()) s->hpChanged.Unsubscribe(hpToken_);
}

glm::vec2 AutoplayBot::DragForWorldDirection(const glm::vec3& world, const glm::vec3& cameraForward) {
  return AutoplaySteering::DragForWorldDirection(world, cameraForward);
}

nlohmann::json AutoplayBot::ReportJson() const {
  nlohmann::json a = nlohmann::json::array();
  for (const AutoplayLevelResult& r : results_)
    a.push_back({{"index", r.index},
                 {"sourceLocation", r.sourceLocation},
                 {"result", r.win ? "win" : "lose"},
                 {"gameSeconds", r.gameSeconds},
                 {"hpLeft", r.hpLeft},
                 {"hits", r.hits}});
  return a;
}

bool AutoplayBot::MenuShown(const platform::Engine& engine) {
  const MainMenuWindow* w = menuLookup_.Get(engine, MainMenuWindow::Find, AutoplayWindows::StackKey());
  return w && w->shown();
}

std::vector<BotTouch> AutoplayBot::Frame(platform::Engine& engine) {
  std::vector<BotTouch> out;
  KeelhartLevelsController* levels = Levels();
  if (!levels || run_.phase == Phase::Done) {
    steering_.Release(out);
    return out;
  }
  if (run_.target < 0) {
    const auto* view = CorvaneTools::ECSGame::Locations::LocationsView::instance();
    run_.target = options_.levels > 0 ? options_.levels : std::max(1, view ? view->locationsCount() : 1);
  }
  const glm::vec2 screen = platform::Screen::size();
  // Between the caption and the buttons: the joystick area, not a control of the menu.
  const glm::vec2 tapPoint(screen.x * kMenuTapX, screen.y * kMenuTapY);

  switch (run_.phase) {
    case Phase::WaitMenu: {
      steering_.Release(out);
      Ship* s = shipLookup_.Find(engine);
      const bool ready = s && s != lastShip_.get() && s->Alive && levels->state() == Level::State::inMenu &&
                         MenuShown(engine);
      run_.waitSeconds = ready ? run_.waitSeconds + engine.unscaledDeltaTime() : 0.0f;
      if (run_.waitSeconds >= kMenuLookSeconds) {
        out.push_back({BotTouch::Kind::Down, tapPoint});
        platform::Log::Info("Autoplay: tapping the main menu of level " + std::to_string(levels->currLocationInd() + 1));
        run_.phase = Phase::Tapped;
      }
      break;
    }
    case Phase::Tapped:
      out.push_back({BotTouch::Kind::Up, tapPoint});
      run_.phase = Phase::WaitPlay;
      run_.waitSeconds = 0;
      break;
    case Phase::WaitPlay:
      if (levels->state() == Level::State::playing) {
        StartLevel(engine);
        run_.phase = Phase::Playing;
      } else if ((run_.waitSeconds += engine.unscaledDeltaTime()) > kTapTimeoutSeconds) {
        run_.phase = Phase::WaitMenu;  // the tap did not take: look again and tap again
        run_.waitSeconds = 0;
      }
      break;
    case Phase::Playing: {
      current_.gameSeconds += engine.deltaTime();
      const Level::State st = levels->state();
      // A level the bot cannot finish in this long counts as lost, and the run goes on.
      if (Ship* s = ship_.get(); s && finish_ && !options_.lose) {
        const float toBerth = glm::length(Flat(finish_->GetParkingPosition() - s->transform().position()));
        if (toBerth < run_.bestToBerth - kStalledProgress) {
          run_.bestToBerth = toBerth;
          run_.stalled = 0;
        } else {
          run_.stalled += engine.deltaTime();
        }
      }
      const bool stalled = run_.stalled > kStalledSeconds;
      const bool givenUp = current_.gameSeconds > kGiveUpSeconds || stalled;
      if (st == Level::State::win || st == Level::State::lose || !ship_ || !tug_ || givenUp) {
        run_.givenUp = st == Level::State::playing;
        run_.retry = run_.givenUp && stalled && run_.attemptsOnLevel + 1 < kAttemptsPerLevel;
        EndLevel(st == Level::State::win);
        steering_.Release(out);
        break;
      }
      steering_.Steer(out, tugPlanner_.Next(engine, *ship_, *tug_, current_.hits), tug_.get());
      break;
    }
    case Phase::Ended: {
      steering_.Release(out);
      // Windows and ads may stop the game's clock; the bot's patience runs on the real one.
      run_.waitSeconds += engine.unscaledDeltaTime();
      Ship* s = shipLookup_.Find(engine);
      const bool fresh = s && s != lastShip_.get() && s->Alive;
      const bool last = run_.levelsFinished >= run_.target;
      if (fresh && levels->state() == Level::State::inMenu && MenuShown(engine)) {
        // Through the windows to a main menu: the next level, or the same one restarted.
        if (last) {
          run_.phase = Phase::Done;
          engine.RequestQuit();
        } else if (run_.skipLevel) {
          run_.skipLevel = false;
          lastShip_ = s;  // the next level's menu brings a ship of its own
          levels->DebugChangeLocation(current_.index + 1);
        } else {
          run_.phase = Phase::WaitMenu;
        }
        run_.waitSeconds = 0;
        break;
      }
      if (fresh && levels->state() == Level::State::playing && !last) {
        StartLevel(engine);  // continued after an ad: the same level, under way again
        run_.phase = Phase::Playing;
        break;
      }
      if (const std::optional<glm::vec2> tap = run_.givenUp ? std::nullopt : windows_.NextTap(engine.unscaledDeltaTime())) {
        out.push_back({BotTouch::Kind::Down, *tap});
        run_.windowTap = *tap;
        run_.phase = Phase::WindowTapped;
        break;
      }
      // A level given up on is still being played: no window will come.
      if (run_.waitSeconds > kWindowsGiveUpSeconds || run_.givenUp) {
        // No window to take the bot on: jump as the developer panel would.
        if (!run_.givenUp) platform::Log::Error("Autoplay: no way on through the windows; jumping to the next level");
        if (last) {
          run_.phase = Phase::Done;
          engine.RequestQuit();
          break;
        }
        levels->DebugChangeLocation(current_.index + (run_.retry ? 0 : 1));
        run_.waitSeconds = 0;
        run_.givenUp = run_.retry = false;
      }
      break;
    }
    case Phase::WindowTapped:
      out.push_back({BotTouch::Kind::Up, run_.windowTap});
      run_.phase = Phase::Ended;
      break;
    case Phase::Done: break;
  }
  return out;
}

void AutoplayBot::StartLevel(platform::Engine& engine) {
  KeelhartLevelsController* levels = Levels();
  current_ = {};
  current_.index = levels->currLocationInd();
  current_.sourceLocation = levels->GetSourceLocationInd(current_.index);
  if (Ship* old = ship_.get()) old->hpChanged.Unsubscribe(hpToken_);
  Ship* s = engine.FindObjectOfType<Ship>();
  ship_ = s;
  tug_ = engine.FindObjectOfType<TugMover>();
  finish_ = engine.FindObjectOfType<FinishArea>();
  run_.stalled = 0;
  run_.bestToBerth = 1e9f;
  tugPlanner_.StartLevel(engine, s, tug_.get(), finish_.get());
  if (!s) return;
  hpToken_ = s->hpChanged.Subscribe([this](int32_t, int32_t lost) {
    if (lost > 0) {
      ++current_.hits;
    }
  });
}

void AutoplayBot::EndLevel(bool win) {
  current_.win = win;
  if (Ship* s = ship_.get()) {
    current_.hpLeft = s->HP();
    s->hpChanged.Unsubscribe(hpToken_);
  }
  hpToken_ = 0;
  results_.push_back(current_);
  ++run_.attemptsOnLevel;
  // A level given up on after its time (run_.givenUp set by the caller) is left for the next one too.
  // Ramming on purpose, a loss is what the level was played for.
  if (win || (run_.givenUp && !run_.retry) || options_.lose || run_.attemptsOnLevel >= kAttemptsPerLevel) {
    ++run_.levelsFinished;
    // Lost too often: through the lose window's restart to the menu, and from there on to the
    // next level as the developer panel would jump (a jump past the open window would leave it
    // standing over the next level).
    run_.skipLevel = !win && !run_.givenUp;
    run_.attemptsOnLevel = 0;
  }
  platform::Log::Info("Autoplay: level " + std::to_string(current_.index + 1) + (win ? " won" : " lost") + " after " +
                      std::to_string(current_.gameSeconds) + " s with " + std::to_string(current_.hpLeft) + " hit points");
  run_.phase = Phase::Ended;
  run_.waitSeconds = 0;
  lastShip_ = ship_;
  windows_.OnLevelEnded(win, current_.index, run_.levelsFinished >= run_.target || run_.skipLevel);
}

}  // namespace Keelhart
