/*
 * Carries a run of the game from command-line options to an exit code. ParseOptions fills an
 * AppOptions, KeelhartRun::Start turns it into a set of owned parts, Frame steps them once, and
 * Finish gathers the report and quits the engine. Input passes through a chain: the window's
 * backend, a bot or a script, then the recorder, or in a replay the player; the engine is given
 * the outermost link. Callers repeat Frame until it returns false and then call Finish, which the
 * destructor makes up for if they don't.
 */
#include "app/KeelhartApp.h"

#include <CLI/CLI.hpp>
#include <boost/core/demangle.hpp>
#include <charconv>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <random>
#include <system_error>
#include <thread>

#include "CorvaneTools/ECSGame/GameRoot.h"
#include "CorvaneTools/ECSGame/Save/UnversionedJson.h"
#include "CorvaneTools/common/Utils.h"
#include "CorvaneTools/devtools/DebugSettings.h"
#include "CorvaneTools/services/BuildInfo.h"
#include "CorvaneTools/settings/BuildMode.h"
#include "CorvaneTools/services/analytics/Analytics.h"
#include "CorvaneTools/services/analytics/AnalyticsDelivery.h"
#include "CorvaneTools/services/analytics/AnalyticsSettings.h"
#include "CorvaneTools/services/email/EmailToDevs.h"
#include "CorvaneTools/services/email/SmtpTransport.h"
#include "app/CameraReport.h"
#include "app/DevScenes.h"
#include "app/GameReport.h"
#include "app/ReplaySession.h"
#include "app/StateHash.h"
#include "game/autoplay/AutoplayBot.h"
#include "game/autoplay/AutoplayInput.h"
#include "game/scenes/GameScenes.h"
#include "platform/core/Application.h"
#include "platform/core/Engine.h"
#include "platform/core/LocalNotifications.h"
#include "platform/core/Log.h"
#include "platform/core/PlayerPrefs.h"
#include "platform/ecs/World.h"
#include "platform/render/InputPump.h"
#include "platform/ui/CanvasRenderer.h"
#include "platform/ui/Input.h"
#include "platform/ui/ScriptedInput.h"
#include "platform/render/Renderer.h"
#include "platform/render/Shader.h"
#include "platform/render/Window.h"
#include "platform/replay/ReplayRecorder.h"
#include "platform/replay/ReplayRing.h"
#include "game/devpanel/BugReport.h"

