#pragma once
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "platform/core/SqliteFile.h"

struct sqlite3;

namespace platform {

/// A key-value store of integers, floats and texts in an SQLite file. Every write is its own
/// transaction, so a crash never leaves a half-written store.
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
  struct Row;
  [[nodiscard]] std::optional<Row> Read(const std::string& key) const;
  void Write(const std::string& key, int type, long long i, double f, const std::string* s);

  std::filesystem::path file_;
  sqlite3* db_ = nullptr;
  bool inMemory_ = false;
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
