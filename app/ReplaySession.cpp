/*
 * Decides whether a recorded run may be played on this build, prepares the folder it plays in and
 * judges the outcome. A run's starting state is described twice: shipped files as content hashes,
 * data-folder files as copied bytes. Open compares the recording's hashes with freshly computed
 * ones, then writes the copied bytes into a new scratch folder that the returned source owns until
 * it is destroyed. RecordedOptions points a run at that folder, and Conclude turns the finished
 * run's checkpoints and final hash into an exit code. PrintRecordingInfo stands apart: it reads a
 * recording and prints it without applying those checks.
 */
#include "app/ReplaySession.h"

#include <stdlib.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <system_error>

#include "CorvaneTools/devtools/ConfigExportImport.h"
#include "CorvaneTools/devtools/DebugSettings.h"
#include "app/StateHash.h"
#include "game/levels/build/LevelTemplates.h"
#include "platform/core/Application.h"
#include "platform/core/BuildStamp.h"

namespace Keelhart::app {
namespace fs = std::filesystem;
using platform::replay::CapturedFile;
using platform::replay::Recording;

namespace {

// Size is checked before anything is allocated, so a file above the recording limit fails with
// `out` untouched. `error` may be null for callers that simply skip what they cannot read.
bool ReadWhole(const fs::path& path, std::vector<uint8_t>& out, std::string* error) {
  std::error_code ec;
  const auto size = fs::file_size(path, ec);
  if (ec || size > platform::replay::kMaxCapturedFileBytes) {
    if (error) *error = path.string() + (ec ? ": " + ec.message() : ": larger than a recording holds");
    return false;
  }
  std::ifstream in(path, std::ios::binary);
  out.resize(static_cast<size_t>(size));
  // An empty file skips the read, yet a failed open is still caught below. A file that shrank
  // after its size was taken makes the read fall short, which sets the stream's fail state and is
  // reported too.
  if (size > 0) in.read(reinterpret_cast<char*>(out.data()), static_cast<std::streamsize>(size));
  if (!in) {
    if (error) *error = path.string() + ": cannot be read";
    return false;
  }
  return true;
}

/// Every regular file under `folder` whose name ends in `ext`, by its path relative to `folder`.
void PinFolder(const fs::path& folder, const std::string& prefix, const std::string& ext,
               std::map<std::string, std::string>& pins) {
  // The error-code overloads keep a missing folder from throwing: the loop then does not run and
  // the folder adds no pins.
  std::error_code ec;
  for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    if (!it->is_regular_file(ec) || it->path().extension() != ext) continue;
    std::vector<uint8_t> bytes;
    // An unreadable or oversized file gets no pin. If the recording has one for it, Open lists the
    // name as missing here.
    if (!ReadWhole(it->path(), bytes, nullptr)) continue;
    // generic_string uses forward slashes on every platform, so names compare equal across
    // systems: AdsSettings.json directly under the settings folder becomes
    // "settings/AdsSettings.json".
    pins[prefix + fs::relative(it->path(), folder, ec).generic_string()] = platform::replay::ContentHash(bytes);
  }
}

std::string HashText(uint64_t h) { return StateHashText(h); }

}  // namespace

const std::vector<std::string>& CapturedDataFiles() {
  // The journal and write-ahead log travel with the database because SQLite may keep state there
  // that the main file alone lacks. Open also uses this list as the set of names a recording may
  // carry, so a name dropped here makes older recordings that contain it unplayable.
  static const std::vector<std::string> names = {
      "SaveWorld.dat", "prefs.sqlite", "prefs.sqlite-journal", "prefs.sqlite-wal",
      CorvaneTools::devtools::ConfigExportImport::kFileName, CorvaneTools::devtools::DebugSettings::kLocalFileName};
  return names;
}

platform::replay::BuildIdentity ThisBuild() {
  using platform::BuildStamp;
  return {BuildStamp::version, BuildStamp::buildNumber, BuildStamp::commit, BuildStamp::date};
}

std::map<std::string, std::string> PinShippedData() {
  std::map<std::string, std::string> pins;
  const fs::path& assets = platform::Application::assetsPath();
  PinFolder(assets / "settings", "settings/", ".json", pins);
  std::vector<uint8_t> manifest;
  if (ReadWhole(assets / "build_manifest.json", manifest, nullptr))
    pins["build_manifest.json"] = platform::replay::ContentHash(manifest);
  PinFolder(Keelhart::LevelsFolder(), "levels/", ".json", pins);
  return pins;
}

// A file that does not exist is skipped and still counts as success; one that exists but cannot be
// read fails the whole capture, leaving the files read before it in `out`.
bool CaptureDataFolder(const fs::path& folder, std::vector<CapturedFile>& out, std::string* error) {
  for (const std::string& name : CapturedDataFiles()) {
    std::error_code ec;
    if (!fs::is_regular_file(folder / name, ec)) continue;
    CapturedFile f;
    f.name = name;
    if (!ReadWhole(folder / name, f.bytes, error)) return false;
    out.push_back(std::move(f));
  }
  return true;
}

