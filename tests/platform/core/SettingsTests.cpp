#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <functional>

#include "platform/core/Application.h"
#include "platform/core/Json.h"
#include "platform/core/Settings.h"
#include "tests/platform/core/CoreTestSupport.h"

using namespace platform;
using namespace core_test;

namespace settings_test {

enum class Quality { Low, Medium, High };
// The listed names are the texts accepted in a file. The underlying numbers count from 0, so High
// is also 2.
BOOST_DESCRIBE_ENUM(Quality, Low, Medium, High)

struct Window {
  int width = 1080;
  int height = 1920;
  // Being defaulted, it compares every field, so a field added later is covered by the
  // whole-object checks below.
  bool operator==(const Window&) const = default;
};
BOOST_DESCRIBE_STRUCT(Window, (), (width, height))

struct GameSettings {
  // Gives the file its name, TestGameSettings.json. It is not in the described list, so it is not
  // a setting itself.
  static constexpr const char* kSettingsName = "TestGameSettings";
  float volume = 0.8f;
  int lives = 3;
  uint8_t level = 1;
  long long bigCount = 5;
  std::string title = "Keel";
  bool vibrate = true;
  Quality quality = Quality::Medium;
  std::vector<int> thresholds{10, 20};
  Window window;
  bool operator==(const GameSettings&) const = default;
};
// Reflection sees only the fields named here; a new field must be added to be read or written.
BOOST_DESCRIBE_STRUCT(GameSettings, (), (volume, lives, level, bigCount, title, vibrate, quality, thresholds, window))

inline void PrintTo(const GameSettings& s, std::ostream* os) { *os << json::ToJson(s).dump(); }

}  // namespace settings_test

namespace {

using settings_test::GameSettings;
using Settings = SettingsScriptable<GameSettings>;

/// A temporary assets folder for the duration of a test.
class SettingsTest : public ::testing::Test {
 protected:
  // Members are initialized in the order of their declaration, and the old path is read before the
  // body replaces it.
  SettingsTest() : previousAssets_(Application::assetsPath()) {
    Application::SetAssetsPath(assets_.path());
    std::filesystem::create_directories(assets_.path() / "settings");
    // Drops a value that an earlier test may have cached from another folder.
    Settings::Reload();
  }
  ~SettingsTest() override {
    // Without this the next user of the type would get values read from the temporary folder.
    Settings::Reload();
    Application::SetAssetsPath(previousAssets_);
  }
  void Write(const std::string& text) {
    // The temporary stream is closed at the end of this statement, so the text is on disk before
    // Reload. Binary mode keeps odd bytes as they are.
    std::ofstream(Settings::path(), std::ios::binary | std::ios::trunc) << text;
    Settings::Reload();
  }

  TempDir assets_;
  std::filesystem::path previousAssets_;
};

TEST_F(SettingsTest, AMissingFileGivesTheDefaultsSilently) {
  LogCapture log;
  EXPECT_EQ(Settings::path(), assets_.path() / "settings" / "TestGameSettings.json");
  EXPECT_EQ(Settings::instance(), GameSettings{});
  EXPECT_TRUE(log.messages.empty());
}

TEST_F(SettingsTest, AFileOverridesTheFieldsItNamesOnceUntilReloaded) {
  LogCapture log;
  // Fields left out keep their defaults: lives stays 3, and width stays 1080 beside the new
  // height. A list is replaced, not extended, so {10, 20} becomes {1}. 255 is the top of uint8_t,
  // -9000000000 needs more than 32 bits, and the unknown key is passed over without a message.
  Write(R"({"volume": 0.25, "quality": "High", "window": {"height": 800}, "thresholds": [1],
            "vibrate": false, "level": 255, "bigCount": -9000000000, "somethingElse": {"x": 1}})");
  GameSettings expected;
  expected.volume = 0.25f;
  expected.quality = settings_test::Quality::High;
  expected.window.height = 800;
  expected.thresholds = {1};
  expected.vibrate = false;
  expected.level = 255;
  expected.bigCount = -9000000000LL;
  EXPECT_EQ(Settings::instance(), expected);
  EXPECT_TRUE(log.messages.empty());

