#pragma once
#include <filesystem>
#include <functional>
#include <string>
#include <typeindex>
#include <vector>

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

  /// Whether the running program has a controller of that type (its own or a base type).
  using HasController = std::function<bool(std::type_index controller)>;

  /// How many saves that failed to load are kept beside the save; older ones are removed.
  static constexpr int kKeptBrokenSaves = 3;

  /// Writes the live world to path(); false when that failed, leaving the old save. The first
  /// failure of a run of them is logged, and the save that works again. Also false while a save
  /// that failed to load could not be moved aside, so that it is never replaced.
  static bool SaveWorld();
  /// Replaces the live world with the save. False when there is no save, it cannot be read, its
  /// header check fails, it does not convert, or (with hasController) it lacks the one entity of
  /// a singleton component that one of the program's controllers reads. Errors are logged; in a
  /// Release build a save that failed to convert is sent to the developers. A save that is there
  /// and did not load is then moved aside as "<save>.broken-<UTC time>" (logged) before anything
  /// can replace it. onMigratedFromTo runs after a successful load of a save whose data version
  /// differs from the current one.
  static bool TryLoadWorld(const MigratedFromTo& onMigratedFromTo, const HasController& hasController = {});
  /// The load of TryLoadWorld from any file, without the report to the developers and without
  /// moving the file. hasController as in TryLoadWorld; without it no singleton is checked.
  static bool TryLoadWorldFrom(const std::filesystem::path& file, const MigratedFromTo& onMigratedFromTo,
                               const HasController& hasController = {});
  /// Why the live world does not hold exactly one entity of each singleton component whose
  /// controller the program has: one text per such component, empty when all is well.
  static std::vector<std::string> MissingSingletons(const HasController& hasController);
  /// The saves kept aside by failed loads, oldest first.
  static std::vector<std::filesystem::path> BrokenSaves();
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
