#include <gmock/gmock.h>

#include <filesystem>
#include <fstream>

#include "app/KeelhartApp.h"

namespace {

std::filesystem::path TempDir(const std::string& name) {
  auto d = std::filesystem::temp_directory_path() / ("kh-app-" + std::to_string(::getpid()) + "-" + name);
  std::filesystem::remove_all(d);
  std::filesystem::create_directories(d);
  return d;
}

TEST(AppTest, HeadlessThreeFramesReportOnEmptyDataFolder) {
  auto dir = TempDir("report");
  Keelhart::app::AppOptions o;
  o.headless = true;
  o.frames = 3;
  o.dt = 0.02;
  o.dataDir = (dir / "data").string();
  o.report = (dir / "report.json").string();
  ASSERT_EQ(Keelhart::app::RunKeelhart(o), 0);
  std::ifstream in(o.report);
  auto report = nlohmann::json::parse(in);
  EXPECT_EQ(report["frames"], 3);
  EXPECT_EQ(report["firstLaunch"], true);
  EXPECT_EQ(report["buildMode"], "Develop");
  EXPECT_NEAR(report["gameTime"].get<double>(), 0.06, 1e-5);
  EXPECT_THAT(report["controllers"].get<std::vector<std::string>>(),
              ::testing::ElementsAre("DurableProcessSystem", "IdsController", "PlayerController",
                                     "KeelhartLevelsController", "KeelhartMoneyController", "KeelhartGameTime",
                                     "KeelhartRateApp", "KeelhartMoneySkinController", "KeelhartProgressSkinController"));
  EXPECT_FALSE(report["buildInfo"].get<std::string>().empty());
  std::filesystem::remove_all(dir);
}

TEST(AppTest, UnknownSceneExitsTwo) {
  Keelhart::app::AppOptions o;
  o.headless = true;
  o.scene = "no-such-scene";
  EXPECT_EQ(Keelhart::app::RunKeelhart(o), 2);
}

TEST(AppTest, BadFlagIsRefused) {
  const char* argv[] = {"keelhart", "--build-mode", "nightly"};
  Keelhart::app::AppOptions o;
  auto exit = Keelhart::app::ParseOptions(3, const_cast<char**>(argv), o);
  ASSERT_TRUE(exit.has_value());
  EXPECT_NE(*exit, 0);
}

}  // namespace