namespace Keelhart::app {
namespace {

// A signal handler may portably write little more than a volatile sig_atomic_t, so the handler
// sets this flag and SignalWatch acts on it inside the game loop.
volatile std::sig_atomic_t g_stopRequested = 0;
void OnSignal(int) { g_stopRequested = 1; }

/// Turns a signal into the normal quit path at the next frame, so that the game saves.
class SignalWatch : public platform::Component {
 public:
  void Update() override {
    if (g_stopRequested) sceneObject().engine().RequestQuit();
  }
};

// Reads the engine, the live world and the game root, so it has to run before the engine quits.
// Without a game root, as a developer scene may have it, the game time falls back to the engine's,
// firstLaunch is null and the controller list is empty, so the keys stay the same.
nlohmann::json MakeReport(const platform::Engine& engine, const AppOptions& o, long long frames) {
  using namespace CorvaneTools;
  nlohmann::json r;
  r["frames"] = frames;
  r["buildMode"] = services::BuildMode::Name(services::BuildMode::type());
  r["buildInfo"] = services::BuildInfoManager::buildInfo();
  r["scene"] = o.scene.empty() ? engine.activeSceneName() : o.scene;
  r["engineTime"] = engine.time();
  if (auto* root = ECSGame::GameRoot::instance) {
    r["gameTime"] = root->time();
    r["firstLaunch"] = root->firstLaunch();
    nlohmann::json names = nlohmann::json::array();
    // typeid on the dereferenced pointer names the controller's actual class, not the base class
    // the list is declared with.
    for (auto* c : root->controllers())
      names.push_back(platform::ecs::detail::ShortTypeName(boost::core::demangle(typeid(*c).name())));
    r["controllers"] = names;
  } else {
    r["gameTime"] = engine.time();
    r["firstLaunch"] = nullptr;
    r["controllers"] = nlohmann::json::array();
  }
  r["world"] = ECSGame::UnversionedJson::LiveWorldToJson();
  r["level"] = LevelReport();
  r["money"] = MoneyReport();
  r["boats"] = BoatsReport(engine);
  r["analytics"] = AnalyticsReport();
  r["stateHash"] = StateHashText(ComputeStateHash(engine));
  return r;
}

bool WriteReport(const nlohmann::json& report, const std::string& target) {
  const std::string text = report.dump(2) + "\n";
  if (target == "-") {
    std::cout << text << std::flush;
    return true;
  }
  std::ofstream out(target, std::ios::binary | std::ios::trunc);
  out << text;
  // A file that didn't open leaves the stream failed, so this one test covers the open as well as
  // the write.
  if (!out) {
    platform::Log::Error("Cannot write the report to " + target);
    return false;
  }
  return true;
}

// CLI11's PositiveNumber lets "nan" and "inf" through, and either freezes the game in its first frame.
CLI::Validator PositiveFiniteSeconds(std::string unit = "seconds") {
  return CLI::Validator(
      [unit](std::string& text) -> std::string {
        char* end = nullptr;
        const double v = std::strtod(text.c_str(), &end);
        // strtod stops at the first character it can't use: `end` still at the start means no
        // number, and `end` before the terminator means trailing text, as in "0.5x". The finite
        // test also refuses "1e999", which strtod turns into infinity.
        if (end == text.c_str() || *end != '\0' || !std::isfinite(v) || v <= 0)
          return "must be a positive finite number of " + unit + ", got '" + text + "'";
        // For CLI11 an empty string means the value passed; other text is the error shown to the
        // user.
        return {};
      },
      unit == "seconds" ? "SECONDS>0" : "N>0");
}

/// A whole count of at least `min`. CLI11's own range check would print the type's whole range.
CLI::Validator CountAtLeast(long long min) {
  return CLI::Validator(
      [min](std::string& text) -> std::string {
        long long v = 0;
        const char* end = text.data() + text.size();
        // from_chars takes no leading space or plus sign and stops at the first foreign character,
        // so "12abc" yields 12 with `at` short of the end. It reports overflow separately, which
        // gives a twenty-digit number its own message.
        const auto [at, ec] = std::from_chars(text.data(), end, v);
        if (ec == std::errc::result_out_of_range) return "is too large: '" + text + "'";
        if (ec != std::errc{} || at != end) return "must be a whole number, got '" + text + "'";
        if (v < min) return "must be " + std::to_string(min) + " or more, got " + text;
        return {};
      },
      "INT>=" + std::to_string(min));
}

/// Frame times as a real display gives them, but repeatable: mostly within a fifth of the nominal
/// delta, now and then a dropped frame or two.
class JitteredFrameClock final : public platform::IFrameClock {
 public:
  JitteredFrameClock(double nominal, uint64_t seed) : nominal_(nominal), state_(seed) {}
  [[nodiscard]] double NowSeconds() const override { return now_; }
  // Moves the clock by one frame. NowSeconds stays constant between calls, so all reads within a
  // frame agree.
  void Advance() {
    const double u = Uniform();
    // Both random numbers are drawn on each call, `u` first, so a frame always uses two steps of
    // the sequence. With a nominal 0.016 s and u = 0.5, the usual factor is 1.0 and the frame
    // takes 0.016 s; when the second draw is under 0.03 the factor is 2.5 and the frame takes 0.04
    // s. The ranges are 0.8 to 1.2 and 2 to 3.
    const double factor = Uniform() < 0.03 ? 2.0 + u : 0.8 + 0.4 * u;
    now_ += nominal_ * factor;
  }

