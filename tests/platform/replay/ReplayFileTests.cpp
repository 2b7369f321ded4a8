#include <gtest/gtest.h>

#include <boost/crc.hpp>
#include <fstream>

#include "platform/core/Clipboard.h"
#include "platform/core/Engine.h"
#include "platform/replay/ReplayPlayer.h"
#include "platform/replay/ReplayReader.h"
#include "platform/replay/ReplayRecorder.h"
#include "platform/ui/Input.h"
#include "platform/ui/ScriptedInput.h"
#include "tests/support/TempDir.h"

namespace platform::replay {
namespace {

using K = ReplayEvent::Kind;

ReplayHeader SampleHeader() {
  ReplayHeader h;
  h.build = {"0.1.0", "7", "abc123+dirty", "03.01.27"};
  h.seed = 42;
  h.startUtcMs = 1'799'000'000'000;
  h.screen = {540, 960};
  h.options = {{"scene", ""}, {"keepDebugSettings", false}};
  h.pins = {{"levels/01-first.json", "00112233aabbccdd"}};
  return h;
}

std::vector<uint8_t> HeaderBytes(const std::string& json) { return {json.begin(), json.end()}; }

/// Writes a recording by hand, record by record, with correct checksums unless told otherwise.
struct Builder {
  std::vector<uint8_t> b;
  size_t checkedFrom = 0;
  explicit Builder(uint16_t version = kFormatVersion) {
    b.assign(std::begin(kMagic), std::end(kMagic));
    b.push_back(static_cast<uint8_t>(version & 0xff));
    b.push_back(static_cast<uint8_t>(version >> 8));
  }
  Builder& Record(RecordType type, const std::vector<uint8_t>& payload) {
    detail::PutRecord(b, type, payload);
    return *this;
  }
  Builder& Header(const ReplayHeader& h = SampleHeader()) { return Record(RecordType::Header, detail::EncodeHeader(h)); }
  Builder& File(const std::string& name, const std::string& content) {
    return Record(RecordType::File, detail::EncodeFile({name, {content.begin(), content.end()}}));
  }
  Builder& Frame(const ReplayFrame& f) {
    std::vector<uint8_t> p;
    detail::EncodeFrame(p, f);
    return Record(RecordType::Frame, p);
  }
  Builder& Check(RecordType type, long long frame, uint64_t hash = 0) {
    boost::crc_32_type crc;
    crc.process_block(b.data() + checkedFrom, b.data() + b.size());
    std::vector<uint8_t> p;
    detail::PutVarint(p, static_cast<uint64_t>(frame));
    detail::PutU64(p, hash);
    detail::PutU32(p, crc.checksum());
    Record(type, p);
    checkedFrom = b.size();
    return *this;
  }
  Builder& Start() { return Header().File("SaveWorld.dat", "save bytes").Check(RecordType::Checkpoint, 0); }
};

ReplayEvent Ev(K kind, int32_t id = 0, glm::vec2 position = {}, int32_t x = 0, int32_t y = 0) {
  ReplayEvent e;
  e.kind = kind;
  e.id = id;
  e.position = position;
  e.x = x;
  e.y = y;
  return e;
}

ReplayFrame EveryEventFrame() {
  ReplayFrame f;
  f.deltaUs = 16'667;
  f.utcDeltaMs = -3;  // a wall clock set back
  auto add = [&](ReplayEvent e) { f.events.push_back(std::move(e)); };
  add(Ev(K::ScreenSize, 0, {}, 1080, 1920));
  add(Ev(K::TouchDown, 0, {10.5f, 20.25f}));
  add(Ev(K::TouchMove, 0, {-30.0f, 2000.0f}));
  add(Ev(K::TouchUp, 0, {11.0f, 21.0f}));
  add(Ev(K::TouchCancel, 3));
  add(Ev(K::MouseMove, 0, {5.0f, 6.0f}));
  ReplayEvent button = Ev(K::MouseButton, 1);
  button.down = true;
  add(button);
  add(Ev(K::MouseWheel, 0, {}, -2, 1));
  add(Ev(K::MouseLeave));
  ReplayEvent key = Ev(K::KeyDown);
  key.key = static_cast<int32_t>(KeyCode::LeftArrow);
  add(key);
  key.kind = K::KeyUp;
  add(key);
  ReplayEvent text = Ev(K::Text);
  text.text = "h\xc3\xa9";
  add(text);
  ReplayEvent focus = Ev(K::Focus);
  focus.down = false;
  add(focus);
  ReplayEvent paste = Ev(K::Clipboard);
  paste.down = true;
  paste.text = "{\"balance\": 1}";
  add(paste);
  return f;
}

std::vector<uint8_t> SampleFile() {
  return Builder()
      .Start()
      .Frame(EveryEventFrame())
      .Frame({5, 1, {}})
      .Check(RecordType::Checkpoint, 2, 0xfeed)
      .Frame({7, 0, {}})
      .Check(RecordType::End, 3, 0xbeef)
      .b;
}

TEST(ReplayFile, ReadsBackEveryRecordAndEveryKindOfEvent) {
  std::string error;
  auto r = ReadRecording(SampleFile(), &error);
  ASSERT_TRUE(r) << error;
  EXPECT_EQ(r->header.build.commit, "abc123+dirty");
  EXPECT_EQ(r->header.seed, 42u);
  EXPECT_FALSE(r->header.fixedDelta);
  EXPECT_EQ(r->header.startUtcMs, 1'799'000'000'000);
  EXPECT_EQ(r->header.pins.at("levels/01-first.json"), "00112233aabbccdd");
  ASSERT_EQ(r->files.size(), 1u);
  EXPECT_EQ(std::string(r->files[0].bytes.begin(), r->files[0].bytes.end()), "save bytes");
  EXPECT_EQ(r->frames, 3);
  EXPECT_NEAR(r->seconds, 0.016679, 1e-9);
  ASSERT_EQ(r->checkpoints.size(), 2u);
  EXPECT_EQ(r->checkpoints[1].frame, 2);
  EXPECT_EQ(r->checkpoints[1].stateHash, 0xfeedu);
  ASSERT_TRUE(r->end);
  EXPECT_EQ(r->end->stateHash, 0xbeefu);
  EXPECT_TRUE(r->truncation.empty());

  FrameCursor cursor(*r);
  ReplayFrame f;
  ASSERT_TRUE(cursor.Next(f));
  EXPECT_EQ(f.deltaUs, 16'667);
  EXPECT_EQ(f.utcDeltaMs, -3);
  EXPECT_EQ(f.events, EveryEventFrame().events);
  ASSERT_TRUE(cursor.Next(f));
  EXPECT_EQ(f.deltaUs, 5);
  ASSERT_TRUE(cursor.Next(f));
  EXPECT_FALSE(cursor.Next(f));
}

// Every cut of the file after its start plays the whole frames before the cut, and says so.
TEST(ReplayFile, ACutFileEndsAtItsLastWholeFrame) {
  const std::vector<uint8_t> whole = SampleFile();
  const size_t start = Builder().Start().b.size();
  for (size_t cut = start; cut < whole.size(); ++cut) {
    SCOPED_TRACE("cut at " + std::to_string(cut));
    std::string error;
    auto r = ReadRecording({whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(cut)}, &error);
    ASSERT_TRUE(r) << error;
    EXPECT_FALSE(r->end);
    EXPECT_FALSE(r->truncation.empty());
    EXPECT_LE(r->frames, 3);
  }
  for (size_t cut = 0; cut < start; ++cut) {
    std::string error;
    EXPECT_FALSE(ReadRecording({whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(cut)}, &error));
    EXPECT_NE(error.find(cut == 0 ? "not a recording" : "truncated in its start"), std::string::npos)
        << cut << ": " << error;
  }
}

TEST(ReplayFile, NamesTheFaultAndItsByte) {
  auto headerWith = [](const std::function<void(nlohmann::json&)>& change) {
    nlohmann::json j = nlohmann::json::parse(detail::EncodeHeader(SampleHeader()));
    change(j);
    return Builder().Record(RecordType::Header, HeaderBytes(j.dump())).Check(RecordType::Checkpoint, 0).b;
  };
  auto frameBytes = [](const std::vector<uint8_t>& payload) {
    return Builder().Start().Record(RecordType::Frame, payload).b;
  };
  std::vector<uint8_t> flipped = SampleFile();
  flipped[Builder().Header().b.size() + 20] ^= 0x01;  // inside the captured save
  std::vector<uint8_t> afterEnd = SampleFile();
  afterEnd.push_back(0);
  std::vector<uint8_t> huge = Builder().Start().b;
  huge.push_back('F');
  detail::PutVarint(huge, kMaxFrameBytes + 1);
  huge.resize(huge.size() + kMaxFrameBytes + 1);
  const std::string tooLarge = "a frame of " + std::to_string(kMaxFrameBytes + 1) + " bytes, more than the " +
                               std::to_string(kMaxFrameBytes) + " a recording may hold";
  ReplayHeader fixed = SampleHeader();
  fixed.fixedDelta = 0.02;
  const struct {
    const char* name;
    std::vector<uint8_t> bytes;
    const char* fault;
  } cases[] = {
      {"empty", {}, "byte 0: not a recording"},
      {"another kind of file", HeaderBytes("{\"levels\": []}"), "byte 0: not a recording"},
      {"a newer format", Builder(2).Start().b, "byte 8: format version 2, this build reads version 1"},
      {"no header first", Builder().File("SaveWorld.dat", "x").b, "a captured file outside the start"},
      {"header not JSON", Builder().Record(RecordType::Header, HeaderBytes("{nope")).b, "bad header: the header is not a JSON object"},
      {"header without seed", headerWith([](nlohmann::json& j) { j.erase("seed"); }), "bad header: 'seed' is missing"},
      {"screen of zero", headerWith([](nlohmann::json& j) { j["screen"] = {0, 960}; }), "'screen' is out of range"},
      {"nested option", headerWith([](nlohmann::json& j) { j["options"]["x"] = {{"y", 1}}; }), "option 'x' is not a text"},
      {"file name with a folder", Builder().Header().File("../SaveWorld.dat", "x").b, "'../SaveWorld.dat' is not a plain file name"},
      {"file twice", Builder().Header().File("a", "x").File("a", "y").b, "captured file 'a' appears twice"},
      {"damaged save", flipped, "checksum mismatch: the bytes 0.."},
      {"frame before the start", Builder().Header().Frame({}).b, "a frame before the start checkpoint"},
      {"unknown record", Builder().Start().Record(static_cast<RecordType>('Z'), {}).b, "unknown record type 90"},
      {"unknown event", frameBytes({0, 0, 99}), "frame 1: unknown input event kind 99"},
      {"finger out of range", frameBytes({0, 0, 1, 200, 1}), "frame 1: finger id 100 is out of range"},
      {"position not a number", frameBytes({0, 0, 5, 0, 0, 0xc0, 0x7f, 0, 0, 0, 0}), "a position off every screen"},
      {"event cut short", frameBytes({0, 0, 1, 0}), "frame 1: the record ends in the middle of a value"},
      {"text too long", frameBytes({0, 0, 11, 0x81, 0x02}), "text length 257 is out of range"},
      {"a paste of nothing with text", frameBytes({0, 0, 14, 0, 1, 'x'}), "clipboard text where there was none"},
      {"delta of days", frameBytes({0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0x01, 0}), "the frame delta (us) "},
      {"endless number", frameBytes({0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0x01}), "a number longer than 64 bits"},
      {"delta in a fixed run", Builder().Header(fixed).Check(RecordType::Checkpoint, 0).Frame({5, 0, {}}).b,
       "a frame delta in a recording with a fixed delta"},
      {"frame too large", huge, tooLarge.c_str()},
      {"checkpoint of another frame", Builder().Start().Frame({}).Check(RecordType::Checkpoint, 5).b,
       "a checkpoint names frame 5 after frame 1"},
      {"bytes after the end", afterEnd, "1 bytes after the end record"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string error;
    EXPECT_FALSE(ReadRecording(c.bytes, &error));
    EXPECT_NE(error.find(c.fault), std::string::npos) << error;
    EXPECT_EQ(error.rfind("byte ", 0), 0u) << error;
  }
}

TEST(ReplayFile, NamesTheFileItCannotRead) {
  std::string error;
  EXPECT_FALSE(ReadRecordingFile("/nonexistent/run.khr", &error));
  EXPECT_NE(error.find("/nonexistent/run.khr: "), std::string::npos) << error;
}

/// One frame's input as the game reads it.
std::string InputState() {
  std::string s;
  for (const Touch& t : Input::touches())
    s += "touch " + std::to_string(t.fingerId) + " " + std::to_string(t.position.x) + "," + std::to_string(t.position.y) +
         " phase " + std::to_string(static_cast<int>(t.phase)) + "; ";
  s += "mouse " + std::to_string(Input::mousePosition().x) + (Input::GetMouseButton(0) ? " down" : " up");
  s += Input::GetKey(KeyCode::LeftArrow) ? " left" : "";
  s += " text '" + Input::inputString() + "'";
  return s;
}

/// An irregular clock, as a display gives frame times.
class StepClock final : public IFrameClock {
 public:
  [[nodiscard]] double NowSeconds() const override { return now; }
  double now = 100.0;
};

struct Played {
  std::vector<std::string> input;
  std::vector<double> realtime;
  std::vector<int64_t> utc;
};

// The recorder and the player are the two ends of one seam: what the game saw live (input, frame
// clock, wall clock, checkpoints) is what a replay gives it, and a replay on a screen twice the size
// puts each touch at the same fraction of the screen.
TEST(ReplayRecorder, ThePlayerGivesTheGameWhatTheRecordedRunSaw) {
  test_support::TempDir dir("kh-replay");
  const auto path = dir.path() / "run.khr";
  Input::Reset();
  Screen::SetSize(540, 960);
  Played live;
  {
    ScriptedInput script;
    script.Drag(2, {100, 200}, {300, 600}, 5, 0).Tap(9, {270, 480}).Key(3, KeyCode::LeftArrow, true).Text(4, "ok");
    script.Key(6, KeyCode::LeftArrow, false);
    StepClock clock;
    ManualUtcClock utc(kUnixEpochTicks + 1'799'000'000'123ll * 10'000);
    RecorderDef def;
    def.path = path;
    def.header.seed = 5;
    def.frameSource = &clock;
    def.utcSource = &utc;
    def.checkpointSeconds = 0.05;
    long long frames = 0;
    def.stateHash = [&frames] { return static_cast<uint64_t>(frames * 31); };
    std::string error;
    auto recorder = ReplayRecorder::Create(def, &error);
    ASSERT_TRUE(recorder) << error;
    recorder->SetInner(&script);
    EngineDef ed;
    ed.frameClock = recorder->frameClock();
    ed.utcClock = &recorder->utcClock();
    Engine engine(ed);
    engine.SetInputBackend(recorder.get());
    for (int i = 0; i < 12; ++i) {
      clock.now += 0.016 + 0.0031 * (i % 3);
      utc.AdvanceSeconds(0.0167);
      recorder->BeginFrame();
      engine.Frame();
      frames = engine.frameCount();
      if (i == 6) {
        Clipboard::SetText("pasted in the run");
        live.input.push_back("paste " + Clipboard::GetText().value_or("(none)"));
      }
      live.input.push_back(InputState());
      live.realtime.push_back(engine.realtimeSinceStartup());
      live.utc.push_back(engine.UtcNowTicks());
      recorder->EndFrame();
    }
    recorder->Finish(777);
  }
  std::string error;
  auto r = ReadRecordingFile(path, &error);
  ASSERT_TRUE(r) << error;
  EXPECT_EQ(r->frames, 12);
  ASSERT_TRUE(r->end);
  EXPECT_EQ(r->end->stateHash, 777u);
  EXPECT_GE(r->checkpoints.size(), 3u);
  EXPECT_EQ(r->header.screen, glm::ivec2(540, 960));

  for (const int scale : {1, 2}) {
    SCOPED_TRACE("screen x" + std::to_string(scale));
    Input::Reset();
    Screen::SetSize(540 * scale, 960 * scale);
    Played replayed;
    long long frames = 0;
    ReplayPlayer player(*r, [&frames] { return static_cast<uint64_t>(frames * 31); });
    EngineDef ed;
    ed.frameClock = player.frameClock();
    ed.utcClock = &player.utcClock();
    Engine engine(ed);
    engine.SetInputBackend(&player);
    while (player.BeginFrame()) {
      engine.Frame();
      frames = engine.frameCount();
      if (frames == 7) {
        Clipboard::SetText("the viewer's own clipboard");
        replayed.input.push_back("paste " + Clipboard::GetText().value_or("(none)"));
      }
      replayed.input.push_back(InputState());
      replayed.realtime.push_back(engine.realtimeSinceStartup());
      replayed.utc.push_back(engine.UtcNowTicks());
      player.EndFrame();
    }
    EXPECT_EQ(replayed.realtime, live.realtime);
    EXPECT_EQ(replayed.utc, live.utc);
    EXPECT_FALSE(player.firstParting());
    EXPECT_EQ(player.checkpointsChecked(), static_cast<int>(r->checkpoints.size()) - 1);
    if (scale == 1) {
      EXPECT_EQ(replayed.input, live.input);
    } else {
      // The drag's end at (300, 600) of 540x960 lands at (600, 1200).
      EXPECT_EQ(replayed.input[6], "paste pasted in the run");
      EXPECT_NE(replayed.input[7].find("touch 0 600.000000,1200.000000"), std::string::npos) << replayed.input[7];
    }
  }
  Screen::SetSize(540, 960);
  Input::Reset();
}

// A replay whose game goes another way names the first checkpoint that parts.
TEST(ReplayPlayer, NamesTheFirstCheckpointThatParts) {
  const auto bytes = Builder()
                         .Start()
                         .Frame({}).Check(RecordType::Checkpoint, 1, 10)
                         .Frame({}).Check(RecordType::Checkpoint, 2, 20)
                         .Frame({}).Check(RecordType::Checkpoint, 3, 30)
                         .b;
  std::string error;
  auto r = ReadRecording(bytes, &error);
  ASSERT_TRUE(r) << error;
  uint64_t frame = 0;
  ReplayPlayer player(*r, [&frame] { return frame == 1 ? 10 : 99; });
  while (player.BeginFrame()) {
    frame = static_cast<uint64_t>(player.frame());
    player.EndFrame();
  }
  ASSERT_TRUE(player.firstParting());
  EXPECT_EQ(player.firstParting()->frame, 2);
  EXPECT_EQ(player.partingHash(), 99u);
  EXPECT_EQ(player.lastAgreeing(), 1);
}

}  // namespace
}  // namespace platform::replay
