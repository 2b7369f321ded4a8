#pragma once
#include <filesystem>
#include <functional>
#include <string>

namespace CorvaneTools::ECSGame {

/// The save file of the world: where it is, saving, loading, deleting, and reporting a broken one.
class Serialization {
 public:
  using MigratedFromTo = std::function<void(int versionFrom, int versionTo)>;
  /// Sends a broken or requested save to the developers: the reason is the subject, the Base64
  /// text of the file the body. Runs its work in the background and reports nothing back.
  using DeveloperSender = std::function<void(const std::string& reason, const std::string& base64)>;

  /// The persistent data folder followed by "/SaveWorld.dat".
  static std::filesystem::path path();
  /// Whether the latest load attempt failed to turn the save back into a live world.
  static inline bool migrationFailing = false;

  /// Writes the live world to path(); false (logged) when that failed, leaving the old save.
  static bool SaveWorld();
  /// Replaces the live world with the save. False when there is no save, its header check fails,
  /// or it does not convert; errors are logged and, in a Release build, a save that failed to
  /// convert is sent to the developers. onMigratedFromTo runs after a successful load of a save
  /// whose data version differs from the current one.
  static bool TryLoadWorld(const MigratedFromTo& onMigratedFromTo);
  /// The load of TryLoadWorld from any file, without the report to the developers.
  static bool TryLoadWorldFrom(const std::filesystem::path& file, const MigratedFromTo& onMigratedFromTo);
  static bool saveExists();
  static void DeleteSave();
  /// Destroys every entity of the active world.
  static void ClearWorld();
  static void SendSaveToDeveloper(const std::string& reason);
  /// Writes the bytes of a Base64 text as the save file; the next start loads it. False (logged)
  /// for a text that is empty or not Base64, leaving the save as it was.
  static bool ApplySaveFromStr(const std::string& saveStr);

  /// The e-mail sender; until one is set, sending only logs that none is configured.
  static void SetDeveloperSender(DeveloperSender sender);
};

}  // namespace CorvaneTools::ECSGame