std::unique_ptr<ReplaySource> ReplaySource::Open(const AppOptions& o, int& exitCode) {
  // Set up front so that every early return below reports 2; it becomes 0 only after the scratch
  // folder is filled.
  exitCode = 2;
  std::string error;
  std::optional<Recording> r = platform::replay::ReadRecordingFile(o.replay, &error);
  if (!r) {
    std::cerr << "Cannot replay " << error << '\n';
    return nullptr;
  }
  const platform::replay::BuildIdentity here = ThisBuild();
  // Either override flag gets past a build mismatch, but --replay-any-commit still has to pass the
  // shipped-data check further down.
  if (!r->header.build.SameCode(here)) {
    if (!o.replayAnyBuild && !o.replayAnyCommit) {
      std::cerr << "Cannot replay " << o.replay << ": it was recorded by build " << r->header.build.Text()
                << ", this is build " << here.Text()
                << ". A run only reproduces on the build that made it; --replay-any-build plays it anyway, "
                   "--replay-any-commit when the shipped data is the same.\n";
      return nullptr;
    }
    std::cerr << "Replaying a recording of build " << r->header.build.Text() << " on build " << here.Text()
              << (o.replayAnyBuild ? " (--replay-any-build)" : " (--replay-any-commit)") << ": it may well differ.\n";
  }
  const auto pins = PinShippedData();
  std::vector<std::string> changed;
  for (const auto& [name, hash] : r->header.pins) {
    auto it = pins.find(name);
    if (it == pins.end())
      changed.push_back(name + " (missing here)");
    else if (it->second != hash)
      changed.push_back(name + " (changed)");
  }
  // The second pass finds files the recording never pinned, which the first pass, walking the
  // recorded names, cannot see.
  for (const auto& [name, hash] : pins)
    if (!r->header.pins.count(name)) changed.push_back(name + " (new here)");
  if (!changed.empty()) {
    std::string list;
    // Long lists are cut at ten names: 13 differences print ten and then ", and 3 more".
    for (size_t i = 0; i < changed.size() && i < 10; ++i) list += (i ? ", " : "") + changed[i];
    if (changed.size() > 10) list += ", and " + std::to_string(changed.size() - 10) + " more";
    if (!o.replayAnyBuild) {
      std::cerr << "Cannot replay " << o.replay << ": the shipped data differs from the recorded run's: " << list
                << ". --replay-any-build plays it anyway.\n";
      return nullptr;
    }
    std::cerr << "The shipped data differs from the recorded run's (--replay-any-build): " << list << '\n';
  }
  // Each name is joined to the scratch path below, so it must equal a listed name exactly; one
  // with a folder part matches none.
  for (const CapturedFile& f : r->files) {
    if (std::find(CapturedDataFiles().begin(), CapturedDataFiles().end(), f.name) == CapturedDataFiles().end()) {
      std::cerr << "Cannot replay " << o.replay << ": it carries a file the game does not keep: " << f.name << '\n';
      return nullptr;
    }
  }

  // mkdtemp replaces the six X characters in place, so afterwards `scratch` holds the real folder
  // name.
  std::string scratch = (fs::temp_directory_path() / "keelhart-replay-XXXXXX").string();
  if (!::mkdtemp(scratch.data())) {
    std::cerr << "Cannot replay " << o.replay << ": no scratch data folder in " << fs::temp_directory_path() << '\n';
    return nullptr;
  }
  // Built before the files are written, so that a failed write destroys the source and its
  // destructor removes the half-filled folder. The recording has been moved out of `r`; use
  // `recording_` from here on.
  std::unique_ptr<ReplaySource> source(new ReplaySource(o.replay, std::move(*r), scratch));
  for (const CapturedFile& f : source->recording_.files) {
    std::ofstream out(source->dataDir_ / f.name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(f.bytes.data()), static_cast<std::streamsize>(f.bytes.size()));
    if (!out) {
      std::cerr << "Cannot replay " << o.replay << ": cannot write " << (source->dataDir_ / f.name) << '\n';
      return nullptr;
    }
  }
  exitCode = 0;
  return source;
}

ReplaySource::~ReplaySource() {
  // The error code keeps remove_all from throwing out of a destructor; a folder that cannot be
  // removed is left behind.
  std::error_code ec;
  fs::remove_all(dataDir_, ec);
}

AppOptions ReplaySource::RecordedOptions(const AppOptions& o) const {
  const auto& h = recording_.header;
  // Starts from the caller's options, so whatever is not overwritten below, such as the report
  // path, stays as given.
  AppOptions r = o;
  r.dataDir = dataDir_.string();
  r.seed = h.seed;
  // A recording without a fixed delta clears a --dt from the command line, and the jitter seed
  // goes as well.
  r.dt = h.fixedDelta;
  r.dtJitter.reset();
  // A missing or non-string entry reads as empty, which for the build mode means the settings
  // asset and for the scene means the normal game.
  auto text = [&](const char* key) {
    auto it = h.options.find(key);
    return it != h.options.end() && it->is_string() ? it->get<std::string>() : std::string();
  };
  r.buildMode = text("buildMode");
  if (r.buildMode != "develop" && r.buildMode != "test" && r.buildMode != "release") r.buildMode.clear();
  r.scene = text("scene");
  // The recorded screen, unless another was asked for (--size, in a window or headless).
  if (!o.sizeGiven) {
    r.width = h.screen.x;
    r.height = h.screen.y;
  }
  return r;
}

