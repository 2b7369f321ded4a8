/*
 * Checks settings and build facts that come from JSON assets, a configure-time stamp or stored
 * preferences. The asset tests write small files into a folder of their own, reload the class
 * concerned and then read the value, because loaded values are kept between reads. The build line
 * joins several of these sources, so its tests prepare the data version as well as the build info.
 * The remaining tests cover haptics, preference values and the frame rate.
 */
#include <gmock/gmock.h>

#include <fstream>

#include "CorvaneTools/ECSGame/Save/DataVersion.h"
#include "CorvaneTools/services/BuildInfo.h"
#include "CorvaneTools/settings/BuildMode.h"
#include "CorvaneTools/settings/FrameRate.h"
#include "CorvaneTools/settings/Haptic.h"
#include "CorvaneTools/settings/InPrefs.h"
#include "tests/CorvaneTools/ECSGame/RootFixture.h"
#include "platform/core/BuildStamp.h"
#include "platform/core/Log.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestPaths.h"

namespace testing_root {
namespace {

using namespace CorvaneTools::services;

/// An empty assets folder of the test's own, so that shipped settings do not leak in.
class ServicesTest : public RootFixture {
 protected:
  // The assets path changes before the reloads, so the next read of each class looks in the new
  // folder. The old path is saved first for TearDown.
  void SetUp() override {
    RootFixture::SetUp();
    assets = dataDir / "assets";
    std::filesystem::create_directories(assets / "settings");
    previousAssets = platform::Application::assetsPath();
    platform::Application::SetAssetsPath(assets);
    BuildModeSettings::Reload();
    CorvaneTools::ECSGame::DataVersion::Reload();
    BuildInfo::Reload();
    BuildInfoManager::Reset();
  }
  // Restores the path before reloading, so values read from this test's folder are not carried
  // into the next test.
  void TearDown() override {
    platform::Application::SetAssetsPath(previousAssets);
    BuildModeSettings::Reload();
    CorvaneTools::ECSGame::DataVersion::Reload();
    BuildInfo::Reload();
    BuildInfoManager::Reset();
    RootFixture::TearDown();
  }
  // The temporary stream closes at the end of the statement, so the text is on disk before a
  // following Reload. It creates no folders: the target folder must exist, or nothing is written.
  void Write(const std::filesystem::path& p, const std::string& text) { std::ofstream(p) << text; }

