#include <gtest/gtest.h>

#include <filesystem>
#include <glm/glm.hpp>
#include <fstream>
#include <map>
#include <optional>
#include <unistd.h>

#include "app/KeelhartApp.h"

namespace {

// The process id keeps test processes running side by side apart, the name keeps runs within one
// process apart. Process ids get reused, so whatever is left under the same name is removed first:
// an old save would change the run.
std::filesystem::path TempDir(const std::string& name) {
  auto d = std::filesystem::temp_directory_path() / ("kh-autoplay-" + std::to_string(::getpid()) + "-" + name);
  std::filesystem::remove_all(d);
  std::filesystem::create_directories(d);
  return d;
}

nlohmann::json RunBot(const std::filesystem::path& dir, long long frames, bool lose = false, int levels = 1, double dt = 0.02,
                      std::optional<uint64_t> jitter = {}, glm::ivec2 screen = {540, 960}) {
  Keelhart::app::AppOptions o;
  o.width = screen.x;
  o.height = screen.y;
  o.headless = true;
  o.autoplay = true;
  o.autoplayLose = lose;
  o.levels = levels;
  o.frames = frames;
  o.dt = dt;
  o.dtJitter = jitter;
  o.seed = 7;
  o.dataDir = (dir / "data").string();
  o.report = (dir / "report.json").string();
  EXPECT_EQ(Keelhart::app::RunKeelhart(o), 0);
  std::ifstream in(o.report);
  return nlohmann::json::parse(in);
}

constexpr long long kFrameLimit = 12000;  // 240 game seconds

TEST(AutoplayTest, BotWinsLevelOneHeadlessAndQuits) {
  auto dir = TempDir("win");
  const nlohmann::json r = RunBot(dir, kFrameLimit);
  // This has to be an ASSERT: the next line takes entry 0, which must not happen on an empty
  // array.
  ASSERT_EQ(r["autoplay"].size(), 1u) << r["autoplay"].dump();
  const nlohmann::json& level = r["autoplay"][0];
  EXPECT_EQ(level["index"], 0);
  EXPECT_EQ(level["sourceLocation"], 0);
  EXPECT_EQ(level["result"], "win");
  EXPECT_GT(level["hpLeft"].get<int>(), 0);
  // The ship starts with 5 hit points and a hit costs one, so 3 points left must go with exactly 2
  // counted hits.
  EXPECT_EQ(level["hits"].get<int>(), 5 - level["hpLeft"].get<int>());
  EXPECT_GT(level["gameSeconds"].get<double>(), 10.0);
  // It quit by itself, through the normal quit path, well before the frame limit.
  EXPECT_LT(r["frames"].get<long long>(), kFrameLimit);
  std::filesystem::remove_all(dir);
}

// The bot steers by time, not by frames: a phone's frame delta, steady or varying from frame to
// frame as a real display's does, must not decide whether it wins a level in the end.
TEST(AutoplayTest, BotWinsEveryAuthoredLevelWithHitPointsToSpareAtSeveralFrameDeltas) {
  struct Delta {
    double dt;
    std::optional<uint64_t> jitter;
  };
  for (const Delta& d : {Delta{0.0176, {}}, Delta{0.02, {}}, Delta{1.0 / 60, 1}}) {
    const std::string name = std::to_string(d.dt) + (d.jitter ? "-jitter" : "");
    SCOPED_TRACE("dt " + name);
    auto dir = TempDir("all-" + name);
    // Every level once (the bot gives a level up after 300 game seconds), menus included.
    const nlohmann::json r = RunBot(dir, static_cast<long long>(4000.0 / d.dt), false, 0, d.dt, d.jitter);
    ASSERT_GE(r["autoplay"].size(), 10u);
    if (!d.jitter) {
      EXPECT_EQ(r["autoplay"].size(), r["level"]["locationsCount"].get<size_t>());
    }
    // On a steady clock the bot wins every level at its first attempt. On a person's jittered
    // clock it plays less surely (over ten jitter seeds a run lost 0 to 3 attempts, each level
    // won on a retry): there every level must still end won, with few attempts lost on the way.
    std::map<int, const nlohmann::json*> last;
    int lost = 0;
    for (const nlohmann::json& level : r["autoplay"]) {
      last[level["index"].get<int>()] = &level;
      if (level["result"] != "win") ++lost;
      if (!d.jitter) {
        EXPECT_EQ(level["result"], "win") << level.dump();
      }
    }
    EXPECT_EQ(last.size(), r["level"]["locationsCount"].get<size_t>());
    for (const auto& [index, level] : last) {
      EXPECT_EQ((*level)["result"], "win") << level->dump();
      EXPECT_GT((*level)["hpLeft"].get<int>(), 0) << level->dump();
    }
    EXPECT_LE(lost, 2);
    std::filesystem::remove_all(dir);
  }
}

// A river closed by a row of rocks: the ship is stuck for good in front of it. The bot starts the
// level again after a minute without getting nearer the berth, as a person would, and moves on
// after its last attempt, rather than sitting out each attempt's five minutes.
TEST(AutoplayTest, AShipStuckForGoodIsStartedAgainAndTheLevelLeftAfterItsLastAttempt) {
  auto dir = TempDir("stuck");
  std::filesystem::create_directories(dir / "levels");
  // The rock centres are 3.5 apart at size 4, so neighbours overlap and leave no gap between them.
  // Damage 0 keeps the rocks from sinking the ship, which would end the attempt for another
  // reason. The stream is a temporary, so the file is flushed and closed before the game reads it.
  std::ofstream(dir / "levels" / "01-closed.json") << R"({
    "river": {"width": 20, "points": [{"x": 0, "z": 0}, {"x": 0, "z": 80}, {"x": 0, "z": 160}]},
    "obstacles": [{"kind": "rock", "distance": 60, "offset": -7, "size": 4, "damage": 0},
                  {"kind": "rock", "distance": 60, "offset": -3.5, "size": 4, "damage": 0},
                  {"kind": "rock", "distance": 60, "offset": 0, "size": 4, "damage": 0},
                  {"kind": "rock", "distance": 60, "offset": 3.5, "size": 4, "damage": 0},
                  {"kind": "rock", "distance": 60, "offset": 7, "size": 4, "damage": 0}],
    "finish": {"distance": 140, "parking": {"distance": 142}}
  })";
  // The variable belongs to the whole process. It must be set before the run and removed after it,
  // or later tests would play the closed river as well.
  setenv("KEELHART_LEVELS_DIR", (dir / "levels").c_str(), 1);
  const long long limit = static_cast<long long>(900 / 0.02);
  const nlohmann::json r = RunBot(dir, limit);
  unsetenv("KEELHART_LEVELS_DIR");
  // Three attempts at under 200 seconds each take less than 600 of the 900 seconds allowed, so the
  // run must end by the bot's decision and not at the limit.
  ASSERT_EQ(r["autoplay"].size(), 3u) << r["autoplay"].dump();
  for (const nlohmann::json& attempt : r["autoplay"]) {
    EXPECT_EQ(attempt["index"], 0) << attempt.dump();
    EXPECT_EQ(attempt["result"], "lose") << attempt.dump();
    EXPECT_GT(attempt["gameSeconds"].get<double>(), 60.0) << attempt.dump();
    EXPECT_LT(attempt["gameSeconds"].get<double>(), 200.0) << attempt.dump();
  }
  EXPECT_LT(r["frames"].get<long long>(), limit);
  std::filesystem::remove_all(dir);
}

