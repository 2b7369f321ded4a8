/*
 * Answers where the game keeps its data, where its shipped assets lie and how links are opened,
 * from one process-wide state. Both folders are worked out on first request and then remembered,
 * unless a setter has supplied a path before. Their getters return references into that state, so
 * a later setter call changes what an earlier caller's reference shows.
 */
#include "platform/core/Application.h"

#include <SDL.h>

#include <cstdlib>
#include <system_error>

#include "platform/core/BuildStamp.h"
#include "platform/core/Log.h"

#ifndef KEELHART_ASSETS_DIR
#define KEELHART_ASSETS_DIR "assets"
#endif

namespace platform {
namespace fs = std::filesystem;
namespace {

struct AppState {
  fs::path dataPath;
  bool dataPathReady = false;
  fs::path assetsPath;
  std::function<void(const std::string&)> openUrl;
  NetworkReachability reachability = NetworkReachability::ReachableViaLocalAreaNetwork;
};

AppState& State() {
  static AppState s;
  return s;
}

fs::path DefaultDataPath() {
  // A variable that is set but empty counts as unset, and the next choice is tried.
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return fs::path(xdg) / "Keelhart";
  if (const char* home = std::getenv("HOME"); home && *home) return fs::path(home) / ".local/share/Keelhart";
  return fs::current_path() / "KeelhartData";
}

fs::path FindAssets() {
  if (const char* env = std::getenv("KEELHART_ASSETS"); env && *env) return env;
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (!ec) {
    // Climbs from the executable's folder and stops before the root: /opt/game/bin/run tries
    // /opt/game/bin, /opt/game, then /opt. Looking for settings inside assets keeps an unrelated
    // folder named assets from matching.
    for (fs::path dir = exe.parent_path(); !dir.empty() && dir != dir.root_path(); dir = dir.parent_path()) {
      if (fs::is_directory(dir / "assets" / "settings", ec)) return dir / "assets";
    }
  }
  return KEELHART_ASSETS_DIR;
}

}  // namespace

std::string Application::identifier() { return "com.corvane.keelhart"; }
std::string Application::version() { return BuildStamp::version; }
std::string Application::productName() { return "Keelhart"; }
std::string Application::platform() { return "LinuxPlayer"; }

const fs::path& Application::persistentDataPath() {
  auto& s = State();
  if (!s.dataPathReady) {
    if (s.dataPath.empty()) s.dataPath = DefaultDataPath();
    std::error_code ec;
    fs::create_directories(s.dataPath, ec);
    if (ec) Log::Error("Cannot create the data folder " + s.dataPath.string() + ": " + ec.message());
    // Set even after a failure, so the error is logged once and the path is returned regardless
    // until another is set.
    s.dataPathReady = true;
  }
  return s.dataPath;
}

void Application::SetPersistentDataPath(fs::path path) {
  auto& s = State();
  s.dataPath = std::move(path);
  // The next read creates the new folder; an empty path brings back the default.
  s.dataPathReady = false;
}

const fs::path& Application::assetsPath() {
  auto& s = State();
  if (s.assetsPath.empty()) s.assetsPath = FindAssets();
  return s.assetsPath;
}

void Application::SetAssetsPath(fs::path path) { State().assetsPath = std::move(path); }

void Application::OpenURL(const std::string& url) {
  auto& s = State();
  if (s.openUrl) {
    s.openUrl(url);
    return;
  }
  // SDL hands the link to the desktop without a shell, so the text cannot become a command.
  if (SDL_OpenURL(url.c_str()) != 0) Log::Warning("Cannot open " + url + ": " + SDL_GetError());
}

void Application::SetOpenUrlHandler(std::function<void(const std::string&)> handler) {
  State().openUrl = std::move(handler);
}

NetworkReachability Application::internetReachability() { return State().reachability; }
void Application::SetInternetReachability(NetworkReachability r) { State().reachability = r; }

}  // namespace platform
