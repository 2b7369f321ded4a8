/*
 * Runs the whole application inside the test process, or in a forked child, and judges it by its
 * exit code, its JSON report, its log and the files it leaves behind. RunKeelhart takes an
 * AppOptions filled in by hand, while the flag tests call ParseOptions alone and start no game.
 * Environment variables, the assets path, loaded settings and mapped libraries belong to the
 * process, so tests that change them put them back, and the signal test works in a child.
 */
#include <gmock/gmock.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include <filesystem>
#include <fstream>
#include <optional>
#include <vector>

#include "app/KeelhartApp.h"
#include "CorvaneTools/settings/BuildMode.h"
#include "CorvaneTools/settings/FrameRate.h"
#include "platform/core/Application.h"
#include "platform/core/Log.h"
#include "tests/support/LoadedLibraries.h"

namespace {

// The process id in the name keeps test processes running at the same time apart, for example
// kh-app-1234-report for process 1234. Leftovers under the same name are removed first, so the
// folder starts empty; the caller deletes it when done.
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
  // The data folder is named but not created, which makes this a first launch.
  o.dataDir = (dir / "data").string();
  o.report = (dir / "report.json").string();
  ASSERT_EQ(Keelhart::app::RunKeelhart(o), 0);
  std::ifstream in(o.report);
  auto report = nlohmann::json::parse(in);
  EXPECT_EQ(report["frames"], 3);
  EXPECT_EQ(report["firstLaunch"], true);
  EXPECT_EQ(report["buildMode"], "Develop");
  // Three frames of 0.02 s. The tolerance absorbs rounding in the sum.
  EXPECT_NEAR(report["gameTime"].get<double>(), 0.06, 1e-5);
  // ElementsAre compares the order too, so adding, removing or moving a controller means changing
  // this list.
  EXPECT_THAT(report["controllers"].get<std::vector<std::string>>(),
              ::testing::ElementsAre("DurableProcessSystem", "IdsController", "PlayerController",
                                     "KeelhartLevelsController", "KeelhartMoneyController", "KeelhartGameTime",
                                     "KeelhartRateApp", "KeelhartMoneySkinController", "KeelhartProgressSkinController"));
  EXPECT_FALSE(report["buildInfo"].get<std::string>().empty());
  std::filesystem::remove_all(dir);
}

TEST(AppTest, APlayedLevelWithoutCollectorMailOrNotificationServiceNeverLoadsTheirLibraries) {
  const char* libraries[] = {"libcurl.so", "libnotify.so", "libgio-2.0.so"};
  // A library stays visible in the process once something has loaded it, so after such a test the
  // check below could prove nothing. The test is then skipped, not failed.
  for (const char* lib : libraries)
    if (test_support::IsMapped(lib)) GTEST_SKIP() << lib << " was loaded by an earlier test in this process";
  // No session bus to ask for a notification service.
  std::vector<std::pair<std::string, std::optional<std::string>>> saved;
  for (const char* name : {"DBUS_SESSION_BUS_ADDRESS", "XDG_RUNTIME_DIR"}) {
    const char* value = std::getenv(name);
    // The value is copied into a string before the variable is removed, because the pointer from
    // getenv need not stay valid after that. An empty optional records that the variable was not
    // set.
    saved.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
    ::unsetenv(name);
  }
  auto dir = TempDir("nolibs");
  Keelhart::app::AppOptions o;
  o.headless = true;
  o.autoplay = true;
  o.levels = 1;
  // A ceiling of 240 s of game time, so that a level that does not end cannot keep the test
  // running.
  o.frames = 12000;
  o.dt = 0.02;
  o.dataDir = (dir / "data").string();
  o.report = (dir / "report.json").string();
  // The code is stored and the environment restored before the first ASSERT, which would leave the
  // function on failure. Variables that were not set before stay unset.
  const int exitCode = Keelhart::app::RunKeelhart(o);
  for (const auto& [name, value] : saved)
    if (value) ::setenv(name.c_str(), value->c_str(), 1);
  ASSERT_EQ(exitCode, 0);
  std::ifstream in(o.report);
  const auto report = nlohmann::json::parse(in);
  ASSERT_EQ(report["autoplay"].size(), 1u) << "a level was played to its end window";
  EXPECT_GT(report["analytics"]["queued"].get<int>(), 0) << "its events were kept for later";
  for (const char* lib : libraries) EXPECT_FALSE(test_support::IsMapped(lib)) << lib;
  std::filesystem::remove_all(dir);
}

