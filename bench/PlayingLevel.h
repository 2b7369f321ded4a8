// The game scene at 60 frames a second with level 1 being played, shared by the benchmarks of a
// playing frame.
#pragma once
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "CorvaneTools/views/Locations/MainMenuWindow.h"
#include "CorvaneTools/settings/BuildMode.h"
#include "game/root/KeelhartRoot.h"
#include "game/scenes/GameScenes.h"
#include "platform/core/Application.h"
#include "platform/core/Engine.h"
#include "platform/core/PlayerPrefs.h"
#include "platform/ecs/World.h"
#include "platform/ui/Input.h"

namespace bench {

/// Frames of one run of the level before it is started again.
constexpr long long kFramesPerRun = 1200;

struct PlayingLevel {
  using State = CorvaneTools::ECSGame::Level::State;

  platform::ecs::World world{"bench"};
  std::unique_ptr<platform::Engine> engine;
  /// Runs after each start of the level (the tug already under way).
  std::function<void()> afterStart;
  /// Runs before each restart.
  std::function<void()> beforeRestart;

  /// `dataFolder` names the bench's own data folder under the temporary folder; `beforeEngine` runs
  /// once the folder and build mode are set, before the engine exists.
  explicit PlayingLevel(const std::string& dataFolder, const std::function<void()>& beforeEngine = {},
                        std::function<void()> afterEachStart = {})
      : afterStart(std::move(afterEachStart)) {
    platform::ecs::World::SetActive(&world);
    const auto dir = std::filesystem::temp_directory_path() / dataFolder;
    std::filesystem::remove_all(dir);
    platform::Application::SetPersistentDataPath(dir);
    CorvaneTools::services::BuildModeSettings::UseDefaults();
    if (beforeEngine) beforeEngine();
    platform::Input::Reset();
    platform::Screen::SetSize(540, 960);
    engine = std::make_unique<platform::Engine>(platform::EngineDef{1.0 / 60.0});
    Keelhart::RegisterGameScenes(*engine);
    engine->LoadScene(Keelhart::kStartupSceneIndex);
    for (int i = 0; i < 3; ++i) engine->Frame();
    Start();
  }
  ~PlayingLevel() {
    engine.reset();
    platform::Input::Reset();
    platform::PlayerPrefs::Close();
    platform::ecs::World::SetActive(nullptr);
  }
  PlayingLevel(const PlayingLevel&) = delete;
  PlayingLevel& operator=(const PlayingLevel&) = delete;

  /// From the menu into play, with the tug pushed forward. Started as a player's tap starts it,
  /// through the menu, which hides itself: a menu left up would lay out and pulse over the level.
  void Start() {
    using CorvaneTools::ECSGame::Locations::MainMenuWindow;
    if (MainMenuWindow* menu = MainMenuWindow::Find(); menu && menu->shown())
      menu->OnPlayPressed();
    else
      Keelhart::KeelhartRoot::instance->levels->Play();
    platform::Input::KeyDown(platform::KeyCode::UpArrow);
    for (int i = 0; i < 30; ++i) engine->Frame();
    if (afterStart) afterStart();
  }
  [[nodiscard]] bool playing() const { return Keelhart::KeelhartRoot::instance->levels->state() == State::playing; }
  /// The same level again, from its menu.
  void Restart() {
    if (beforeRestart) beforeRestart();
    platform::Input::KeyUp(platform::KeyCode::UpArrow);
    auto* levels = Keelhart::KeelhartRoot::instance->levels;
    levels->RestartLocation();
    levels->GoToMenu();
    for (int i = 0; i < 3; ++i) engine->Frame();
    Start();
  }
};

}  // namespace bench
