#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "CorvaneTools/settings/BalanceSettings.h"

namespace CorvaneTools::devtools {

/// The balance as text, to keep tuning on the device across runs or hand it to the developers:
/// one block per balance component, "TypeName:\n" then its fields as one JSON line, then "\n\n".
///
/// Blocks are matched to components by the type their header names (the k-th block of a type to
/// the k-th component of that type), so a text exported before the set of components changed can
/// never pour one component's values into another. An import applies every block or none.
class ConfigExportImport {
 public:
  /// The file name inside the persistent data folder.
  static constexpr const char* kFileName = "SaveBalance.dat";
  /// Larger balance texts are refused unread.
  static constexpr uint64_t kMaxTextBytes = uint64_t(4) << 20;

  struct ImportResult {
    bool ok = true;
    /// Components whose values the text set.
    int applied = 0;
    /// The block (1-based), its type and the field at fault; empty when ok.
    std::string error;
  };

  /// The balance file in the persistent data folder.
  [[nodiscard]] static std::filesystem::path path();
  /// The exported components: every live balance component except per-location ones, sorted by
  /// type name (creation order among components of one type).
  [[nodiscard]] static std::vector<BalanceSettingsBase*> GetBalanceSettings();
  [[nodiscard]] static std::string Export();
  /// -1 for an empty text, otherwise the number of "\n\n" in it (after Windows line ends are
  /// made plain, so a text edited on Windows counts the same).
  [[nodiscard]] static int GetConfigsCount(const std::string& text);
  /// Applies the text's blocks to the exported components; on any fault nothing changes, the
  /// fault is logged and returned. An empty text does nothing.
  static ImportResult Import(const std::string& text);
  /// The file's text; none when there is no file (a file that cannot be read is logged).
  [[nodiscard]] static std::optional<std::string> TryReadFile();
  /// Writes Export() to the file, replacing it whole; false (logged) on failure.
  static bool Save();
  /// Imports the file; a missing file does nothing.
  static ImportResult Load();
  static void Copy();
  static ImportResult Paste();
  static void ClearSave();
  [[nodiscard]] static bool saveExists();

  // What the developer panel's buttons call.
  static void OnSavePressed() { Save(); }
  static void OnLoadPressed() { Load(); }
  static void OnCopyPressed() { Copy(); }
  static void OnClearSavePressed() { ClearSave(); }
  static void OnApplyFromClipboardPressed() { Paste(); }

  /// Called at the creation of each balance component outside release builds: once the saved
  /// text's block count equals the number of exported components, the text is imported.
  static void AutoImport(std::optional<std::string>& loadedText, uint64_t& readVersion);
  /// Switches the automatic import off and on (release builds never run it).
  static inline bool autoImportEnabled = true;

 private:
  /// Counts the game's own writes of the file (from 1), so that a type's cached text is read again
  /// after a save: a balance saved mid-run applies to every balance component made after it.
  static inline uint64_t fileVersion_ = 1;
  /// `source` names where the text came from in the log line of a refusal.
  static ImportResult ImportFrom(const std::string& text, const std::string& source);
};

}  // namespace CorvaneTools::devtools