bool ReplaySource::keepDebugSettings() const {
  auto it = recording_.header.options.find("keepDebugSettings");
  return it != recording_.header.options.end() && it->is_boolean() && it->get<bool>();
}

int ReplaySource::Conclude(const platform::replay::ReplayPlayer& player, uint64_t replayedHash, bool stoppedEarly) const {
  const Recording& r = recording_;
  std::cout << "Replayed " << player.frame() << " of " << r.frames << " frames of " << path_ << " (build "
            << r.header.build.Text() << ")\n";
  if (!r.truncation.empty()) std::cout << "The recording ends early: " << r.truncation << '\n';
  if (stoppedEarly) std::cout << "The replay stopped before the recording's end (the game quit at frame " << player.frame() << ")\n";
  // Agreement needs every compared checkpoint to match. With a recorded end, the final hash must
  // match and the replay must not have stopped early: equal hashes after an early quit still
  // return 3. Without an end, the checkpoints alone decide.
  bool same = !player.firstParting();
  if (r.end) {
    std::cout << "recorded stateHash " << HashText(r.end->stateHash) << '\n';
    same = same && r.end->stateHash == replayedHash && !stoppedEarly;
  } else {
    std::cout << "recorded stateHash none (the run was cut off; " << player.checkpointsChecked()
              << " checkpoints compared)\n";
  }
  std::cout << "replayed stateHash " << HashText(replayedHash) << '\n';
  if (const auto& part = player.firstParting()) {
    std::cout << "The checkpoints part at frame " << part->frame << " (recorded " << HashText(part->stateHash)
              << ", replayed " << HashText(player.partingHash()) << "); the last that agrees is at frame "
              << player.lastAgreeing() << '\n';
  }
  if (!same)
    std::cout << "The replay differs from the recording.\n";
  else
    std::cout << (r.end ? "The replay reproduces the recording.\n" : "The replay reproduces the recording up to where it stops.\n");
  return same ? 0 : 3;
}

int PrintRecordingInfo(const std::string& path, std::ostream& out, std::ostream& err) {
  std::string error;
  const std::optional<Recording> r = platform::replay::ReadRecordingFile(path, &error);
  if (!r) {
    err << "Cannot read " << error << '\n';
    return 2;
  }
  const auto& h = r->header;
  out << "file: " << path << " (" << r->bytes.size() << " bytes)\n";
  out << "build: " << h.build.Text() << (h.build.SameCode(ThisBuild()) ? " (this build)" : " (another build)") << '\n';
  out << "seed: " << h.seed << '\n';
  char seconds[64];
  std::snprintf(seconds, sizeof seconds, "%.3f", r->seconds);
  out << "length: " << r->frames << " frames, " << seconds << " s";
  if (h.fixedDelta) out << " (fixed delta " << *h.fixedDelta << " s)";
  out << '\n';
  // Guards the division for a recording of no length. 30000 bytes over 90 seconds gives 30000 * 60
  // / 90 = 20000 bytes per minute.
  if (r->seconds > 0) {
    std::snprintf(seconds, sizeof seconds, "%.0f", static_cast<double>(r->bytes.size()) * 60.0 / r->seconds);
    out << "size: " << seconds << " bytes per minute\n";
  }
  out << "screen: " << h.screen.x << "x" << h.screen.y << '\n';
  out << "start: " << h.startUtcMs << " ms UTC since 1970\n";
  out << "options: " << h.options.dump() << '\n';
  out << "files:";
  for (const auto& f : r->files) out << ' ' << f.name << " (" << f.bytes.size() << " bytes)";
  out << (r->files.empty() ? " none\n" : "\n");
  out << "pins: " << h.pins.size() << " shipped files\n";
  out << "end: ";
  if (r->end)
    out << "frame " << r->end->frame << ", stateHash " << HashText(r->end->stateHash) << '\n';
  else
    out << "none (" << r->truncation << ")\n";
  // The count leaves out one entry, as the loop below leaves out frame 0: four checkpoints
  // starting at frame 0 print as 3. The empty case is handled first because an unsigned 0 - 1
  // would wrap to a huge number.
  out << "checkpoints: " << (r->checkpoints.empty() ? 0 : r->checkpoints.size() - 1) << '\n';
  for (const auto& c : r->checkpoints)
    if (c.frame > 0) out << "  frame " << c.frame << " " << HashText(c.stateHash) << '\n';
  return 0;
}

}  // namespace Keelhart::app
