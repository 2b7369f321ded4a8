#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "CorvaneTools/services/email/EmailSettings.h"
#include "app/KeelhartApp.h"
#include "game/devpanel/BugReport.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/replay/ReplayReader.h"
#include "platform/ui/ScriptedInput.h"
#include "platform/ui/Selectable.h"
#include "tests/support/SmtpTestServer.h"
#include "tests/support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using Keelhart::app::AppOptions;

/// The scripted finger, and in one frame a press of the developer panel's "send bug report".
class PressingInput : public platform::IInputBackend {
 public:
  PressingInput(platform::ScriptedInput& inner, long long pressAt) : inner_(inner), pressAt_(pressAt) {}
  void PollEvents(platform::Engine& engine) override {
    inner_.PollEvents(engine);
    if (engine.frameCount() != pressAt_) return;
    for (platform::Button* b : engine.FindObjectsOfType<platform::Button>(false))
      if (b->sceneObject().name() == Keelhart::BugReport::kButtonName) {
        b->onClick.Invoke();
        ++pressed;
      }
  }
  int pressed = 0;

 private:
  platform::ScriptedInput& inner_;
  long long pressAt_;
};

std::string FromHex(const std::string& hex) {
  std::string out;
  for (size_t at = 0; at + 1 < hex.size(); at += 2) out += static_cast<char>(std::stoi(hex.substr(at, 2), nullptr, 16));
  return out;
}

// A person plays for 18 s in a develop build; the ring keeps segments of 2 s. Three taps in the
// top-left corner open the developer panel, whose "send bug report" mails the ring's recording,
// the logs and the save to the developers. While the ring has room it keeps the whole run, and
// the recording that arrives replays to its own hash; past its room it keeps only its last six
// segments, and the recording starts from the save of the oldest.
TEST(BugReport, ThePanelMailsTheRingsRecordingTheLogsAndTheSaveAndTheRecordingReplays) {
  struct Case {
    const char* name;
    uint64_t ringBytes;
    int segments;
  };
  for (const Case& c : {Case{"room for the whole run", 8u << 20, 9}, Case{"outgrown", 1, 6}}) {
    SCOPED_TRACE(c.name);
    test_support::TempDir dir("kh-bug-report");
    test_support::SmtpTestServer server(dir.path() / "maildir", {true, "bot@test.local", "abcdefghijklmnop"});
    auto& mail = CorvaneTools::services::EmailSettings::UseDefaults();
    mail.smtpHost = "localhost";
    mail.smtpPort = server.port();
    mail.caFile = test_support::TestCertificates::Get().ca();
    mail.receiver = "devs@test.local";
    mail.senderAddress = "bot@test.local";
    mail.timeoutSeconds = 5;
    setenv(CorvaneTools::services::SmtpPassword::kEnvironmentVariable, "abcdefghijklmnop", 1);
    CorvaneTools::services::SmtpPassword::Forget();

    platform::ScriptedInput script;
    script.Tap(5, {270, 480});
    script.Drag(40, {270, 300}, {420, 200}, 30, 0);
    script.Drag(200, {270, 300}, {120, 260}, 45, 0);
    script.Drag(500, {270, 300}, {300, 100}, 60, 0);
    for (long long f : {780, 790, 800}) script.Tap(f, {30, 940});
    PressingInput input(script, 820);
    AppOptions o;
    o.headless = true;
    o.script = &input;
    o.frames = 900;
    o.dt = 0.02;
    o.seed = 5;
    o.dataDir = (dir.path() / "data").string();
    o.bugReportRing = true;
    o.bugReportSegmentSeconds = 2;
    o.bugReportRingBytes = c.ringBytes;
    testing::internal::CaptureStdout();
    ASSERT_EQ(Keelhart::app::RunKeelhart(o), 0);
    testing::internal::GetCapturedStdout();
    unsetenv(CorvaneTools::services::SmtpPassword::kEnvironmentVariable);
    EXPECT_EQ(input.pressed, 1) << "the panel's HC tab with the button was not shown";

    int segments = 0;
    for (const auto& e : fs::directory_iterator(dir.path() / "data" / "bug-report-ring"))
      segments += e.path().extension() == ".khr";
    EXPECT_EQ(segments, c.segments);

    const auto messages = server.Messages();
    ASSERT_EQ(messages.size(), 1u);
    const auto& m = messages[0];
    ASSERT_EQ(m["attachments"].size(), 3u) << m.dump().substr(0, 400);
    EXPECT_EQ(m["attachments"][0]["filename"], "recording.khr");
    EXPECT_EQ(m["attachments"][1]["filename"], "logs.txt");
    EXPECT_EQ(m["attachments"][2]["filename"], "SaveWorld.dat");
    EXPECT_GT(m["attachments"][2]["size"].get<int>(), 0);
    EXPECT_NE(m["subject"].get<std::string>().find("bug report"), std::string::npos);
    const fs::path recording = dir.path() / "report.khr";
    {
      std::ofstream out(recording, std::ios::binary);
      out << FromHex(m["attachments"][0]["hex"].get<std::string>());
    }
    std::string error;
    const auto read = platform::replay::ReadRecordingFile(recording, &error);
    ASSERT_TRUE(read) << error;
    ASSERT_TRUE(read->end);
    // Up to the frame of the press: the whole run, or the last five whole segments and the frames
    // since.
    if (c.segments != 9) {
      EXPECT_GE(read->frames, 5 * 99);
      EXPECT_LT(read->frames, 6 * 101);
      continue;
    }
    EXPECT_EQ(read->frames, 820);
    AppOptions replay;
    replay.headless = true;
    replay.replay = recording.string();
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    const int exit = Keelhart::app::RunKeelhart(replay);
    const std::string out = testing::internal::GetCapturedStdout();
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(exit, 0) << out;
  }
}

// The ring is a developer's aid: where it cannot write, the game says so and plays on.
TEST(BugReport, ARingThatCannotBeWrittenLeavesTheRunAsItIs) {
  test_support::TempDir dir("kh-bug-report-off");
  fs::create_directories(dir.path() / "data");
  std::ofstream(dir.path() / "data" / "bug-report-ring") << "a file where the ring's folder would be";
  AppOptions o;
  o.headless = true;
  o.autoplay = true;
  o.levels = 1;
  o.dt = 0.02;
  o.seed = 7;
  o.dataDir = (dir.path() / "data").string();
  o.bugReportRing = true;
  o.report = (dir.path() / "report.json").string();
  testing::internal::CaptureStdout();
  EXPECT_EQ(Keelhart::app::RunKeelhart(o), 0);
  testing::internal::GetCapturedStdout();
  std::ifstream in(dir.path() / "report.json");
  const auto report = nlohmann::json::parse(in, nullptr, false);
  EXPECT_EQ(report["autoplay"][0]["result"], "win");
}

}  // namespace