// Each run starts from an empty directory. Sharing one would let the second run load the first
// one's save and begin from another state.
TEST(AutoplayTest, SameDeltaAndSeedGiveTheSameStateHash) {
  auto a = TempDir("hash-a"), b = TempDir("hash-b");
  const nlohmann::json ra = RunBot(a, kFrameLimit), rb = RunBot(b, kFrameLimit);
  EXPECT_EQ(ra["frames"], rb["frames"]);
  EXPECT_EQ(ra["autoplay"], rb["autoplay"]);
  EXPECT_EQ(ra["stateHash"], rb["stateHash"]);
  std::filesystem::remove_all(a);
  std::filesystem::remove_all(b);
}

// The finger strokes in the joystick's own units: a phone's resolution must not change how the
// tug is steered, down to the last bit, whether the bot wins or rams the rocks.
TEST(AutoplayTest, TheScreensSizeDoesNotChangeTheRun) {
  for (const bool lose : {false, true}) {
    SCOPED_TRACE(lose ? "losing" : "winning");
    auto a = TempDir("size-a"), b = TempDir("size-b");
    const nlohmann::json small = RunBot(a, kFrameLimit, lose, 1, 0.02, {}, {540, 960});
    const nlohmann::json large = RunBot(b, kFrameLimit, lose, 1, 0.02, {}, {1080, 1920});
    EXPECT_EQ(small["autoplay"], large["autoplay"]);
    EXPECT_EQ(small["stateHash"], large["stateHash"]);
    std::filesystem::remove_all(a);
    std::filesystem::remove_all(b);
  }
}