 private:
  // splitmix64: the same sequence on every platform, unlike the standard distributions.
  double Uniform() {
    // The sum and the products are meant to wrap at 64 bits, which is defined for unsigned types
    // only; a signed state would break the sequence.
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    // Keeps the upper 53 bits, as many as a double holds exactly, and scales them by 2^-53. The
    // result is at least 0 and always below 1.
    return static_cast<double>(z >> 11) * 0x1.0p-53;
  }
  double nominal_;
  uint64_t state_;
  double now_ = 0;
};

}  // namespace

void InstallQuitSignals() {
  std::signal(SIGINT, OnSignal);
  std::signal(SIGTERM, OnSignal);
}

// Writes into `o` in place; options that aren't given keep the values the caller put there. An
// empty result means the run may start, while a number is the code to exit with at once. That can
// be 0, since CLI11 reports --help through the same exception as a mistake.
std::optional<int> ParseOptions(int argc, char** argv, AppOptions& o) {
  CLI::App cli{"Keelhart: shove the ship down the river."};
  cli.add_flag("--headless", o.headless, "Run without a window or drawing");
  cli.add_option("--frames", o.frames, "Run N frames, then quit through the normal quit path (0: no limit, the default)")
      ->check(CountAtLeast(0));
  cli.add_option("--dt", o.dt, "Fixed frame delta in seconds (deterministic runs)")->check(PositiveFiniteSeconds());
  cli.add_option("--dt-jitter", o.dtJitter,
                 "With --dt: vary each frame's delta around it like a real display's frame times, "
                 "deterministically from SEED")
      ->needs("--dt");
  cli.add_option("--data-dir", o.dataDir, "Folder for the save and settings (default: XDG data folder)");
  cli.add_option("--build-mode", o.buildMode, "Override the build mode: develop, test or release")
      ->check(CLI::IsMember({"develop", "test", "release"}, CLI::ignore_case));
  cli.add_option("--seed", o.seed, "Seed of the shared random source");
  cli.add_option("--collector", o.collector, "Deliver analytics events to this http(s) collector URL instead of the settings' one");
  cli.add_option("--scene", o.scene, "Start a developer scene instead of the game");
  cli.add_option("--report", o.report, "Write a JSON report at quit to FILE ('-' for standard output)");
  cli.add_flag("--autoplay", o.autoplay, "The bot plays: it starts levels and steers the tug with a synthesised finger");
  cli.add_option("--levels", o.levels, "With --autoplay: play N levels from the current one (default: every level once)")
      ->check(CountAtLeast(1))
      ->needs("--autoplay");
  cli.add_flag("--autoplay-lose", o.autoplayLose, "With --autoplay: ram the rocks until the ship sinks")->needs("--autoplay");
  cli.add_flag("--autoplay-advise", o.autoplayAdvise,
               "With --autoplay: print the bot's finger (\"advice down|move|up X Y\", window points) instead of "
               "applying it, for a script to carry out as real input")
      ->needs("--autoplay");
  cli.add_option_function<std::string>(
                     "--size",
                     [&o](const std::string& text) {
                       int w = 0, h = 0;
                       char x = 0, extra = 0;
                       // Exactly three conversions must succeed: "800x600" fills w, x and h,
                       // "800x" stops at two, and "800x600p" reaches four through `extra`.
                       if (std::sscanf(text.c_str(), "%d%c%d%c", &w, &x, &h, &extra) != 3 || (x != 'x' && x != 'X') ||
                           w < 1 || h < 1 || w > 16384 || h > 16384)
                         throw CLI::ValidationError("--size", "expected WxH with each side 1..16384, got '" + text + "'");
                       o.width = w;
                       o.height = h;
                       // Start needs to tell a chosen size from the default: in a headless replay
                       // a given size keeps the recorded screen size from being applied.
                       o.sizeGiven = true;
                     },
                     "Window size in points, WxH (default 540x960); with --headless, the screen the game lays out for");
  auto* fullscreen = cli.add_flag("--fullscreen", o.fullscreen, "Fill the screen");
  auto* shot = cli.add_option("--screenshot", o.screenshot,
                              "Write the last frame to FILE as a PNG (with --screenshot-every, every Nth frame too)");
  auto* every = cli.add_option("--screenshot-every", o.screenshotEvery,
                               "Also write every Nth frame to FILE with the frame number before the extension")
                    ->check(CountAtLeast(1))
                    ->needs(shot);
  // These three need a window or a renderer, and a headless run creates neither.
  for (auto* drawing : {fullscreen, shot, every}) drawing->excludes("--headless");
  auto* record = cli.add_option("--record", o.record, "Record the run to FILE as it goes (its start, frame deltas and input)");
  auto* replay = cli.add_option("--replay", o.replay,
                                "Play the recording FILE from its recorded start in a scratch data folder; exit 0 when "
                                "it ends in the recorded state, 3 when it differs");
  cli.add_option("--speed", o.speed, "With --replay: watch it in the window at N times its speed")
      ->check(PositiveFiniteSeconds("times"))
      ->needs(replay)
      ->excludes("--headless");
  cli.add_flag("--replay-any-build", o.replayAnyBuild, "With --replay: play a recording of another build all the same")
      ->needs(replay);
  cli.add_flag("--replay-any-commit", o.replayAnyCommit,
               "With --replay: play a recording of another build when the shipped data it pinned is the same here")
      ->needs(replay);
  // The recording decides these.
  for (const char* recorded : {"--record", "--seed", "--dt", "--dt-jitter", "--data-dir", "--build-mode", "--scene",
                               "--autoplay", "--frames"})
    replay->excludes(recorded);
  record->excludes(replay);
  // Without this option bugReportRing stays unset, which is how Start knows to pick the default.
  // The comparison with "on" is enough because the check below admits only "on" and "off".
  cli.add_option_function<std::string>(
         "--bug-report-ring", [&o](const std::string& v) { o.bugReportRing = v == "on"; },
         "on|off: keep the latest minutes of the run on disk for the developer panel's bug report (default: on in "
         "develop builds in a window)")
      ->check(CLI::IsMember({"on", "off"}))
      ->excludes(replay)
      ->excludes(record);
  try {
    cli.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    // Prints the help or the error text and gives the matching exit code.
    return cli.exit(e);
  }
  return std::nullopt;
}

// Everything a run owns, in the order it is made and the reverse of the order it goes: the replay's
// scratch folder outlives the run, the GL context outlives every mesh of the engine.
struct KeelhartRun::Parts {
  std::unique_ptr<ReplaySource> replaySource;
  // The options in force: the caller's, or in a replay those rebuilt from the recording. Code
  // after Start's first lines reads these, not the ones passed in.
  AppOptions o;
  // Also written into a recording's header, so that its replay can make the same choice.
  bool keepDebugSettings = false;
  std::optional<platform::ecs::World> world;
  std::unique_ptr<platform::Window> window;
  std::unique_ptr<platform::Renderer> renderer;
  std::unique_ptr<platform::InputPump> pump;
  // Holds pointers to the pump and its events, so it's declared after the pump and destroyed
  // before it. Null in a headless run and in a replay.
  std::unique_ptr<platform::SdlInputBackend> input;
  std::unique_ptr<AutoplayBot> bot;
  // Built around `input` and `bot`, hence declared after both.
  std::unique_ptr<AutoplayInput> botInput;
  // At most one of these two clocks exists: `jitter` for --dt with --dt-jitter, `steady` for a
  // recorded run that has neither a fixed delta nor a clock yet.
  std::unique_ptr<JitteredFrameClock> jitter;
  std::unique_ptr<platform::SteadyFrameClock> steady;
  std::unique_ptr<platform::replay::ReplayRecorder> recorderOwned;
  std::unique_ptr<platform::replay::ReplayRing> ring;
  /// The run's recorder: the plain one of --record or the bug report ring's.
  platform::replay::ReplayRecorder* recorder() const { return ring ? &ring->recorder() : recorderOwned.get(); }
  std::unique_ptr<platform::replay::ReplayPlayer> player;
  // Declared after the window, clocks, recorder and player it's given raw pointers to, so that
  // it's destroyed before them.
  std::unique_ptr<platform::Engine> engine;
  // Its references to the level view and camera are released before the engine goes, because it's
  // declared after the engine.
  CameraReport camera;
  // Frames completed so far; --frames is compared with this.
  long long ran = 0;
  double firstFrameMs = 0;
  std::chrono::steady_clock::time_point replayStart;
  // Set as Finish begins. From then on Frame, HandleEventsNow and RequestQuit do nothing, and the
  // destructor doesn't finish a second time.
  bool finished = false;
};

// Sets up a run as far as its first scene load. On failure it returns null with the reason in
// `exitCode`: 2 for an unknown scene, 1 for a window or --record file that can't be made, and
// whatever ReplaySource::Open set for a recording. The early returns all come before the engine is
// made, so the destructor of the half-built run skips Finish.
std::unique_ptr<KeelhartRun> KeelhartRun::Start(const AppOptions& given, int& exitCode) {
  using namespace CorvaneTools;
  exitCode = 0;
  std::unique_ptr<KeelhartRun> run(new KeelhartRun);
  run->p_ = std::make_unique<Parts>();
  Parts& p = *run->p_;
  // A replay runs with the recorded start's options, in a scratch data folder.
  if (!given.replay.empty()) {
    p.replaySource = ReplaySource::Open(given, exitCode);
    if (!p.replaySource) return nullptr;
  }
  p.o = p.replaySource ? p.replaySource->RecordedOptions(given) : given;
  const AppOptions& o = p.o;
  RegisterAllDevScenes();
  // Later code looks the scene up with at(), which throws on an unknown name; this check is what
  // allows that.
  if (!o.scene.empty() && !DevScenes().count(o.scene)) {
    std::cerr << "Unknown scene '" << o.scene << "'. Known scenes:";
    for (auto& [name, _] : DevScenes()) std::cerr << ' ' << name;
    if (DevScenes().empty()) std::cerr << " (none)";
    std::cerr << '\n';
    exitCode = 2;
    return nullptr;
  }

  // Comes before the data folder is captured and before the ring's folder and the shader cache
  // path are derived.
  if (!o.dataDir.empty()) platform::Application::SetPersistentDataPath(o.dataDir);
  if (!o.buildMode.empty())
    services::BuildModeSettings::instance()._mode = *services::BuildMode::Parse(o.buildMode);
  if (o.seed) Utils::SetSeed(*o.seed);
  if (!o.collector.empty()) services::AnalyticsSettings::instance().collectorUrl = o.collector;
  // A replay reaches nobody: its analytics stay in memory, its reminders are shown to no one.
  if (p.replaySource) {
    services::Analytics::Install(std::make_unique<services::AnalyticsDelivery>(services::AnalyticsDeliveryDef{}));
    platform::LocalNotifications::SetShower([](const platform::LocalNotification&) { return true; });
  }
  // The bug report's ring records like --record, into segments of its own in the data folder.
  bool useRing = o.record.empty() && !p.replaySource &&
              o.bugReportRing.value_or(services::BuildMode::type() == services::BuildModeType::Develop &&
                                       !o.headless && !o.autoplay && o.scene.empty());
  // A recording carries everything the run starts from, read before anything else reads it.
  platform::replay::RecorderDef recordDef;
  // The ring and --record share this capture but are never both on, since `useRing` needs an empty
  // --record. An explicit on or off replaces the whole default condition: "on" also works headless
  // or with the bot, but not in a replay.
  if (!o.record.empty() || useRing) {
    std::string error;
    if (!CaptureDataFolder(platform::Application::persistentDataPath(), recordDef.files, &error)) {
      if (useRing) {
        // The ring is a developer's aid: the game goes on without it.
        platform::Log::Error("The bug report's recording is off: " + error);
        useRing = false;
      } else {
        std::cerr << "Cannot record: " << error << '\n';
        exitCode = 1;
        return nullptr;
      }
    }
    // Without --seed, two 32-bit draws form one 64-bit seed, one of them multiplied by 2^32 to
    // fill the upper half. The shared random source is then seeded with it, so the header and the
    // run agree; a given seed was applied further up.
    recordDef.header.seed = o.seed ? *o.seed : std::random_device()() * 0x100000000ull + std::random_device()();
    if (!o.seed) Utils::SetSeed(recordDef.header.seed);
  }
  // The developer's chosen game speed carries over between interactive runs on this machine.
  p.keepDebugSettings = p.replaySource ? p.replaySource->keepDebugSettings() : !o.autoplay && !o.headless && !o.dt;
  if (p.keepDebugSettings) devtools::DebugSettings::KeepLocally();
  // A save that fails to load in a release build goes to the developers when mail is configured.
  services::EmailToDevs::InstallAsDeveloperSender();

  // main installs them before anything else; callers that start here get them too.
  InstallQuitSignals();

  p.world.emplace("Default World");
  // The active world is process-wide state; the destructor clears it once the parts are gone.
  platform::ecs::World::SetActive(&*p.world);
  if (!o.headless) {
    if (platform::Window::ChooseVideoDriver()) platform::Log::Info("No display found: drawing offscreen");
    platform::WindowDef wd;
    wd.width = o.width;
    wd.height = o.height;
    wd.fullscreen = o.fullscreen;
    std::string error;
    p.window = platform::Window::Create(wd, &error);
    if (!p.window) {
      std::cerr << "Cannot draw: " << error << " (use --headless to run without drawing)\n";
      exitCode = 1;
      return nullptr;
    }
    p.renderer = std::make_unique<platform::Renderer>(*p.window);
    p.renderer->SetSkipUnchangedFrames(true);  // a still screen (a paused game, a window) costs nothing
    platform::CanvasRenderer::warmUpPrograms = true;
    platform::Shader::SetBinaryCacheFolder(platform::Application::temporaryCachePath() / "Programs");
    // The window's pump handles close, focus and resize; the backend around it keeps the touch,
    // mouse and key state that the UI and the joystick read.
    p.pump = std::make_unique<platform::InputPump>(p.window.get());
    // A replay's input is the recorded one: the window's own never reaches the game.
    if (!p.replaySource) p.input = std::make_unique<platform::SdlInputBackend>(p.pump.get(), &p.pump->events());
    if (o.screenshotEvery > 0) p.renderer->SetScreenshotEvery(o.screenshotEvery, o.screenshot);
  } else {
    // No window to measure: the game lays out, aims and touches for the asked-for screen.
    platform::Screen::SetSize(o.width, o.height);
  }
  if (o.autoplay) {
    p.bot = std::make_unique<AutoplayBot>(AutoplayOptions{o.levels, o.autoplayLose});
    // Without a window `input` is null and the bot stands alone. The output stream is passed only
    // for --autoplay-advise.
    p.botInput = std::make_unique<AutoplayInput>(p.input.get(), *p.bot, o.autoplayAdvise ? &std::cout : nullptr);
  }
  platform::EngineDef def;
  // With both options --dt is just the centre that the jittered clock varies around, so it must
  // not reach the engine as a fixed delta too. Otherwise fixedFrameDelta takes --dt, or stays
  // empty without it.
  if (o.dt && o.dtJitter) {
    p.jitter = std::make_unique<JitteredFrameClock>(*o.dt, *o.dtJitter);
    def.frameClock = p.jitter.get();
  } else {
    def.fixedFrameDelta = o.dt;
  }
  // A recorded run starts, as its replay does, with no finger down and no key held.
  if (!o.record.empty() || useRing || p.replaySource) platform::Input::Reset();
  platform::IInputBackend* live = p.botInput ? static_cast<platform::IInputBackend*>(p.botInput.get()) : p.input.get();
  // A script supplied by the caller takes the place of the window's input, but the bot goes before
  // it.
  if (o.script && !p.botInput) live = o.script;
  // The recorder and the player take this callback before the engine exists, so it looks at
  // p.engine when called and gives 0 until then. Capturing `p` by reference holds because Parts
  // lives on the heap and owns everything that keeps the callback.
  auto stateHash = [&p] { return p.engine ? ComputeStateHash(*p.engine) : 0; };
  if (!o.record.empty() || useRing) {
    recordDef.path = o.record;
    recordDef.header.build = ThisBuild();
    recordDef.header.fixedDelta = def.fixedFrameDelta;
    recordDef.header.options = {{"buildMode", o.buildMode}, {"scene", o.scene}, {"keepDebugSettings", p.keepDebugSettings}};
    recordDef.header.pins = PinShippedData();
    // A run in real time has no clock of its own yet, so one is made here for the recorder to take
    // its frame times from.
    if (!def.fixedFrameDelta && !def.frameClock) {
      p.steady = std::make_unique<platform::SteadyFrameClock>();
      def.frameClock = p.steady.get();
    }
    recordDef.frameSource = def.frameClock;
    recordDef.stateHash = stateHash;
    std::string error;
    if (useRing) {
      platform::replay::RingDef rd;
      rd.folder = platform::Application::persistentDataPath() / "bug-report-ring";
      rd.segmentSeconds = o.bugReportSegmentSeconds;
      rd.maxBytes = o.bugReportRingBytes;
      rd.recorder = std::move(recordDef);
      // Supplies the data folder's files for a segment. A failed capture is only logged, and the
      // list is returned as it stands.
      rd.snapshot = [] {
        std::vector<platform::replay::CapturedFile> files;
        std::string why;
        if (!CaptureDataFolder(platform::Application::persistentDataPath(), files, &why))
          platform::Log::Error("The bug report's recording starts a segment without the data folder: " + why);
        return files;
      };
      p.ring = platform::replay::ReplayRing::Create(std::move(rd), &error);
      // `ring` stays null here and so does `recorderOwned`, so recorder() gives null, the wiring
      // below is skipped and the game runs unrecorded. A failed --record ends the start instead,
      // because the user asked for that file.
      if (!p.ring) platform::Log::Error("The bug report's recording is off: " + error);
    } else {
      p.recorderOwned = platform::replay::ReplayRecorder::Create(std::move(recordDef), &error);
      if (!p.recorderOwned) {
        std::cerr << "Cannot record: " << error << '\n';
        exitCode = 1;
        return nullptr;
      }
    }
    if (p.ring) {
      // The callback keeps a raw pointer to the ring, so it has to be withdrawn before the ring is
      // destroyed; Finish does that. The file on disk only carries the recording: it's read into
      // memory, removed, and handed to `done` as bytes.
      Keelhart::BugReport::SetRecordingSource([r = p.ring.get()](auto done) {
        const std::filesystem::path out = platform::Application::persistentDataPath() / "bug-report.khr";
        r->ComposeAfterFrame(out, [out, done](bool ok, const std::string& error) {
          std::ifstream in(out, std::ios::binary);
          std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
          // With an error_code, remove doesn't throw, so a file that can't be deleted doesn't stop
          // the bytes from being handed over.
          std::error_code ec;
          std::filesystem::remove(out, ec);
          // Reading through istreambuf_iterator leaves the stream's own flags alone, so `in` still
          // tells whether the file opened, even after its end was reached.
          if (ok && in)
            done(std::move(bytes), "");
          else
            done(std::nullopt, ok ? "cannot read " + out.string() : error);
        });
      });
    }
    if (platform::replay::ReplayRecorder* recorder = p.recorder()) {
      // The recorder wraps whatever input was chosen above and then becomes the backend the engine
      // gets.
      recorder->SetInner(live);
      if (p.pump) recorder->ObserveFocus(p.pump->focusChanged());
      // recordDef.frameSource took the original clock before this line replaces it: the recorder
      // reads that one, and the engine reads the recorder's.
      def.frameClock = recorder->frameClock();
      def.utcClock = &recorder->utcClock();
      live = recorder;
    }
  } else if (p.replaySource) {
    p.player = std::make_unique<platform::replay::ReplayPlayer>(p.replaySource->recording(), stateHash);
    // Only the window's close button is live; the recorded focus changes pause the game.
    if (p.pump) p.pump->SetFocusPausesApplication(false);
    // The pace of a replay is set in Frame, which sleeps only when --speed is given.
    if (p.renderer) p.renderer->SetPaced(false);
    p.player->SetInner(p.pump.get());
    // The recorded screen size is applied only where nothing else decides it: no window with a
    // size of its own and no --size from the caller.
    p.player->SetApplyScreenSize(!p.window && !o.sizeGiven);
    def.frameClock = p.player->frameClock();
    def.utcClock = &p.player->utcClock();
    live = p.player.get();
  }
  // Made after everything `def` points to. From here on the stateHash callback returns real
  // hashes.
  p.engine = std::make_unique<platform::Engine>(def);
  platform::Engine& engine = *p.engine;
  engine.SetRenderBackend(p.renderer.get());
  engine.SetInputBackend(live);
  platform::SceneObject* watch = engine.CreateObject("SignalWatch");
  // Keeps the watch across scene loads, so a signal is still noticed after the first scene is
  // left.
  watch->DontDestroyOnLoad();
  watch->AddComponent<SignalWatch>();

  if (o.scene.empty()) {
    RegisterGameScenes(engine);
    CVTGameRoot::InstallSafetyNet(engine);
    engine.LoadScene(kStartupSceneIndex);
  } else {
    const DevScene& dev = DevScenes().at(o.scene);
    engine.RegisterScene(0, o.scene, dev.build);
    engine.LoadScene(0);
  }
  // Taken after the setup, so the time spent on it doesn't count against the pace of --speed.
  p.replayStart = std::chrono::steady_clock::now();
  return run;
}

KeelhartRun::~KeelhartRun() {
  // A run that failed in Start has no engine and nothing to finish. The exit code is lost on this
  // path, so callers who need it call Finish themselves.
  if (p_ && p_->engine && !p_->finished) Finish();
  // Read before the reset, which destroys the replay source. The parts go first and the
  // process-wide services are closed after them, so destructors in the engine still find the
  // services open.
  const bool replayed = p_ && p_->replaySource;
  p_.reset();
  platform::ecs::World::SetActive(nullptr);
  CorvaneTools::services::Analytics::Close();
  if (replayed) platform::LocalNotifications::SetShower(nullptr);
  platform::PlayerPrefs::Close();
}

// Runs one frame and tells whether another may follow. With --frames 3 the third call still runs
// its frame but returns false, as `ran` is then 3; a fourth returns false without running
// anything.
bool KeelhartRun::Frame() {
  Parts& p = *p_;
  auto more = [&p] { return !p.finished && !p.engine->quitRequested() && (p.o.frames <= 0 || p.ran < p.o.frames); };
  if (!more()) return false;
  // Moved before anything else in the frame, so that the recorder and the engine both see the new
  // time.
  if (p.jitter) p.jitter->Advance();
  if (p.recorder()) p.recorder()->BeginFrame();
  // When the player has no frame to give, the run ends before the engine steps, so the state stays
  // as the last replayed frame left it.
  if (p.player && !p.player->BeginFrame()) return false;
  p.engine->Frame();
  // Sampled after the engine's step, so the boats and the camera are seen where this frame put
  // them. Skipped when nobody asked for a report.
  if (!p.o.report.empty() || p.o.reportToCaller) p.camera.Sample(*p.engine);
  if (p.ring)
    p.ring->EndFrame();
  else if (p.recorderOwned)
    p.recorderOwned->EndFrame();
  if (p.player) {
    p.player->EndFrame();
    // Each frame is due at its recorded time divided by the speed: second 10 at speed 2 falls 5 s
    // after the start. Deadlines counted from the start keep one slow frame from delaying all
    // later ones.
    if (p.o.speed)
      std::this_thread::sleep_until(p.replayStart + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                                        std::chrono::duration<double>(p.player->seconds() / *p.o.speed)));
  }
  // The count rises only after the frame's work, so this measures from the process start to the
  // end of the first frame.
  if (++p.ran == 1)
    p.firstFrameMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - p.o.processStart).count();
  return more();
}

