#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "CorvaneTools/settings/BuildMode.h"
#include "CorvaneTools/ui/UI.h"
#include "CorvaneTools/ui/Windows.h"
#include "game/scenes/GameScenes.h"
#include "platform/core/Application.h"
#include "platform/core/Engine.h"
#include "platform/core/PlayerPrefs.h"
#include "platform/ecs/World.h"
#include "platform/ui/Input.h"
#include "platform/ui/ScriptedInput.h"
#include "tests/support/TempDir.h"

namespace test_support {

/// The real game scene, headless at 50 frames a second, in a scratch data folder, driven by a
/// scripted finger. A fixture says which level folder it plays (`levelsFolder`, empty: the authored
/// levels), the screen (`screenSize`) and anything to settle before each start of the game
/// (`Prepare`). SetUp starts the game; a test may end it (`Stop`), start it again (`Start`) or do
/// both as a player's quit and relaunch would (`Restart`), always over the same data folder. The
/// rest of the process-wide state starts fresh for every test (tests/support/TestMain.cpp).
class HeadlessGameTest : public ::testing::Test {
 protected:
  [[nodiscard]] virtual std::string levelsFolder() const { return ""; }
  [[nodiscard]] virtual glm::ivec2 screenSize() const { return {540, 960}; }
  /// Runs before each start, once the build mode is back at its default: build mode, settings, a
  /// stored save.
  virtual void Prepare() {}

  void SetUp() override { Start(); }
  void TearDown() override {
    Stop();
    unsetenv("KEELHART_LEVELS_DIR");
    platform::ecs::World::SetActive(nullptr);
  }

  /// Starts the game and runs its first 3 frames, with input and the UI's frame counters as a new
  /// process has them.
  void Start() {
    if (levelsFolder().empty())
      unsetenv("KEELHART_LEVELS_DIR");
    else
      setenv("KEELHART_LEVELS_DIR", levelsFolder().c_str(), 1);
    platform::ecs::World::SetActive(&world);
    platform::Application::SetPersistentDataPath(dir.path());
    platform::Input::Reset();
    CorvaneTools::ui::Windows::nothingShownAfterLoop = false;
    CorvaneTools::ui::UI::currFrame = 0;
    CorvaneTools::ui::UI::minPressingFrame = 0;
    CorvaneTools::services::BuildModeSettings::UseDefaults();
    platform::Screen::SetSize(screenSize().x, screenSize().y);
    Prepare();
    engine = std::make_unique<platform::Engine>(platform::EngineDef{0.02});
    engine->SetInputBackend(&input);
    Keelhart::RegisterGameScenes(*engine);
    engine->LoadScene(Keelhart::kStartupSceneIndex);
    Run(3);
  }
  /// Ends the game without quitting it (nothing is saved on the way out); the data folder stays.
  void Stop() {
    engine.reset();
    platform::PlayerPrefs::Close();
  }
  /// Quits the game as the player does (it saves) and starts it again.
  void Restart() {
    engine->Quit();
    Stop();
    Start();
  }
  void Run(int frames) {
    for (int i = 0; i < frames; ++i) engine->Frame();
  }

  TempDir dir{"kh-game"};
  platform::ecs::World world{"test"};
  platform::ScriptedInput input;
  std::unique_ptr<platform::Engine> engine;
};

}  // namespace test_support
