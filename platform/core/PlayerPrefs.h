#pragma once
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/core/SqliteFile.h"

struct sqlite3;

namespace platform {

/// A key-value store of integers, floats and texts in an SQLite file. Every write is its own
/// transaction, so a crash never leaves a half-written store. A write that fails (a full disk) is
/// kept in memory, read back from there and written with the next write that works; the first
/// failure of a run of them is logged.
class KeyValueStore {
 public:
  /// Opens (or creates) the store. A file that is not a usable database is reported with its
  /// path, moved aside (nothing is deleted) and replaced by an empty store. When the file cannot be
  /// reached (locked by another program, an unusable folder) or even the replacement fails, it is
  /// left alone and the store lives in memory for this run.
  explicit KeyValueStore(const std::filesystem::path& file);
  ~KeyValueStore();
  KeyValueStore(const KeyValueStore&) = delete;
  KeyValueStore& operator=(const KeyValueStore&) = delete;

  [[nodiscard]] bool HasKey(const std::string& key) const;
  void DeleteKey(const std::string& key);
  void DeleteAll();

  [[nodiscard]] int GetInt(const std::string& key, int defaultValue = 0) const;
  void SetInt(const std::string& key, int value);
  [[nodiscard]] float GetFloat(const std::string& key, float defaultValue = 0) const;
  void SetFloat(const std::string& key, float value);
  [[nodiscard]] std::string GetString(const std::string& key, const std::string& defaultValue = "") const;
  void SetString(const std::string& key, const std::string& value);

  [[nodiscard]] const std::filesystem::path& file() const { return file_; }
  [[nodiscard]] bool inMemory() const { return inMemory_; }

 private:
  using OpenResult = SqliteOpen;
  /// On failure `why` says what went wrong.
  OpenResult Open(const std::filesystem::path& file, std::string& why);
  void OpenInMemory();
  struct Row {
    int type;
    long long i;
    double f;
    std::string s;
  };
  [[nodiscard]] std::optional<Row> Read(const std::string& key) const;
  /// Keeps the change (none: the key is deleted) and writes every kept change.
  void Write(const std::string& key, std::optional<Row> row);
  bool WriteUnwritten(std::string& error);
  void ReportWrite(bool written, const std::string& what, const std::string& error);

  std::filesystem::path file_;
  sqlite3* db_ = nullptr;
  bool inMemory_ = false;
  /// Changes not yet in the file, by key; none: deleted.
  std::map<std::string, std::optional<Row>> unwritten_;
  /// DeleteAll has not reached the file yet: what it holds is gone.
  bool clearUnwritten_ = false;
  long long failedWrites_ = 0;
};

/// The game's store in the persistent data folder ("prefs.sqlite"), opened at first use.
class PlayerPrefs {
 public:
  static KeyValueStore& store();
  /// Closes the store; the next use opens the file in the (possibly new) data folder.
  static void Close();

  static bool HasKey(const std::string& key) { return store().HasKey(key); }
  static void DeleteKey(const std::string& key) { store().DeleteKey(key); }
  static void DeleteAll() { store().DeleteAll(); }
  static int GetInt(const std::string& key, int def = 0) { return store().GetInt(key, def); }
  static void SetInt(const std::string& key, int v) { store().SetInt(key, v); }
  static float GetFloat(const std::string& key, float def = 0) { return store().GetFloat(key, def); }
  static void SetFloat(const std::string& key, float v) { store().SetFloat(key, v); }
  static std::string GetString(const std::string& key, const std::string& def = "") { return store().GetString(key, def); }
  static void SetString(const std::string& key, const std::string& v) { store().SetString(key, v); }
};

}  // namespace platform
