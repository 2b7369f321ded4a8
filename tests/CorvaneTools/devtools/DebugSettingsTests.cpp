/*
 * Checks when a chosen game speed is written to disk and read back. A temporary folder serves as
 * the data path, and Reset plays a restart by putting the static settings back while the file
 * stays. KeepLocally comes after each Reset, because it both loads the kept speed and lets later
 * SetTimeSpeed calls write it.
 */
#include "CorvaneTools/devtools/DebugSettings.h"

#include <gtest/gtest.h>

#include <fstream>

#include "CorvaneTools/settings/BuildMode.h"
#include "platform/core/Application.h"
#include "platform/core/Engine.h"
#include "tests/support/TempDir.h"

namespace {

using CorvaneTools::devtools::DebugSettings;
using CorvaneTools::services::BuildModeSettings;
using CorvaneTools::services::BuildModeType;

class DebugSettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::Application::SetPersistentDataPath(dir.path());
    Reset(BuildModeType::Develop);
  }
  void TearDown() override {
    // The settings are static, so a Release mode or a kept speed would otherwise leak into later
    // tests.
    Reset(BuildModeType::Develop);
  }
  // A new run: settings as shipped, nothing kept yet.
  static void Reset(BuildModeType mode) {
    DebugSettings::UseDefaults();
    DebugSettings::keptLocally = false;
    BuildModeSettings::UseDefaults()._mode = mode;
  }
  test_support::TempDir dir;
  platform::Engine engine;
};

TEST_F(DebugSettingsTest, TheChosenSpeedSurvivesARestartOnlyWhereItIsKeptAndNeverInRelease) {
  DebugSettings::instance().SetTimeSpeed(8);  // a test or tool run keeps nothing
  EXPECT_FALSE(std::filesystem::exists(dir.path() / DebugSettings::kLocalFileName));

  DebugSettings::KeepLocally();
  DebugSettings::instance().SetTimeSpeed(4);
  EXPECT_EQ(engine.timeScale(), 4.0f);
  Reset(BuildModeType::Develop);
  // The file already holds 4, but nothing reads it until KeepLocally is called.
  EXPECT_EQ(DebugSettings::instance().timeSpeed(), 1.0f);
  DebugSettings::KeepLocally();
  EXPECT_EQ(DebugSettings::instance().timeSpeed(), 4.0f);
  std::string kept;
  std::getline(std::ifstream(dir.path() / DebugSettings::kLocalFileName), kept);
  EXPECT_EQ(kept, R"({"_timeSpeed":4.0})");

  // A file kept under the field's earlier name still gives its speed.
  std::ofstream(dir.path() / DebugSettings::kLocalFileName, std::ios::trunc) << R"({"timeSpeed_": 2})";
  Reset(BuildModeType::Develop);
  DebugSettings::KeepLocally();
  EXPECT_EQ(DebugSettings::instance().timeSpeed(), 2.0f);

  Reset(BuildModeType::Release);
  DebugSettings::KeepLocally();
  // The file still says 2, yet a release run stays at normal speed.
  EXPECT_EQ(DebugSettings::instance().timeSpeed(), 1.0f);
}

}  // namespace