void KeelhartRun::HandleEventsNow() {
  // Handles window events between frames. A headless run has no pump, and a finished one has
  // already quit its engine.
  if (p_->pump && !p_->finished) p_->pump->PollEvents(*p_->engine);
}

void KeelhartRun::RequestQuit() {
  // Only raises the request: Frame sees it at its next check and returns false, and Finish still
  // has to follow.
  if (p_->engine && !p_->finished) p_->engine->RequestQuit();
}

bool KeelhartRun::headless() const { return !p_->window; }

// Ends the run and returns its exit code. Only the first call does the work: a later one returns 0
// and leaves `reportOut` untouched, so callers must keep the first result.
int KeelhartRun::Finish(nlohmann::json* reportOut) {
  using namespace CorvaneTools;
  Parts& p = *p_;
  if (p.finished) return 0;
  p.finished = true;
  const AppOptions& o = p.o;
  platform::Engine& engine = *p.engine;
  int exitCode = 0;
  // Taken before the steps below, so the recording's end, the replay's verdict and the report's
  // replay block all use one and the same hash.
  const uint64_t finalHash = ComputeStateHash(engine);
  if (p.recorder()) p.recorder()->Finish(finalHash);
  // Withdraws the callback that holds a raw pointer to the ring, before the ring can be destroyed.
  Keelhart::BugReport::SetRecordingSource(nullptr);
  nlohmann::json replayReport;
  if (p.player) {
    const platform::replay::Recording& r = p.replaySource->recording();
    // The last argument says that the replay stopped short, for example at frame 90 of 100.
    exitCode = p.replaySource->Conclude(*p.player, finalHash, p.player->frame() < r.frames);
    // A recording without an end has no final hash, so recordedStateHash is null there. `result`
    // is fixed here, so a failed screenshot or report further down changes the exit code but not
    // this text.
    replayReport = {{"frames", p.player->frame()},
                    {"recordedFrames", r.frames},
                    {"recordedBuild", r.header.build.Text()},
                    {"recordedStateHash", r.end ? nlohmann::json(StateHashText(r.end->stateHash)) : nlohmann::json()},
                    {"replayedStateHash", StateHashText(finalHash)},
                    {"checkpointsChecked", p.player->checkpointsChecked()},
                    {"result", exitCode == 0 ? "same" : "differs"}};
    if (const auto& part = p.player->firstParting())
      replayReport["firstParting"] = {{"frame", part->frame},
                                      {"recorded", StateHashText(part->stateHash)},
                                      {"replayed", StateHashText(p.player->partingHash())},
                                      {"lastAgreeing", p.player->lastAgreeing()}};
  }
  nlohmann::json report = MakeReport(engine, o, p.ran);
  if (p.bot) report["autoplay"] = p.bot->ReportJson();
  report["camera"] = p.camera.Json();
  report["firstFrameMs"] = p.firstFrameMs;
  if (!replayReport.is_null()) report["replay"] = replayReport;
  if (p.renderer) {
    if (!o.screenshot.empty()) {
      std::string error;
      // A picture that can't be written makes the exit code 1, even where the replay had set
      // another, but the quit goes on so that the game still shuts down normally.
      if (!p.renderer->Capture(engine).WritePng(o.screenshot, &error)) {
        platform::Log::Error(error);
        exitCode = 1;
      }
    }
    const platform::RenderStatsSummary s = p.renderer->summary();
    const glm::ivec2 px = p.window->drawableSize();
    report["render"] = {{"frames", s.frames},
                        {"width", px.x},
                        {"height", px.y},
                        {"drawCalls", s.drawCalls},
                        {"triangles", s.triangles},
                        {"cpuFrameMs", s.cpuFrameMs},
                        {"maxCpuFrameMs", s.maxCpuFrameMs},
                        {"medianCpuFrameMs", s.medianCpuFrameMs},
                        {"p95CpuFrameMs", s.p95CpuFrameMs},
                        {"maxLaterCpuFrameMs", s.maxLaterCpuFrameMs},
                        {"drawnFrames", p.renderer->drawnFrames()},
                        {"renderMs", s.renderMs},
                        {"videoDriver", p.window->videoDriver()},
                        {"glRenderer", p.window->glRenderer()}};
  }
  // Runs after the shared blocks are filled in, so the scene's function can add to them or replace
  // them.
  if (!o.scene.empty() && DevScenes().at(o.scene).report) DevScenes().at(o.scene).report(report);
  // A report to the developers still on its way gets a little time before the quit cuts it off.
  const auto graceStart = std::chrono::steady_clock::now();
  // Both waits share ten seconds: if the mail takes 4, the analytics batch has about 6 left.
  services::SmtpTransport::FinishPending(10);
  // So does an analytics batch, within the same grace: cut off, the next run would send it again.
  services::Analytics::FinishInFlight(
      10 - std::chrono::duration<double>(std::chrono::steady_clock::now() - graceStart).count());
  // Quits after everything has been read from the engine but before the file is written, so a
  // report that can't be written doesn't stand in the way of the normal quit.
  engine.Quit();
  if (!o.report.empty() && !WriteReport(report, o.report)) exitCode = 1;
  // Moved out last, because WriteReport still needs the contents.
  if (reportOut) *reportOut = std::move(report);
  return exitCode;
}

// Returns Start's code when no run came about, otherwise the one from Finish.
int RunKeelhart(const AppOptions& o) {
  int exitCode = 0;
  auto run = KeelhartRun::Start(o, exitCode);
  if (!run) return exitCode;
  while (run->Frame()) {
  }
  return run->Finish();
}

}  // namespace Keelhart::app