  // Written without the Write helper, which would reload and hide the caching checked next.
  std::ofstream(Settings::path(), std::ios::trunc) << R"({"lives": 9})";
  EXPECT_EQ(Settings::instance().lives, 3) << "loaded once, at first use";
  Settings::Reload();
  EXPECT_EQ(Settings::instance().lives, 9);
  // The file still says 9 lives, so the defaults are returned regardless of it.
  EXPECT_EQ(Settings::UseDefaults(), GameSettings{});
}

TEST_F(SettingsTest, ABadFileIsReportedWithItsPathAndTheFaultAndGivesTheDefaults) {
  using namespace std::string_view_literals;
  struct Case {
    std::string_view text;
    const char* fault;
  };
  const Case cases[] = {
      {R"({"volume": 0.5,)", "not valid JSON (line 1, column 16)"},
      {"", "not valid JSON"},
      {"\xff\xfe\x00garbage"sv, "not valid JSON"},
      {"[1, 2]", "'<root>' should be an object"},
      {R"({"volume": 0.1, "lives": "three"})", "'lives' should be an integer"},
      {R"({"lives": 2.5})", "'lives' should be an integer"},
      {R"({"lives": 3000000000})", "'lives' should be an integer in range"},
      {R"({"level": 256})", "'level' should be an integer in range"},
      {R"({"level": -1})", "'level' should be an integer in range"},
      {R"({"bigCount": 18446744073709551615})", "'bigCount' should be an integer in range"},
      {R"({"volume": true})", "'volume' should be a number"},
      {R"({"volume": 1e300})", "'volume' should be a number in range"},
      {R"({"title": 5})", "'title' should be a text"},
      {R"({"vibrate": "yes"})", "'vibrate' should be a boolean"},
      {R"({"quality": "Ultra"})", "'quality' should be one of"},
      {R"({"quality": 7})", "'quality' should be one of"},
      {R"({"thresholds": [1, "x"]})", "'thresholds[1]' should be an integer"},
      {R"({"thresholds": {"a": 1}})", "'thresholds' should be a list"},
      {R"({"window": {"width": null}})", "'window.width' should be an integer"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    LogCapture log;
    Write(std::string(c.text));
    EXPECT_EQ(Settings::instance(), GameSettings{});
    EXPECT_EQ(log.messages.size(), 1u);
    EXPECT_NE(log.Find({Settings::path().string(), c.fault}, LogType::Error), nullptr)
        << (log.messages.empty() ? "no message" : log.messages[0].text);
  }
  // A broken file may hold a secret: the report says where the fault is, never what was read.
  for (const char* broken : {R"({"lives": 4711x})", R"({"lives": 4711)", "{\n  \"title\": \"s3cret"}) {
    SCOPED_TRACE(broken);
    LogCapture log;
    Write(broken);
    EXPECT_EQ(Settings::instance(), GameSettings{});
    ASSERT_EQ(log.messages.size(), 1u);
    EXPECT_NE(log.messages[0].text.find("not valid JSON (line "), std::string::npos) << log.messages[0].text;
    EXPECT_EQ(log.messages[0].text.find("471"), std::string::npos) << log.messages[0].text;
    EXPECT_EQ(log.messages[0].text.find("s3c"), std::string::npos) << log.messages[0].text;
  }
}

TEST_F(SettingsTest, AFolderFifoOrLoopInPlaceOfTheFileIsReportedWithoutBlocking) {
  // Opening a FIFO for reading normally waits for a writer, and none comes here, so a plain open
  // would hang the test. The link points at itself and can never be resolved.
  const std::vector<std::pair<const char*, std::function<void()>>> cases{
      {"folder", [] { std::filesystem::create_directories(Settings::path()); }},
      {"FIFO", [] { ASSERT_EQ(::mkfifo(Settings::path().c_str(), 0600), 0); }},
      {"loop of links", [] { std::filesystem::create_symlink(Settings::path(), Settings::path()); }},
  };
  for (const auto& [name, make] : cases) {
    SCOPED_TRACE(name);
    // Each case needs the path free; on the first round there is nothing to remove.
    std::filesystem::remove_all(Settings::path());
    make();
    Settings::Reload();
    // The capture starts after Reload and still gets the error, so the file is read at instance()
    // and not by Reload.
    LogCapture log;
    EXPECT_EQ(Settings::instance(), GameSettings{});
    EXPECT_NE(log.Find({Settings::path().string()}, LogType::Error), nullptr);
  }
}

struct RangedSettings {
  static constexpr const char* kSettingsName = "TestRangedSettings";
  static constexpr const char* kSettingsFolder = "Sub";
  int count = 2;
  // Runs on values that parsed well: -1 is a valid int, but the type refuses it and the default 2
  // is used.
  bool Validate(std::string& error) const {
    if (count >= 0) return true;
    error = "count is negative";
    return false;
  }
};
BOOST_DESCRIBE_STRUCT(RangedSettings, (), (count))

TEST_F(SettingsTest, ASubFolderAndValuesTheTypeRefuses) {
  using Ranged = SettingsScriptable<RangedSettings>;
  EXPECT_EQ(Ranged::path(), assets_.path() / "settings" / "Sub" / "TestRangedSettings.json");
  EXPECT_FALSE(Ranged::found());
  // The fixture creates only "settings", and the stream would not create the missing "Sub".
  std::filesystem::create_directories(Ranged::path().parent_path());
  for (const auto& [text, expected] : {std::pair{"{\"count\": 5}", 5}, std::pair{"{\"count\": -1}", 2}}) {
    std::ofstream(Ranged::path(), std::ios::trunc) << text;
    Ranged::Reload();
    LogCapture log;
    EXPECT_EQ(Ranged::instance().count, expected) << text;
    // found() tells that the file exists, even when its values are refused.
    EXPECT_TRUE(Ranged::found());
    EXPECT_EQ(log.Find({Ranged::path().string(), "count is negative"}, LogType::Error) != nullptr, expected == 2);
  }
  // The fixture reloads only GameSettings, so this type's cache has to be dropped here.
  Ranged::Reload();
}

TEST(Json, DescribedValuesRoundTrip) {
  GameSettings s;
  // 0.125 is exact in binary, so the round trip can be compared with ==.
  s.volume = 0.125f;
  s.lives = -4;
  s.level = 200;
  s.bigCount = 1LL << 50;
  s.title = "Fähre \"7\"";
  s.vibrate = false;
  s.quality = settings_test::Quality::Low;
  // back starts with {10, 20}, so an empty list must clear what is there.
  s.thresholds = {};
  s.window = {1, 2};
  nlohmann::json j = json::ToJson(s);
  EXPECT_EQ(j["quality"], "Low");
  EXPECT_EQ(j["window"]["height"], 2);
  GameSettings back;
  std::string error;
  // Goes through text, so the quotes and the non-ASCII letter in the title are escaped and parsed
  // again.
  ASSERT_TRUE(json::FromJson(nlohmann::json::parse(j.dump()), back, error)) << error;
  EXPECT_EQ(back, s);

  // Values built in code hold signed numbers, which read the same.
  ASSERT_TRUE(json::FromJson(nlohmann::json{{"level", 7}, {"quality", 2}, {"lives", -1}}, back, error)) << error;
  EXPECT_EQ(back.level, 7);
  EXPECT_EQ(back.quality, settings_test::Quality::High);
  EXPECT_EQ(back.lives, -1);
}

}  // namespace
