/*
 * Stores typed values as rows of one SQLite table, with a column for each kind of value and a type
 * number that says which one counts. Setters go through Write and typed getters through Read, and
 * each call prepares and finishes its own statement. PlayerPrefs keeps a single store in a slot
 * that is filled at first use and emptied by Close. Failures to open or write are logged rather
 * than thrown, so callers go on with defaults or a store in memory.
 */
#include "platform/core/PlayerPrefs.h"

#include <sqlite3.h>

#include <string>

#include "platform/core/Application.h"
#include "platform/core/Log.h"
#include "platform/core/SqliteFile.h"

namespace platform {
namespace fs = std::filesystem;

namespace {
// These numbers are saved in the file; renumbering them would make values already stored read as
// defaults.
enum ValueType { kInt = 0, kFloat = 1, kString = 2 };

constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, "
    "ivalue INTEGER, fvalue REAL, svalue TEXT)";

// Ties a statement to a scope. A failed prepare leaves `s` null, which tests as false and which
// sqlite3_finalize accepts.
struct Stmt {
  sqlite3_stmt* s = nullptr;
  Stmt(sqlite3* db, const char* sql) { sqlite3_prepare_v2(db, sql, -1, &s, nullptr); }
  ~Stmt() { sqlite3_finalize(s); }
  explicit operator bool() const { return s != nullptr; }
};

}  // namespace

struct KeyValueStore::Row {
  int type;
  long long i;
  double f;
  std::string s;
};

KeyValueStore::KeyValueStore(const fs::path& file) : file_(file) {
  std::string why;
  const OpenResult result = Open(file, why);
  if (result == OpenResult::Ok) return;
  // Only a file that is not a database is moved aside; a busy, locked or unreachable one is left
  // alone, or a second copy of the game would take the player's store away.
  std::error_code ec;
  // Filled by the move, so that the log can tell the player where the old file went.
  fs::path aside;
  if (result == OpenResult::NotADatabase && fs::is_regular_file(file, ec) && MoveSqliteAside(file, aside, why)) {
    Log::Error("Key-value store " + file.string() + " was unreadable (" + why + "); kept as " + aside.string() +
               " and replaced with defaults");
    // The path is free now, so this second try can create an empty store. If it fails too, `why`
    // is passed on to the message below.
    if (Open(file, why) == OpenResult::Ok) return;
  }
  Log::Error("Key-value store " + file.string() + " cannot be opened (" + why +
             "); settings are kept in memory for this run");
  OpenInMemory();
}

// sqlite3_close refuses while statements are open; each Stmt here is local to a method, so none is
// left by now.
KeyValueStore::~KeyValueStore() { sqlite3_close(db_); }

KeyValueStore::OpenResult KeyValueStore::Open(const fs::path& file, std::string& why) {
  return OpenCheckedSqlite(file, kSchema, db_, why);
}

// The same schema is made in memory, so the other methods work unchanged; the values vanish when
// the handle is closed.
void KeyValueStore::OpenInMemory() {
  inMemory_ = true;
  sqlite3_open(":memory:", &db_);
  sqlite3_exec(db_, kSchema, nullptr, nullptr, nullptr);
}

// A missing key and a failed query both give no row, so callers fall back to their default in
// either case.
std::optional<KeyValueStore::Row> KeyValueStore::Read(const std::string& key) const {
  Stmt st(db_, "SELECT type, ivalue, fvalue, svalue FROM prefs WHERE key = ?1");
  if (!st) return std::nullopt;
  sqlite3_bind_text(st.s, 1, key.c_str(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
  if (sqlite3_step(st.s) != SQLITE_ROW) return std::nullopt;
  Row r{sqlite3_column_int(st.s, 0), sqlite3_column_int64(st.s, 1), sqlite3_column_double(st.s, 2), {}};
  // The text column is null for numbers, which leaves `s` empty. Taking the length from SQLite
  // keeps texts with zero bytes whole.
  if (auto* t = sqlite3_column_text(st.s, 3)) r.s.assign(reinterpret_cast<const char*>(t), sqlite3_column_bytes(st.s, 3));
  return r;
}

// `s` is null for numbers. The old row is replaced whole, whatever its type, so writing an int
// over a text leaves no text behind.
void KeyValueStore::Write(const std::string& key, int type, long long i, double f, const std::string* s) {
  Stmt st(db_, "INSERT OR REPLACE INTO prefs (key, type, ivalue, fvalue, svalue) VALUES (?1, ?2, ?3, ?4, ?5)");
  if (!st) {
    Log::Error("Key-value store " + file_.string() + ": cannot write '" + key + "': " + sqlite3_errmsg(db_));
    return;
  }
  sqlite3_bind_text(st.s, 1, key.c_str(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
  sqlite3_bind_int(st.s, 2, type);
  sqlite3_bind_int64(st.s, 3, i);
  sqlite3_bind_double(st.s, 4, f);
  if (s)
    sqlite3_bind_text(st.s, 5, s->c_str(), static_cast<int>(s->size()), SQLITE_TRANSIENT);
  else
    sqlite3_bind_null(st.s, 5);
  if (sqlite3_step(st.s) != SQLITE_DONE)
    Log::Error("Key-value store " + file_.string() + ": cannot write '" + key + "': " + sqlite3_errmsg(db_));
}

// True for a value of any type, so a key can exist while GetInt still returns its default.
bool KeyValueStore::HasKey(const std::string& key) const { return Read(key).has_value(); }

void KeyValueStore::DeleteKey(const std::string& key) {
  Stmt st(db_, "DELETE FROM prefs WHERE key = ?1");
  if (!st) return;
  sqlite3_bind_text(st.s, 1, key.c_str(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
  sqlite3_step(st.s);
}

void KeyValueStore::DeleteAll() { sqlite3_exec(db_, "DELETE FROM prefs", nullptr, nullptr, nullptr); }

// A value stored under another type reads as the default, as a typed store would answer.
int KeyValueStore::GetInt(const std::string& key, int def) const {
  auto r = Read(key);
  // After SetFloat("volume", 0.5), GetInt("volume", 3) finds type 1 instead of 0 and returns 3.
  return r && r->type == kInt ? static_cast<int>(r->i) : def;
}
void KeyValueStore::SetInt(const std::string& key, int v) { Write(key, kInt, v, 0, nullptr); }

float KeyValueStore::GetFloat(const std::string& key, float def) const {
  auto r = Read(key);
  return r && r->type == kFloat ? static_cast<float>(r->f) : def;
}
void KeyValueStore::SetFloat(const std::string& key, float v) { Write(key, kFloat, 0, v, nullptr); }

std::string KeyValueStore::GetString(const std::string& key, const std::string& def) const {
  auto r = Read(key);
  return r && r->type == kString ? r->s : def;
}
void KeyValueStore::SetString(const std::string& key, const std::string& v) { Write(key, kString, 0, 0, &v); }

namespace {
std::unique_ptr<KeyValueStore>& PrefsSlot() {
  static std::unique_ptr<KeyValueStore> slot;
  return slot;
}
}  // namespace

// The data folder is read only when the slot is empty, so a changed folder has no effect until
// Close. Close also ends the life of references handed out here.
KeyValueStore& PlayerPrefs::store() {
  auto& slot = PrefsSlot();
  if (!slot) slot = std::make_unique<KeyValueStore>(Application::persistentDataPath() / "prefs.sqlite");
  return *slot;
}

void PlayerPrefs::Close() { PrefsSlot().reset(); }

}  // namespace platform
