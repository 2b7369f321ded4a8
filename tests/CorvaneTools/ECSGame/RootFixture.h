#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>

#include "CorvaneTools/ECSGame/GameRoot.h"
#include "CorvaneTools/devtools/DebugSettings.h"
#include "CorvaneTools/settings/BuildMode.h"
#include "platform/core/Application.h"
#include "platform/core/Clock.h"
#include "platform/core/Engine.h"
#include "platform/core/PlayerPrefs.h"
#include "platform/ecs/World.h"

namespace testing_root {

using namespace CorvaneTools::ECSGame;

/// A root whose controller list a test gives; it counts saves instead of writing files.
class TestRoot : public GameRootT<TestRoot> {
 public:
  static inline std::function<void(ControllerList&)> declare;
  static inline std::function<void(ViewControllerList&)> declareViews;
  int saves = 0;
  /// Saves of every root, readable after the root is gone.
  static inline int allSaves = 0;
  void Save() override {
    ++saves;
    ++allSaves;
  }

 protected:
  void DeclareControllers(ControllerList& list) override {
    if (declare) declare(list);
  }
  void DeclareViewControllers(ViewControllerList& list) override {
    if (declareViews) declareViews(list);
  }
};

/// A fresh world, an engine with a fixed 20 ms frame and a manual UTC clock, an empty data folder.
class RootFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::ecs::World::SetActive(&world);
    TestRoot::allSaves = 0;
    dataDir = std::filesystem::temp_directory_path() /
              ("kh-test-" + std::to_string(::getpid()) + "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dataDir);
    platform::Application::SetPersistentDataPath(dataDir);
    platform::PlayerPrefs::Close();
    CorvaneTools::services::BuildModeSettings::UseDefaults();
    CorvaneTools::devtools::DebugSettings::UseDefaults();
    engine = std::make_unique<platform::Engine>(platform::EngineDef{0.02, nullptr, &utc});
  }
  void TearDown() override {
    engine.reset();
    TestRoot::declare = nullptr;
    TestRoot::declareViews = nullptr;
    platform::PlayerPrefs::Close();
    platform::ecs::World::SetActive(nullptr);
    std::filesystem::remove_all(dataDir);
  }

  /// Makes the root on its own object; `configure` runs before its creation step.
  template <class R = TestRoot>
  R* MakeRoot(const std::function<void(R&)>& configure = {}) {
    platform::Engine::BuildScope scope(*engine);
    auto* o = engine->CreateObject("Root");
    R* root = o->AddComponent<R>();
    if (configure) configure(*root);
    return root;
  }

  platform::ecs::World world{"test"};
  platform::ManualUtcClock utc{638'000'000'000'000'000};
  std::unique_ptr<platform::Engine> engine;
  std::filesystem::path dataDir;
};

}  // namespace testing_root
