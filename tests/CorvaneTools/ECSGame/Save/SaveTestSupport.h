/*
 * Gives the save tests a world and a data folder of their own, so that no test sees the files of
 * another. SetUp points process-wide settings at them, and TearDown takes back those that would
 * outlive the test. The byte helpers let a test plant a damaged file and compare files exactly.
 */
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "CorvaneTools/ECSGame/Save/Serialization.h"
#include "CorvaneTools/settings/BuildMode.h"
#include "game/save/KeelhartSavedTypes.h"
#include "platform/core/Application.h"
#include "platform/core/Log.h"
#include "platform/ecs/World.h"
#include "tests/support/LogCapture.h"

namespace save_tests {

using test_support::LogCapture;

/// A fresh active world, an empty data folder, the game's saved types and Develop build mode.
class SaveFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    Keelhart::RegisterKeelhartSavedTypes();
    platform::ecs::World::SetActive(&world);
    // Process id and test name together keep test processes that run side by side out of each
    // other's folder.
    dataDir = std::filesystem::temp_directory_path() /
              ("kh-save-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dataDir);
    std::filesystem::create_directories(dataDir);
    platform::Application::SetPersistentDataPath(dataDir);
    CorvaneTools::services::BuildModeSettings::UseDefaults();
    platform::Log::SetConsoleEnabled(false);
  }
  void TearDown() override {
    CorvaneTools::ECSGame::Serialization::SetDeveloperSender(nullptr);
    // The world is a member and dies after TearDown, so it must not stay active.
    platform::ecs::World::SetActive(nullptr);
    platform::Log::SetConsoleEnabled(true);
    std::filesystem::remove_all(dataDir);
  }

  static std::vector<uint8_t> ReadBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    // Stream buffer iterators take raw bytes without skipping whitespace. A missing file gives an
    // empty vector.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  static void WriteBytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  }

  platform::ecs::World world{"save-test"};
  std::filesystem::path dataDir;
};

}  // namespace save_tests