  std::filesystem::path assets, previousAssets;
};

TEST_F(ServicesTest, BuildModeAssetIsReadFromItsSubFolder) {
  EXPECT_EQ(BuildMode::type(), BuildModeType::Develop);
  EXPECT_TRUE(BuildMode::develop());
  EXPECT_EQ(BuildModeSettings::path(), assets / "settings/BuildMode/BuildModeSettings.json");
  std::filesystem::create_directories(assets / "settings/BuildMode");
  Write(assets / "settings/BuildMode/BuildModeSettings.json", R"({"_mode": "Release", "AndroidEnabled": false})");
  BuildModeSettings::Reload();
  EXPECT_TRUE(BuildMode::release());
  EXPECT_FALSE(BuildMode::PlatformEnabled(TargetPlatform::Android));
  // The asset does not mention iOS, so that platform keeps its default of enabled.
  EXPECT_TRUE(BuildMode::PlatformEnabled(TargetPlatform::IOS));

  // An asset left in the settings folder itself still makes a release build, with a warning.
  std::filesystem::remove(assets / "settings/BuildMode/BuildModeSettings.json");
  Write(assets / "settings/BuildModeSettings.json", R"({"_mode": "Release"})");
  BuildModeSettings::Reload();
  // The capture begins after Reload but before the first read, since the asset is loaded, and the
  // warning logged, on that read.
  test_support::LogCapture log;
  EXPECT_TRUE(BuildMode::release());
  EXPECT_TRUE(log.Has({"belongs at", BuildModeSettings::path().string()}));
}

TEST_F(ServicesTest, DataVersionIsZeroWithoutTheAssetAndRefusesANegativeOne) {
  using CorvaneTools::ECSGame::DataVersion;
  EXPECT_EQ(DataVersion::instance().versionInd(), 0);
  struct Case {
    const char* text;
    int expected;
    bool refused;
  };
  // A refused version becomes 1, not the 0 of a missing asset: -1 and -7 both read as 1, while 3
  // is taken as it stands.
  for (const Case& c : {Case{R"({"_versionInd": 3})", 3, false}, Case{R"({"_versionInd": -1})", 1, true},
                        Case{R"({"_versionInd": -7})", 1, true}}) {
    Write(assets / "settings/DataVersion.json", c.text);
    DataVersion::Reload();
    test_support::LogCapture log;
    EXPECT_EQ(DataVersion::instance().versionInd(), c.expected) << c.text;
    // Comparing with the flag also proves that the accepted version logs no such message.
    EXPECT_EQ(log.Has({DataVersion::path().string(), "negative"}), c.refused) << c.text;
  }
  // The shipped asset keeps the saves at version 1.
  platform::Application::SetAssetsPath(test_support::AssetsDir());
  DataVersion::Reload();
  EXPECT_EQ(DataVersion::instance().versionInd(), 1);
}

TEST_F(ServicesTest, BuildInfoLineWithoutManifest) {
  Write(assets / "settings/DataVersion.json", R"({"_versionInd": 1})");
  Write(assets / "settings/BuildInfo.json",
        R"({"buildVersion": "12", "commitHash": "0123456789abcdef", "builtFrom": "local", "dateString": "05.03.26"})");
  BuildInfo::Reload();
  // In order: version with the asset's build number, data version 1, build mode, NFR because
  // readyToRelease is not set, player, the first ten characters of the hash, builtFrom and the
  // date.
  EXPECT_EQ(BuildInfoManager::buildInfo(), "0.1.0(12)-1-Develop-NFR-LinuxPlayer-0123456789-local-05.03.26");
  EXPECT_FALSE(BuildInfo::instance().isCloud);
  EXPECT_EQ(BuildInfo::instance().cloudBuildNumber, "-1");
  EXPECT_FALSE(BuildInfoManager::cloudManifest().has_value());
}

// An asset that leaves the build's facts open (the repository ships none) gets them from the
// configure-time stamp, so that the line names the build.
TEST_F(ServicesTest, ALocalBuildLineNamesTheStampedBuild) {
  Write(assets / "settings/DataVersion.json", R"({"_versionInd": 1})");
  BuildInfo::Reload();
  const std::string line = BuildInfoManager::buildInfo();
  const std::string commit = platform::BuildStamp::commit;
  // With no builtFrom given the line says "Local" with a capital, unlike the lower-case value that
  // the previous test writes in its asset.
  EXPECT_EQ(line, std::string(platform::BuildStamp::version) + "(" + platform::BuildStamp::buildNumber +
                      ")-1-Develop-NFR-LinuxPlayer-" + BuildInfo::instance().commitHashShort() + "-Local-" +
                      platform::BuildStamp::date);
  EXPECT_THAT(platform::BuildStamp::date, ::testing::MatchesRegex("[0-9][0-9]\\.[0-9][0-9]\\.[0-9][0-9]"));
  EXPECT_EQ(platform::Application::version(), platform::BuildStamp::version);
  if (!commit.empty()) {  // built from a git checkout
    EXPECT_THAT(commit, ::testing::MatchesRegex("[0-9a-f]{40}(\\+dirty)?"));
    EXPECT_THAT(line, ::testing::HasSubstr("-" + commit.substr(0, 10)));
    EXPECT_THAT(line, ::testing::Not(::testing::HasSubstr("()")));
  }
}

TEST(BuildInfoHash, TheShortHashKeepsTheDirtyMark) {
  struct Case {
    const char* hash;
    const char* shortHash;
  };
  // The cut at ten characters counts the hash alone and the mark is put back whole, so
  // "0123456789abcdef+dirty" gives "0123456789+dirty". The eight characters of "feedbeef" stay as
  // they are.
  for (const Case& c : {Case{"0123456789abcdef", "0123456789"}, Case{"0123456789abcdef+dirty", "0123456789+dirty"},
                        Case{"feedbeef", "feedbeef"}, Case{"feedbeef+dirty", "feedbeef+dirty"}, Case{"", ""}}) {
    BuildInfo info;
    info.commitHash = c.hash;
    EXPECT_EQ(info.commitHashShort(), c.shortHash) << c.hash;
  }
}

TEST_F(ServicesTest, CloudBuildTakesTheBuildNumberForVersionZero) {
  Write(assets / "settings/DataVersion.json", R"({"_versionInd": 1})");
  // A buildVersion of "0" gives way to the manifest's buildNumber, so 42 appears both in the
  // brackets and after "Cloud#".
  Write(assets / "settings/BuildInfo.json", R"({"buildVersion": "0", "readyToRelease": true, "dateString": "01.02.27"})");
  // The manifest lies in the assets folder itself, not under settings; its commit and branch fill
  // the facts that the asset leaves out.
  Write(assets / "build_manifest.json",
        R"({"scmCommitId": "feedbeef", "scmBranch": "main", "buildNumber": 42, "cloudBuildTargetName": "android"})");
  BuildInfo::Reload();
  EXPECT_EQ(BuildInfoManager::buildInfo(), "0.1.0(42)-1-Develop-RTR-LinuxPlayer-feedbeef-Cloud#42-01.02.27");
  EXPECT_EQ(BuildInfo::instance().branch, "main");
  EXPECT_EQ(BuildInfo::instance().cloudBuildTargetName, "android");
}

TEST_F(ServicesTest, ReleaseNotReadyLogsItsErrors) {
  std::filesystem::create_directories(assets / "settings/BuildMode");
  Write(assets / "settings/BuildMode/BuildModeSettings.json", R"({"_mode": "Release", "releaseErrors": "no icon"})");
  BuildModeSettings::Reload();
  std::vector<std::string> errors;
  // Keeps errors alone, so other log messages cannot upset the exact match below. The handler
  // refers to a local vector and must be unsubscribed before that goes out of scope.
  auto token = platform::Log::messageReceived().Subscribe([&](const std::string& m, const std::string&, platform::LogType t) {
    if (t == platform::LogType::Error) errors.push_back(m);
  });
  (void)BuildInfoManager::buildInfo();
  platform::Log::messageReceived().Unsubscribe(token);
  EXPECT_THAT(errors, ::testing::ElementsAre("Release check errors exist:\nno icon"));
}

TEST_F(ServicesTest, DateStringHasTwoDigitParts) {
  const std::string d = BuildInfo::CreateDateStringNow();
  // The value depends on the clock, so just its shape is checked, as in "05.03.26". The size is
  // asserted first because the indexing below relies on it.
  ASSERT_EQ(d.size(), 8u);
  EXPECT_EQ(d[2], '.');
  EXPECT_EQ(d[5], '.');
}

TEST_F(ServicesTest, HapticIsOffOnDesktopAndLogsWhenAsked) {
  HapticSettings::UseDefaults().log = true;
  Haptic::SetOn(true);
  // The fallback of -1 tells a key that was never written from a stored 0.
  EXPECT_EQ(platform::PlayerPrefs::GetInt("VibroOn", -1), 1);
  EXPECT_FALSE(Haptic::available());
  EXPECT_FALSE(Haptic::on());  // no vibrator: off whatever is stored
  std::vector<std::string> lines;
  auto token = platform::Log::messageReceived().Subscribe(
      [&](const std::string& m, const std::string&, platform::LogType) { lines.push_back(m); });
  // The counter may already be above zero, so the check compares it with its value before the
  // call.
  const int before = Haptic::vibrationsPlayed();
  Haptic::Vibrate(HapticType::Heavy);
  platform::Log::messageReceived().Unsubscribe(token);
  EXPECT_THAT(lines, ::testing::ElementsAre("Haptic.Vibrate(Heavy) called (enabled=False)"));
  EXPECT_EQ(Haptic::vibrationsPlayed(), before);
  Haptic::SetOn(false);
  EXPECT_EQ(platform::PlayerPrefs::GetInt("VibroOn", -1), 0);
  EXPECT_EQ(Haptic::GetAndroidMS(HapticType::Light), 40);
  EXPECT_EQ(Haptic::GetAndroidMS(HapticType::Medium), 50);
  EXPECT_EQ(Haptic::GetAndroidMS(HapticType::Heavy), 60);
}

TEST_F(ServicesTest, PrefsValuesAndFrameRate) {
  // The second argument is what value() returns until something is stored under the key.
  InPrefs<int> count("level_count", 0);
  InPrefs<std::string> name("name", "tug");
  BoolInPrefs flag("flag", true);
  EXPECT_EQ(count.value(), 0);
  EXPECT_EQ(name.value(), "tug");
  EXPECT_TRUE(flag.value());
  count.SetValue(5);
  name.SetValue("ship");
  flag.SetValue(false);
  platform::PlayerPrefs::Close();  // values come back from the file
  EXPECT_EQ(count.value(), 5);
  EXPECT_EQ(name.value(), "ship");
  EXPECT_FALSE(flag.value());
  // The flag is stored as an integer under its own key, so plain PlayerPrefs calls can read it.
  EXPECT_EQ(platform::PlayerPrefs::GetInt("flag", -1), 0);

  FrameRateSettings::UseDefaults();
  FrameRate::Init();
  EXPECT_EQ(engine->targetFrameRate(), 60);
  // A stored choice wins over the default of 60 at the next Init.
  platform::PlayerPrefs::SetInt("defaultFPSSet", 30);
  FrameRate::Init();
  EXPECT_EQ(engine->targetFrameRate(), 30);
  FrameRateSettings::instance().defaultFPSEnabled = false;
  // Sets a value that Init would overwrite if it acted: with the default switched off, it leaves
  // -1 alone even though 30 is still stored.
  engine->SetTargetFrameRate(-1);
  FrameRate::Init();
  EXPECT_EQ(engine->targetFrameRate(), -1);
}

}  // namespace
}  // namespace testing_root
