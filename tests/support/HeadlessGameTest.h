#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "CorvaneTools/settings/BuildMode.h"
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
/// levels), the screen (`screenSize`) and anything to settle before the game starts (`Prepare`).
/// The rest of the process-wide state starts fresh for every test (tests/support/TestMain.cpp).
class HeadlessGameTest : public ::testing::Test {
 protected:
  [[nodiscard]] virtual std::string levelsFolder() const { return ""; }
  [[nodiscard]] virtual glm::ivec2 screenSize() const { return {540, 960}; }
  /// Runs before the engine is made: build mode, settings, a stored save.
  virtual void Prepare() {}

  void SetUp() override {
    if (levelsFolder().empty())
      unsetenv("KEELHART_LEVELS_DIR");
    else
      setenv("KEELHART_LEVELS_DIR", levelsFolder().c_str(), 1);
    platform::ecs::World::SetActive(&world);
    platform::Application::SetPersistentDataPath(dir.path());
    CorvaneTools::services::BuildModeSettings::UseDefaults();
    platform::Screen::SetSize(screenSize().x, screenSize().y);
    Prepare();
    engine = std::make_unique<platform::Engine>(platform::EngineDef{0.02});
    engine->SetInputBackend(&input);
    Keelhart::RegisterGameScenes(*engine);
    engine->LoadScene(Keelhart::kStartupSceneIndex);
    Run(3);
  }
  void TearDown() override {
    engine.reset();
    unsetenv("KEELHART_LEVELS_DIR");
    platform::PlayerPrefs::Close();
    platform::ecs::World::SetActive(nullptr);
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
