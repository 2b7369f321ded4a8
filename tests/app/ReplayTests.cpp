/*
 * Plays whole games through `RunKeelhart`, writes each to a recording, plays that recording back
 * and compares the state hashes found in the two JSON reports. `RunGame` does every launch and
 * gathers exit code, report and printed text, while `Replay` makes the options for a playback.
 * `Rewrite` turns a good recording into one that differs in a chosen detail, for the refusals and
 * the parting checkpoint. A recording has to be finished before it is replayed, so the order of
 * runs within a test matters, and so does the data folder that one run leaves for the next.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>

#include "app/KeelhartApp.h"
#include "app/ReplaySession.h"
#include "platform/replay/ReplayRecorder.h"
#include "platform/ui/ScriptedInput.h"
#include "tests/support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using Keelhart::app::AppOptions;
using platform::replay::Recording;

// `exit` stays -1 until the game has returned. `report` stays null when the report file cannot be
// opened, so comparing a key with an expected value then fails instead of throwing.
struct Result {
  int exit = -1;
  nlohmann::json report;
  std::string out, err;
};

// Takes the options by value, so setting the report path leaves the caller's copy as it was and a
// test can go on using it for the next run.
Result RunGame(AppOptions o, const fs::path& reportFile) {
  o.report = reportFile.string();
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  Result r;
  r.exit = Keelhart::app::RunKeelhart(o);
  // Fetching the text also ends the capture. GoogleTest allows one capture per stream at a time,
  // so both must end before the next `RunGame` starts.
  r.out = testing::internal::GetCapturedStdout();
  r.err = testing::internal::GetCapturedStderr();
  std::ifstream in(reportFile);
  // Parsing with exceptions off gives a discarded value for a broken report, so the exit code and
  // the error text still reach the test.
  if (in) r.report = nlohmann::json::parse(in, nullptr, false);
  return r;
}

// Sets no seed, delta or data folder: these come with the recording, and the parser refuses such
// flags next to `--replay`.
AppOptions Replay(const fs::path& file) {
  AppOptions o;
  o.headless = true;
  o.replay = file.string();
  return o;
}

/// The player's steering as a test's script: start the level, then drag the finger about.
void ScriptDrags(platform::ScriptedInput& s) {
  // The strokes begin at frames 40, 90, 150 and 230, all within the 320 frames that the scripted
  // runs play.
  s.Tap(5, {270, 480});
  s.Drag(40, {270, 300}, {420, 200}, 30, 0);
  s.Drag(90, {270, 300}, {120, 260}, 45, 0);
  s.Drag(150, {270, 300}, {300, 100}, 60, 0);
  s.Drag(230, {270, 300}, {200, 420}, 20, 0);
}

/// Writes `r` again with changes to its header and checkpoints (the checksums made anew).
void Rewrite(const Recording& r, const fs::path& to, const std::function<void(platform::replay::ReplayHeader&)>& header,
             const std::function<uint64_t(const platform::replay::Checkpoint&)>& hash) {
  // The header is changed in a copy. `r` stays intact, so one recording can be the source of
  // several rewritten files.
  auto h = r.header;
  header(h);
  std::string error;
  auto w = platform::replay::ReplayWriter::Create(to, h, r.files, &error);
  // A failed `ASSERT_TRUE` leaves just this function, which is why it returns void; the calling
  // test runs on.
  ASSERT_TRUE(w) << error;
  platform::replay::FrameCursor cursor(r);
  platform::replay::ReplayFrame f;
  // Starts at the second checkpoint: the first is neither given to `hash` nor written by this
  // loop.
  size_t next = 1;
  while (cursor.Next(f)) {
    w->WriteFrame(f);
    // Each checkpoint follows the frame it belongs to. `next` moves on only at a match, so the
    // checkpoints must be in rising frame order; one whose frame never comes up would hold back
    // all those after it.
    if (next < r.checkpoints.size() && r.checkpoints[next].frame == cursor.frame()) {
      w->WriteCheckpoint(cursor.frame(), hash(r.checkpoints[next]));
      ++next;
    }
  }
  // The final hash is passed on unchanged, so a rewrite that alters a checkpoint still ends in the
  // recorded state.
  if (r.end) w->WriteEnd(r.end->frame, r.end->stateHash);
}

// Maps relative paths to the files' bytes, so comparing two maps shows an added, removed or
// altered file. Directories are not entered, so an extra empty one goes unnoticed.
std::map<std::string, std::string> FolderContent(const fs::path& dir) {
  std::map<std::string, std::string> files;
  for (const auto& e : fs::recursive_directory_iterator(dir)) {
    if (!e.is_regular_file()) continue;
    std::ifstream in(e.path(), std::ios::binary);
    files[fs::relative(e.path(), dir).string()] = std::string(std::istreambuf_iterator<char>(in), {});
  }
  return files;
}

// The recorded start (seed, save, settings), the frame deltas and the input are enough to end in
// the same state: for the bot at a fixed and at a jittered delta and for a person's drags.
TEST(Replay, BotRunsAndScriptedDragsWithJitteredDeltasReplayToTheirRecordedHash) {
  struct Case {
    const char* name;
    bool bot;
    long long frames;
    double dt;
    std::optional<uint64_t> jitter;
  };
  // The first case gives 0 frames and yet has to end in a win, so there 0 cannot mean a run
  // without frames; the bot's single level bounds it.
  for (const Case& c : {Case{"bot", true, 0, 0.02, {}}, Case{"bot, jittered", true, 1500, 1.0 / 60, 3},
                        Case{"drags, jittered", false, 320, 1.0 / 60, 11}}) {
    SCOPED_TRACE(c.name);
    test_support::TempDir dir("kh-replay");
    platform::ScriptedInput script;
    ScriptDrags(script);
    AppOptions o;
    o.headless = true;
    o.autoplay = c.bot;
    o.levels = c.bot ? 1 : 0;
    // The options hold just a pointer, so `script` has to outlive the run. The bot's cases get
    // none, and the strokes prepared above go unused.
    o.script = c.bot ? nullptr : &script;
    o.frames = c.frames;
    o.dt = c.dt;
    o.dtJitter = c.jitter;
    o.seed = 9;
    o.dataDir = (dir.path() / "data").string();
    o.record = (dir.path() / "run.khr").string();
    const Result recorded = RunGame(o, dir.path() / "recorded.json");
    ASSERT_EQ(recorded.exit, 0) << recorded.err;
    // A game stuck in the menu would also replay to an equal hash, so the test first makes sure
    // that the drags had a level to act on.
    if (!c.bot) {
      EXPECT_EQ(recorded.report["level"]["state"], "playing") << "the drags never started the level";
    }
    if (c.bot && !c.jitter) {
      EXPECT_EQ(recorded.report["autoplay"][0]["result"], "win") << recorded.report["autoplay"].dump();
      // Recording leaves the run as it is: the same hash as without it.
      o.record.clear();
      // The first run may have left its win in `data`. A second run from there would start from
      // another save, and its hash would differ for that reason alone.
      o.dataDir = (dir.path() / "unrecorded").string();
      EXPECT_EQ(RunGame(o, dir.path() / "unrecorded.json").report["stateHash"], recorded.report["stateHash"]);
    }
    const Result replayed = RunGame(Replay(dir.path() / "run.khr"), dir.path() / "replayed.json");
    EXPECT_EQ(replayed.exit, 0) << replayed.out << replayed.err;
    EXPECT_EQ(replayed.report["stateHash"], recorded.report["stateHash"]);
    EXPECT_EQ(replayed.report["frames"], recorded.report["frames"]);
    const std::string hash = recorded.report["stateHash"].get<std::string>();
    // On success the two printed hashes are the same, so both labels are looked up with the
    // recorded value.
    EXPECT_NE(replayed.out.find("recorded stateHash " + hash), std::string::npos) << replayed.out;
    EXPECT_NE(replayed.out.find("replayed stateHash " + hash), std::string::npos) << replayed.out;
  }
}

// Touches are kept with the screen size they were made on: a run recorded in a 540x960 window
// replays in a 1080x1920 one (drawn offscreen), headless, and headless on a 1080x1920 screen. The
// bot's strokes are in points; a person's drag begins past a threshold of pixels, which a replay
// at another size measures in the recorded screen's pixels.
TEST(Replay, ARunRecordedAt540x960ReplaysAt1080x1920AndHeadless) {
  for (const bool bot : {true, false}) {
    SCOPED_TRACE(bot ? "bot" : "scripted drags");
    test_support::TempDir dir("kh-replay-size");
    platform::ScriptedInput script;
    ScriptDrags(script);
    AppOptions o;
    o.autoplay = bot;
    o.levels = bot ? 1 : 0;
    o.script = bot ? nullptr : &script;
    o.frames = 320;
    o.dt = 0.02;
    o.seed = 4;
    o.dataDir = (dir.path() / "data").string();
    o.record = (dir.path() / "run.khr").string();
    const Result recorded = RunGame(o, dir.path() / "recorded.json");
    ASSERT_EQ(recorded.exit, 0) << recorded.err;
    // The comparison of sizes means something only if the recording was really made at 540 wide,
    // so this is asserted before any replay.
    ASSERT_EQ(recorded.report["render"]["width"], 540);
    if (!bot) {
      ASSERT_EQ(recorded.report["level"]["state"], "playing") << "the drags never started the level";
    }

    // `Replay` asks for a headless run; this one turns that off to have the frames drawn at double
    // the recorded width and height.
    AppOptions big = Replay(dir.path() / "run.khr");
    big.headless = false;
    big.width = 1080;
    big.height = 1920;
    big.sizeGiven = true;
    const Result large = RunGame(big, dir.path() / "large.json");
    EXPECT_EQ(large.report["render"]["width"], 1080);
    EXPECT_EQ(large.exit, 0) << large.out << large.err;
    EXPECT_EQ(large.report["stateHash"], recorded.report["stateHash"]);
    // Runs headless twice: at 540x960 with the size not marked as given, then at 1080x1920 with it
    // marked. Both must reach the recorded hash.
    for (const bool sized : {false, true}) {
      AppOptions headless = Replay(dir.path() / "run.khr");
      headless.width = sized ? 1080 : 540;
      headless.height = sized ? 1920 : 960;
      headless.sizeGiven = sized;
      const Result r = RunGame(headless, dir.path() / "headless.json");
      EXPECT_EQ(r.exit, 0) << (sized ? "1080x1920 " : "") << r.out << r.err;
      EXPECT_EQ(r.report["stateHash"], recorded.report["stateHash"]);
    }
  }
}

// A replay starts from the save the recorded run started from, in a folder of its own: the
// player's save and settings store stay as they are.
TEST(Replay, StartsFromTheRecordedSaveAndNeverTouchesThePlayersFolder) {
  test_support::TempDir dir("kh-replay-save");
  AppOptions o;
  o.headless = true;
  o.autoplay = true;
  o.levels = 1;
  o.dt = 0.02;
  o.seed = 2;
  o.dataDir = (dir.path() / "data").string();
  ASSERT_EQ(RunGame(o, dir.path() / "first.json").exit, 0);  // level 1 won and saved
  o.record = (dir.path() / "run.khr").string();
  // The second run starts from the save of the first. Its level index of 1 shows that, as a fresh
  // save would start at 0.
  o.frames = 600;
  const Result recorded = RunGame(o, dir.path() / "recorded.json");
  ASSERT_EQ(recorded.exit, 0);
  EXPECT_EQ(recorded.report["level"]["index"], 1);

  // Taken after both recorded runs and right before the replay, so any difference found later
  // comes from the replay.
  const auto before = FolderContent(dir.path() / "data");
  // The scratch folder goes where TMPDIR says.
  const char* tmp = std::getenv("TMPDIR");
  // Copied into a string because `setenv` may invalidate the pointer that `getenv` returned.
  const std::string oldTmp = tmp ? tmp : "";
  fs::create_directories(dir.path() / "tmp");
  setenv("TMPDIR", (dir.path() / "tmp").c_str(), 1);
  const Result replayed = RunGame(Replay(dir.path() / "run.khr"), dir.path() / "replayed.json");
  // Puts the variable back before the checks, so later tests in this process get their usual temp
  // folder. One that was unset is unset again, not left empty.
  if (tmp)
    setenv("TMPDIR", oldTmp.c_str(), 1);
  else
    unsetenv("TMPDIR");
  EXPECT_EQ(replayed.exit, 0) << replayed.out << replayed.err;
  EXPECT_EQ(replayed.report["level"]["index"], 1);
  EXPECT_EQ(replayed.report["stateHash"], recorded.report["stateHash"]);
  EXPECT_EQ(FolderContent(dir.path() / "data"), before);
  EXPECT_TRUE(fs::is_empty(dir.path() / "tmp")) << "the scratch data folder is left behind";
}

// The exit code tells the outcomes apart: 0 for a replay that agrees, 2 for a recording refused at
// the start, 3 for one that was played but parted from its checkpoints.
TEST(Replay, RefusesAnotherBuildOrOtherShippedDataUnlessAskedAndNamesAPartingCheckpoint) {
  test_support::TempDir dir("kh-replay-refuse");
  AppOptions o;
  o.headless = true;
  o.autoplay = true;
  o.levels = 1;
  o.frames = 400;
  o.dt = 0.02;
  o.seed = 3;
  o.dataDir = (dir.path() / "data").string();
  o.record = (dir.path() / "run.khr").string();
  ASSERT_EQ(RunGame(o, dir.path() / "recorded.json").exit, 0);
  std::string error;
  auto r = platform::replay::ReadRecordingFile(dir.path() / "run.khr", &error);
  ASSERT_TRUE(r) << error;
  // The test alters checkpoint 2 and expects checkpoint 1 to be named as the last that agrees, so
  // it needs some on both sides of the change.
  ASSERT_GE(r->checkpoints.size(), 4u);

  const auto keep = [](const platform::replay::Checkpoint& c) { return c.stateHash; };
  Rewrite(*r, dir.path() / "other-build.khr", [](auto& h) { h.build.commit = "0123456789abcdef"; }, keep);
  const Result refused = RunGame(Replay(dir.path() / "other-build.khr"), dir.path() / "x.json");
  EXPECT_EQ(refused.exit, 2);
  EXPECT_NE(refused.err.find("it was recorded by build 0.1.0"), std::string::npos) << refused.err;
  EXPECT_NE(refused.err.find("0123456789abcdef"), std::string::npos) << refused.err;
  // The same file now plays to exit code 0: its commit alone was changed, while frames and hashes
  // are still those of this build.
  AppOptions any = Replay(dir.path() / "other-build.khr");
  any.replayAnyBuild = true;
  EXPECT_EQ(RunGame(any, dir.path() / "x.json").exit, 0);

  // Changes the value of the first pin and keeps its key, so the key read from the untouched `r`
  // is the name to look for in the message.
  Rewrite(*r, dir.path() / "other-level.khr", [](auto& h) { h.pins.begin()->second = "0000000000000000"; }, keep);
  const Result changed = RunGame(Replay(dir.path() / "other-level.khr"), dir.path() / "x.json");
  EXPECT_EQ(changed.exit, 2);
  EXPECT_NE(changed.err.find(r->header.pins.begin()->first + " (changed)"), std::string::npos) << changed.err;

  // Flipping the lowest bit guarantees a different hash. The checkpoints after it still match, so
  // the message must name this frame although the run agrees again later.
  const long long parting = r->checkpoints[2].frame;
  Rewrite(*r, dir.path() / "parting.khr", [](auto&) {},
          [parting](const auto& c) { return c.frame == parting ? c.stateHash ^ 1 : c.stateHash; });
  const Result differs = RunGame(Replay(dir.path() / "parting.khr"), dir.path() / "x.json");
  EXPECT_EQ(differs.exit, 3);
  EXPECT_NE(differs.out.find("The checkpoints part at frame " + std::to_string(parting)), std::string::npos) << differs.out;
  EXPECT_NE(differs.out.find("the last that agrees is at frame " + std::to_string(r->checkpoints[1].frame)),
            std::string::npos)
      << differs.out;
}

TEST(Replay, TheRecordingDecidesTheStartSoReplayExcludesItsFlags) {
  for (const char* flag : {"--seed=1", "--dt=0.02", "--data-dir=x", "--record=y", "--autoplay", "--scene=water"}) {
    SCOPED_TRACE(flag);
    AppOptions o;
    const char* argv[] = {"keelhart", "--headless", "--replay", "run.khr", flag};
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    // An empty result means that the game should go on; a value is the exit code to stop with. The
    // captures around the call keep its messages out of the test output.
    const auto exit = Keelhart::app::ParseOptions(5, const_cast<char**>(argv), o);
    testing::internal::GetCapturedStderr();
    testing::internal::GetCapturedStdout();
    ASSERT_TRUE(exit.has_value());
    EXPECT_NE(*exit, 0);
  }
  AppOptions o;
  // `--speed` does not touch the recorded start, so it is accepted. It takes its value as a
  // separate argument here, which makes five entries again.
  const char* speed[] = {"keelhart", "--replay", "run.khr", "--speed", "4"};
  EXPECT_FALSE(Keelhart::app::ParseOptions(5, const_cast<char**>(speed), o).has_value());
  EXPECT_EQ(o.speed, 4.0);
}

}  // namespace