// Every level as the bot plays it, in portrait and in landscape: the camera keeps both boats in
// view (5 % in from every edge) and, upright, the ship low enough to show the river ahead; the
// view never turns. The figures come from the camera's projection, so they need no drawing.
TEST(AutoplayTest, TheCameraFramesBothBoatsOnEveryLevelInPortraitAndLandscape) {
  for (const glm::ivec2 screen : {glm::ivec2{540, 960}, glm::ivec2{1280, 720}}) {
    const bool portrait = screen.y > screen.x;
    SCOPED_TRACE(portrait ? "portrait" : "landscape");
    auto dir = TempDir("camera");
    const nlohmann::json r = RunBot(dir, static_cast<long long>(4000.0 / 0.02), false, 0, 0.02, {}, screen);
    const nlohmann::json& camera = r["camera"];
    ASSERT_EQ(camera["levels"].size(), r["level"]["locationsCount"].get<size_t>()) << camera.dump();
    double seconds = 0;
    for (const nlohmann::json& level : r["autoplay"]) seconds += level["gameSeconds"].get<double>();
    EXPECT_NEAR(camera["playingFrames"].get<double>(), seconds / 0.02, 2.0 * r["autoplay"].size());
    for (const nlohmann::json& level : camera["levels"]) {
      EXPECT_GE(level["bothBoatsVisible"].get<double>(), 0.99) << level.dump();
      if (portrait) {
        EXPECT_GE(level["shipInLowerTwoThirds"].get<double>(), 0.95) << level.dump();
      }
      EXPECT_EQ(level["maxTurnDegPerSec"].get<double>(), 0.0) << level.dump();
    }
    std::filesystem::remove_all(dir);
  }
}

TEST(AutoplayTest, RammingTheRocksSinksTheShipAndCountsEveryHit) {
  auto dir = TempDir("lose");
  const nlohmann::json r = RunBot(dir, kFrameLimit, true);
  ASSERT_EQ(r["autoplay"].size(), 1u) << r["autoplay"].dump();
  EXPECT_EQ(r["autoplay"][0]["result"], "lose");
  // These are bounds, not exact values, so the test also holds if the last blow takes the hit
  // points below zero or more hits are counted.
  EXPECT_LE(r["autoplay"][0]["hpLeft"].get<int>(), 0);
  EXPECT_GE(r["autoplay"][0]["hits"].get<int>(), 5);
  std::filesystem::remove_all(dir);
}

TEST(AutoplayTest, JitteredDeltasNeedAFixedOneToVaryAround) {
  Keelhart::app::AppOptions o;
  const char* alone[] = {"keelhart", "--headless", "--dt-jitter", "3"};
  // An empty result means the game may start; a value is the exit code to stop with. The count
  // passed in must match the array's length.
  const auto exit = Keelhart::app::ParseOptions(4, const_cast<char**>(alone), o);
  ASSERT_TRUE(exit.has_value());
  EXPECT_NE(*exit, 0);
  const char* with[] = {"keelhart", "--headless", "--dt", "0.02", "--dt-jitter", "3"};
  EXPECT_FALSE(Keelhart::app::ParseOptions(6, const_cast<char**>(with), o).has_value());
  EXPECT_EQ(o.dtJitter, 3u);
}

TEST(AutoplayTest, LevelsAndLoseNeedAutoplay) {
  for (const char* flag : {"--levels", "--autoplay-lose"}) {
    Keelhart::app::AppOptions o;
    std::vector<const char*> argv = {"keelhart", "--headless", flag};
    // The flag gets its value here, so the refusal can only come from the absent --autoplay and
    // not from a missing argument.
    if (std::string(flag) == "--levels") argv.push_back("2");
    auto exit = Keelhart::app::ParseOptions(static_cast<int>(argv.size()), const_cast<char**>(argv.data()), o);
    ASSERT_TRUE(exit.has_value()) << flag;
    EXPECT_NE(*exit, 0) << flag;
  }
  Keelhart::app::AppOptions o;
  const char* argv[] = {"keelhart", "--headless", "--autoplay", "--levels", "3"};
  EXPECT_FALSE(Keelhart::app::ParseOptions(5, const_cast<char**>(argv), o).has_value());
  EXPECT_TRUE(o.autoplay);
  EXPECT_EQ(o.levels, 3);
}

}  // namespace
