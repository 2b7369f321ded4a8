#include "platform/core/PlayerPrefs.h"

#include <sqlite3.h>

#include <chrono>
#include <string>

#include "platform/core/Application.h"
#include "platform/core/Log.h"

namespace platform {
namespace fs = std::filesystem;

namespace {
enum ValueType { kInt = 0, kFloat = 1, kString = 2 };

constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, "
    "ivalue INTEGER, fvalue REAL, svalue TEXT)";

struct Stmt {
  sqlite3_stmt* s = nullptr;
  Stmt(sqlite3* db, const char* sql) { sqlite3_prepare_v2(db, sql, -1, &s, nullptr); }
  ~Stmt() { sqlite3_finalize(s); }
  explicit operator bool() const { return s != nullptr; }
};

// A free name beside the unusable file: two failures within a second must not overwrite each other.
fs::path AsideName(const fs::path& file) {
  auto stamp = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
  fs::path base = file;
  base += ".corrupt-" + std::to_string(stamp);
  fs::path aside = base;
  std::error_code ec;
  for (int n = 1; fs::exists(aside, ec) || fs::exists(fs::path(aside) += "-journal", ec); ++n) {
    aside = base;
    aside += "-" + std::to_string(n);
  }
  return aside;
}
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
  if (result == OpenResult::NotADatabase && fs::is_regular_file(file, ec)) {
    const fs::path aside = AsideName(file);
    fs::rename(file, aside, ec);
    if (!ec) {
      // A journal left by the broken file would be played back into the new one.
      fs::path journal = file;
      journal += "-journal";
      std::error_code journalEc;
      if (fs::exists(journal, journalEc)) fs::rename(journal, fs::path(aside) += "-journal", journalEc);
      Log::Error("Key-value store " + file.string() + " was unreadable (" + why + "); kept as " + aside.string() +
                 " and replaced with defaults");
      if (Open(file, why) == OpenResult::Ok) return;
    } else {
      why = "cannot move it aside: " + ec.message();
    }
  }
  Log::Error("Key-value store " + file.string() + " cannot be opened (" + why +
             "); settings are kept in memory for this run");
  OpenInMemory();
}

KeyValueStore::~KeyValueStore() { sqlite3_close(db_); }

KeyValueStore::OpenResult KeyValueStore::Open(const fs::path& file, std::string& why) {
  if (db_) sqlite3_close(db_);
  db_ = nullptr;
  why.clear();
  std::error_code ec;
  if (file.has_parent_path()) fs::create_directories(file.parent_path(), ec);
  int rc = sqlite3_open_v2(file.string().c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  if (rc == SQLITE_OK) {
    sqlite3_busy_timeout(db_, 200);
    // Reading the schema is what exposes a file that is not a database.
    rc = sqlite3_exec(db_, kSchema, nullptr, nullptr, nullptr);
  }
  if (rc == SQLITE_OK) {
    Stmt check(db_, "PRAGMA quick_check");
    rc = check ? sqlite3_step(check.s) : sqlite3_errcode(db_);
    if (rc == SQLITE_ROW) {
      const unsigned char* verdict = sqlite3_column_text(check.s, 0);
      if (verdict && std::string(reinterpret_cast<const char*>(verdict)) == "ok") return OpenResult::Ok;
      why = verdict ? reinterpret_cast<const char*>(verdict) : "failed its integrity check";
      rc = SQLITE_CORRUPT;
    }
  }
  if (why.empty()) why = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
  sqlite3_close(db_);
  db_ = nullptr;
  return rc == SQLITE_NOTADB || rc == SQLITE_CORRUPT ? OpenResult::NotADatabase : OpenResult::Unavailable;
}

void KeyValueStore::OpenInMemory() {
  inMemory_ = true;
  sqlite3_open(":memory:", &db_);
  sqlite3_exec(db_, kSchema, nullptr, nullptr, nullptr);
}

std::optional<KeyValueStore::Row> KeyValueStore::Read(const std::string& key) const {
  Stmt st(db_, "SELECT type, ivalue, fvalue, svalue FROM prefs WHERE key = ?1");
  if (!st) return std::nullopt;
  sqlite3_bind_text(st.s, 1, key.c_str(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
  if (sqlite3_step(st.s) != SQLITE_ROW) return std::nullopt;
  Row r{sqlite3_column_int(st.s, 0), sqlite3_column_int64(st.s, 1), sqlite3_column_double(st.s, 2), {}};
  if (auto* t = sqlite3_column_text(st.s, 3)) r.s.assign(reinterpret_cast<const char*>(t), sqlite3_column_bytes(st.s, 3));
  return r;
}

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

KeyValueStore& PlayerPrefs::store() {
  auto& slot = PrefsSlot();
  if (!slot) slot = std::make_unique<KeyValueStore>(Application::persistentDataPath() / "prefs.sqlite");
  return *slot;
}

void PlayerPrefs::Close() { PrefsSlot().reset(); }

}  // namespace platform