TEST(AppTest, ASignalBeforeTheGameStartsEndsItThroughTheQuitPath) {
  auto dir = TempDir("signal");
  // The child takes the signal, so the test runner is unaffected. It leaves through _exit, which
  // skips the runner's own exit handlers, and tells its failures apart by code: 1 for a failed
  // run, 2 for a wrong frame count.
  const pid_t pid = ::fork();
  if (pid == 0) {
    // What main does first; the signal then comes before the game has started.
    Keelhart::app::InstallQuitSignals();
    ::raise(SIGTERM);
    Keelhart::app::AppOptions o;
    o.headless = true;
    // The limit is far above the single frame the report must show, so a quit request that was
    // missed would end in a different count.
    o.frames = 100;
    o.dataDir = (dir / "data").string();
    o.report = (dir / "report.json").string();
    if (Keelhart::app::RunKeelhart(o) != 0) ::_exit(1);
    std::ifstream in(o.report);
    ::_exit(nlohmann::json::parse(in)["frames"] == 1 ? 0 : 2);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  // Had SIGTERM killed the child outright, it would not have exited normally, and the message
  // names the signal.
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_TRUE(std::filesystem::exists(dir / "data" / "SaveWorld.dat"));  // the quit path saved
  std::filesystem::remove_all(dir);
}

TEST(AppTest, BrokenPrefsAndSettingsAreReportedAndReplacedByDefaults) {
  auto dir = TempDir("broken");
  std::filesystem::create_directories(dir / "data");
  // Three kinds of damage: a store that is not a database, JSON cut off in the middle, and JSON
  // that parses but holds a word as its value.
  std::ofstream(dir / "data" / "prefs.sqlite") << "this is not a database, it is a shipwreck";
  std::filesystem::create_directories(dir / "assets" / "settings" / "BuildMode");
  std::ofstream(dir / "assets" / "settings" / "BuildMode" / "BuildModeSettings.json") << "{\"_mode\": ";
  std::ofstream(dir / "assets" / "settings" / "FrameRateSettings.json") << "{\"defaultFPSIOS\": \"sixty\"}";
  // A copy, since the path is changed on the next line and has to be put back afterwards.
  const auto previousAssets = platform::Application::assetsPath();
  platform::Application::SetAssetsPath(dir / "assets");
  CorvaneTools::services::BuildModeSettings::Reload();
  CorvaneTools::services::FrameRateSettings::Reload();

  std::vector<std::string> errors;
  // Subscribed after the two Reload calls, so the errors about the settings files have to be
  // logged during the run itself. The handler refers to the local errors list and must be removed
  // before the test ends.
  auto token = platform::Log::messageReceived().Subscribe([&](const std::string& m, const std::string&, platform::LogType t) {
    if (t == platform::LogType::Error) errors.push_back(m);
  });
  Keelhart::app::AppOptions o;
  o.headless = true;
  o.frames = 2;
  o.dataDir = (dir / "data").string();
  // EXPECT and not ASSERT, so that a failed run still reaches the lines that restore the handler,
  // the assets path and the settings.
  EXPECT_EQ(Keelhart::app::RunKeelhart(o), 0);
  platform::Log::messageReceived().Unsubscribe(token);
  platform::Application::SetAssetsPath(previousAssets);
  CorvaneTools::services::BuildModeSettings::Reload();
  CorvaneTools::services::FrameRateSettings::Reload();

  auto mentions = [&](const std::string& what) {
    return std::any_of(errors.begin(), errors.end(), [&](const std::string& e) { return e.find(what) != std::string::npos; });
  };
  EXPECT_TRUE(mentions((dir / "data" / "prefs.sqlite").string()));
  EXPECT_TRUE(mentions("BuildModeSettings.json"));
  EXPECT_TRUE(mentions("FrameRateSettings.json"));
  // The unreadable store was kept beside the new one, with its bytes.
  int kept = 0;
  // rfind with position 0 matches only at the start of the name, so this counts the files that
  // begin with the given prefix.
  for (auto& f : std::filesystem::directory_iterator(dir / "data"))
    if (f.path().filename().string().rfind("prefs.sqlite.corrupt-", 0) == 0) ++kept;
  EXPECT_EQ(kept, 1);
  std::filesystem::remove_all(dir);
}

TEST(AppTest, ScreenshotFlagWritesAPngOfTheWindowSize) {
  auto dir = TempDir("shot");
  Keelhart::app::AppOptions o;
  o.scene = "render-test";
  o.frames = 3;
  o.dt = 0.02;
  o.width = 270;
  o.height = 480;
  o.dataDir = (dir / "data").string();
  o.screenshot = (dir / "shot.png").string();
  ASSERT_EQ(Keelhart::app::RunKeelhart(o), 0);
  std::ifstream in(o.screenshot, std::ios::binary);
  std::vector<unsigned char> png((std::istreambuf_iterator<char>(in)), {});
  // A PNG starts with an 8-byte signature, whose bytes 1 to 3 spell PNG, followed by the IHDR
  // chunk's 4-byte length and 4-byte type. The width is thus at offset 16 and the height at 20,
  // and reading both needs 24 bytes.
  ASSERT_GT(png.size(), 24u);
  EXPECT_EQ(std::string(png.begin() + 1, png.begin() + 4), "PNG");
  // PNG stores numbers with the high byte first: 270 is the bytes 0, 0, 1, 14, since 256 + 14 =
  // 270.
  auto be32 = [&](size_t at) { return (png[at] << 24) | (png[at + 1] << 16) | (png[at + 2] << 8) | png[at + 3]; };
  EXPECT_EQ(be32(16), 270);  // IHDR width and height
  EXPECT_EQ(be32(20), 480);
  std::filesystem::remove_all(dir);
}

TEST(AppTest, UnknownSceneExitsTwo) {
  Keelhart::app::AppOptions o;
  o.headless = true;
  o.scene = "no-such-scene";
  // An unknown scene has its own exit code, so the test asks for 2 and not just for a failure.
  EXPECT_EQ(Keelhart::app::RunKeelhart(o), 2);
}

TEST(AppTest, BadFlagIsRefused) {
  const char* argv[] = {"keelhart", "--build-mode", "nightly"};
  Keelhart::app::AppOptions o;
  auto exit = Keelhart::app::ParseOptions(3, const_cast<char**>(argv), o);
  // ParseOptions returns an exit code when the program should stop, and an empty optional when it
  // should go on.
  ASSERT_TRUE(exit.has_value());
  EXPECT_NE(*exit, 0);
}

TEST(AppTest, FrameDeltaMustBeAPositiveFiniteNumber) {
  struct Case {
    const char* dt;
    bool accepted;
  };
  // The refused values cover numbers that are not finite, 1e999, which is too large for a double,
  // zero, negatives and plain text.
  for (const Case& c : {Case{"0.02", true}, Case{"1e-3", true}, Case{"nan", false}, Case{"NaN", false},
                        Case{"inf", false}, Case{"-inf", false}, Case{"1e999", false}, Case{"0", false},
                        Case{"-0.5", false}, Case{"fast", false}}) {
    SCOPED_TRACE(c.dt);
    const char* argv[] = {"keelhart", "--headless", "--dt", c.dt};
    Keelhart::app::AppOptions o;
    // Both streams are captured, so the test does not depend on which of them carries the message.
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    auto exit = Keelhart::app::ParseOptions(4, const_cast<char**>(argv), o);
    const std::string err = testing::internal::GetCapturedStderr() + testing::internal::GetCapturedStdout();
    EXPECT_EQ(exit.has_value(), !c.accepted);
    if (c.accepted) {
      ASSERT_TRUE(o.dt.has_value());
      EXPECT_DOUBLE_EQ(*o.dt, std::stod(c.dt));
    } else {
      // value_or turns a missing code into 0, so a value wrongly accepted fails this check and
      // does not throw.
      EXPECT_NE(exit.value_or(0), 0);
      EXPECT_THAT(err, testing::HasSubstr("--dt"));
      EXPECT_THAT(err, testing::HasSubstr("positive finite number of seconds"));
    }
  }
}

TEST(AppTest, CountsBelowTheirLeastSayTheLeastAndNotTheTypesRange) {
  struct Case {
    std::vector<const char*> args;
    const char* says;  // empty: accepted
  };
  // The number with twenty nines exceeds the largest 64-bit value, about 1.8e19, so it has to be
  // refused as too large and not wrap round.
  const Case cases[] = {
      {{"--frames", "-1"}, "--frames: must be 0 or more, got -1"},
      {{"--frames", "0"}, ""},
      {{"--frames", "12x"}, "--frames: must be a whole number, got '12x'"},
      {{"--frames", "99999999999999999999"}, "--frames: is too large"},
      {{"--autoplay", "--levels", "0"}, "--levels: must be 1 or more, got 0"},
      {{"--autoplay", "--levels", "3"}, ""},
      {{"--screenshot", "a.png", "--screenshot-every", "-2"}, "--screenshot-every: must be 1 or more, got -2"},
  };
  for (const Case& c : cases) {
    std::vector<const char*> argv = {"keelhart"};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    // Labels a failure with the last two arguments, such as "--levels 0". This needs at least two
    // arguments in every case.
    SCOPED_TRACE(c.args[c.args.size() - 2] + std::string(" ") + c.args.back());
    Keelhart::app::AppOptions o;
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    auto exit = Keelhart::app::ParseOptions(static_cast<int>(argv.size()), const_cast<char**>(argv.data()), o);
    const std::string err = testing::internal::GetCapturedStderr() + testing::internal::GetCapturedStdout();
    EXPECT_EQ(exit.has_value(), *c.says != '\0') << err;
    if (!*c.says) continue;
    EXPECT_NE(exit.value_or(0), 0);
    EXPECT_THAT(err, testing::HasSubstr(c.says));
    EXPECT_LT(err.size(), 200u) << "no 300-digit bound";
  }
}

TEST(AppTest, ZeroFramesMeansNoLimitAndHelpSaysSo) {
  const char* argv[] = {"keelhart", "--frames", "0"};
  Keelhart::app::AppOptions o;
  // Starts from 7 so that the 0 checked below can only have come from the flag.
  o.frames = 7;
  EXPECT_FALSE(Keelhart::app::ParseOptions(3, const_cast<char**>(argv), o).has_value());
  EXPECT_EQ(o.frames, 0);

  const char* help[] = {"keelhart", "--help"};
  testing::internal::CaptureStdout();
  auto exit = Keelhart::app::ParseOptions(2, const_cast<char**>(help), o);
  const std::string out = testing::internal::GetCapturedStdout();
  // Help also stops the program, but with success: the optional must hold 0, and an empty one
  // would not compare equal.
  EXPECT_EQ(exit, 0);
  EXPECT_THAT(out, testing::HasSubstr("0: no limit"));
}

}  // namespace
