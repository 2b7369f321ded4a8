#pragma once
#include <filesystem>
#include <optional>
#include <functional>
#include <string>

namespace platform {

enum class NetworkReachability { NotReachable = 0, ReachableViaCarrierDataNetwork = 1, ReachableViaLocalAreaNetwork = 2 };

/// Facts about the running application and the services of the platform around it.
class Application {
 public:
  [[nodiscard]] static std::string identifier();
  [[nodiscard]] static std::string version();
  /// The product's name as players see it.
  [[nodiscard]] static std::string productName();
  /// The running platform's name ("LinuxPlayer" on desktop Linux).
  [[nodiscard]] static std::string platform();
  [[nodiscard]] static bool isEditor() { return false; }
  [[nodiscard]] static bool isMobile() { return false; }

  /// The folder for saves and prefs: the override when set (--data-dir), else
  /// $XDG_DATA_HOME/Keelhart, else ~/.local/share/Keelhart. Created on first use.
  [[nodiscard]] static const std::filesystem::path& persistentDataPath();
  static void SetPersistentDataPath(std::filesystem::path path);

  /// The folder for files the game can make again (GL program binaries): "Cache" in the data
  /// folder, so that a run with its own data folder keeps its caches to itself.
  [[nodiscard]] static std::filesystem::path temporaryCachePath() { return persistentDataPath() / "Cache"; }

  /// The folder of shipped data (settings assets, shaders, levels): KEELHART_ASSETS, else an
  /// "assets" folder beside or above the executable, else the source tree's.
  /// The shipped assets: KEELHART_ASSETS when set, else the `assets` folder found above the
  /// executable (a build inside the source tree) or in its install prefix's share/keelhart.
  [[nodiscard]] static const std::filesystem::path& assetsPath();
  /// The first `relative` path that exists beside the executable or in a folder above it; none
  /// when the executable's place is unknown or nothing matches.
  [[nodiscard]] static std::optional<std::filesystem::path> FindAboveExecutable(const std::filesystem::path& relative);
  /// A shipped data folder: `sourceRelative` found above the executable (a build inside the
  /// source tree), else share/keelhart/`installName` in the install prefix, else `installName`
  /// relative to the working folder.
  [[nodiscard]] static std::filesystem::path FindDataFolder(const std::filesystem::path& sourceRelative,
                                                            const std::string& installName);
  static void SetAssetsPath(std::filesystem::path path);

  /// Opens a link with the desktop's handler; tests replace the handler.
  static void OpenURL(const std::string& url);
  static void SetOpenUrlHandler(std::function<void(const std::string&)> handler);

  [[nodiscard]] static NetworkReachability internetReachability();
  static void SetInternetReachability(NetworkReachability r);
};

}  // namespace platform
