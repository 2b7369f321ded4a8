/*
 * Keeps typed settings in one SQLite table and holds changes in memory while the file refuses
 * them. A setter or delete first records its change in unwritten_, then WriteUnwritten tries to
 * put everything pending into the file in one transaction. Reads consult the pending changes
 * before the file, so callers see their own writes even while the disk is full. PlayerPrefs shares
 * a single store, opened on demand and flushed once more when it is destroyed.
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
// These numbers are stored in the type column; renumbering them would make values in existing
// files read as another type.
enum ValueType { kInt = 0, kFloat = 1, kString = 2 };

// The column names must match the list that Open passes along for checking.
constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, "
    "ivalue INTEGER, fvalue REAL, svalue TEXT)";

// A failed prepare leaves s null, which the bool test reveals and sqlite3_finalize accepts.
// Finalizing by scope matters because sqlite3_close refuses a connection that still has open
// statements.
struct Stmt {
  sqlite3_stmt* s = nullptr;
  Stmt(sqlite3* db, const char* sql) { sqlite3_prepare_v2(db, sql, -1, &s, nullptr); }
  ~Stmt() { sqlite3_finalize(s); }
  explicit operator bool() const { return s != nullptr; }
};

}  // namespace

KeyValueStore::KeyValueStore(const fs::path& file) : file_(file) {
  std::string why;
  const OpenResult result = Open(file, why);
  if (result == OpenResult::Ok) return;
  // Only a file that is not a database is moved aside; a busy, locked or unreachable one is left
  // alone, or a second copy of the game would take the player's store away.
  std::error_code ec;
  fs::path aside;
  // If the move fails, the file stays where it is and control falls through to the in-memory
  // store.
  if (result == OpenResult::NotADatabase && fs::is_regular_file(file, ec) && MoveSqliteAside(file, aside, why)) {
    Log::Error("Key-value store " + file.string() + " was unreadable (" + why + "); kept as " + aside.string() +
               " and replaced with defaults");
    if (Open(file, why) == OpenResult::Ok) return;
  }
  Log::Error("Key-value store " + file.string() + " cannot be opened (" + why +
             "); settings are kept in memory for this run");
  OpenInMemory();
}

KeyValueStore::~KeyValueStore() {
  // The last chance for changes a full disk held back.
  if (!unwritten_.empty() || clearUnwritten_) {
    std::string error;
    if (!WriteUnwritten(error))
      Log::Error("Key-value store " + file_.string() + ": " + std::to_string(unwritten_.size()) +
                 " changes could not be written before it was closed: " + error);
  }
  sqlite3_close(db_);
}

KeyValueStore::OpenResult KeyValueStore::Open(const fs::path& file, std::string& why) {
  return OpenCheckedSqlite(file, kSchema, db_, why, {{"prefs", {"key", "type", "ivalue", "fvalue", "svalue"}}});
}

void KeyValueStore::OpenInMemory() {
  inMemory_ = true;
  sqlite3_open(":memory:", &db_);
  sqlite3_exec(db_, kSchema, nullptr, nullptr, nullptr);
}

std::optional<KeyValueStore::Row> KeyValueStore::Read(const std::string& key) const {
  // A pending deletion is found here as an empty row and returned as such, so the old value still
  // in the file does not reappear.
  if (const auto kept = unwritten_.find(key); kept != unwritten_.end()) return kept->second;
  // After a DeleteAll that has not reached the file, its rows no longer count; only keys set since
  // then exist, and those were found above.
  if (clearUnwritten_) return std::nullopt;
  Stmt st(db_, "SELECT type, ivalue, fvalue, svalue FROM prefs WHERE key = ?1");
  if (!st) return std::nullopt;
  sqlite3_bind_text(st.s, 1, key.c_str(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
  if (sqlite3_step(st.s) != SQLITE_ROW) return std::nullopt;
  Row r{sqlite3_column_int(st.s, 0), sqlite3_column_int64(st.s, 1), sqlite3_column_double(st.s, 2), {}};
  // The byte count keeps text with embedded zeros whole; a NULL column, as ints and floats have,
  // leaves s empty.
  if (auto* t = sqlite3_column_text(st.s, 3)) r.s.assign(reinterpret_cast<const char*>(t), sqlite3_column_bytes(st.s, 3));
  return r;
}

void KeyValueStore::Write(const std::string& key, std::optional<Row> row) {
  // Recorded before the attempt, so a failure loses nothing. Setting a key to 1 and then 2 on a
  // full disk leaves one entry, 2.
  unwritten_[key] = std::move(row);
  std::string error;
  ReportWrite(WriteUnwritten(error), "write '" + key + "'", error);
}

// Everything kept goes in one transaction: the file then holds all of it or none.
bool KeyValueStore::WriteUnwritten(std::string& error) {
  if (sqlite3_exec(db_, "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK) {
    error = sqlite3_errmsg(db_);
    return false;
  }
  // The clear must come before the rows: unwritten_ holds only changes made after DeleteAll, which
  // the DELETE would otherwise wipe out.
  bool ok = !clearUnwritten_ || sqlite3_exec(db_, "DELETE FROM prefs", nullptr, nullptr, nullptr) == SQLITE_OK;
  {
    // The enclosing block finalizes both statements before COMMIT or ROLLBACK runs.
    Stmt put(db_, "INSERT OR REPLACE INTO prefs (key, type, ivalue, fvalue, svalue) VALUES (?1, ?2, ?3, ?4, ?5)");
    Stmt remove(db_, "DELETE FROM prefs WHERE key = ?1");
    ok = ok && put && remove;
    for (auto it = unwritten_.begin(); ok && it != unwritten_.end(); ++it) {
      const auto& [key, row] = *it;
      sqlite3_stmt* st = row ? put.s : remove.s;
      // SQLite rejects new bindings on a statement that has been stepped and not reset.
      sqlite3_reset(st);
      sqlite3_bind_text(st, 1, key.c_str(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
      if (row) {
        sqlite3_bind_int(st, 2, row->type);
        sqlite3_bind_int64(st, 3, row->i);
        sqlite3_bind_double(st, 4, row->f);
        // Bindings survive a reset, so without the explicit null an int written after a string
        // would carry that string's text.
        if (row->type == kString)
          sqlite3_bind_text(st, 5, row->s.c_str(), static_cast<int>(row->s.size()), SQLITE_TRANSIENT);
        else
          sqlite3_bind_null(st, 5);
      }
      ok = sqlite3_step(st) == SQLITE_DONE;
    }
  }
  // The pending changes are dropped only once COMMIT succeeds, since a full disk may show up as
  // late as that.
  if (ok && sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK) {
    unwritten_.clear();
    clearUnwritten_ = false;
    return true;
  }
  // Read before the ROLLBACK, which would replace the message. The rollback in turn ends the
  // transaction, or the next BEGIN would fail.
  error = sqlite3_errmsg(db_);
  sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
  return false;
}

// Three failures followed by a success log one error, then one info line saying "after 3 failed
// writes", and the count starts again at 0.
void KeyValueStore::ReportWrite(bool written, const std::string& what, const std::string& error) {
  if (written) {
    if (failedWrites_ > 0)
      Log::Info("Key-value store " + file_.string() + ": settings are written again after " +
                std::to_string(failedWrites_) + " failed writes");
    failedWrites_ = 0;
    return;
  }
  // A full disk fails every write: one line for the run, the values are kept meanwhile.
  if (failedWrites_++ == 0)
    Log::Error("Key-value store " + file_.string() + ": cannot " + what + ": " + error +
               "; changes are kept in memory and written once the store can be written again");
}

// The type is not looked at: a key stored as an int exists here, yet GetString returns its
// default.
bool KeyValueStore::HasKey(const std::string& key) const { return Read(key).has_value(); }

void KeyValueStore::DeleteKey(const std::string& key) { Write(key, std::nullopt); }

void KeyValueStore::DeleteAll() {
  // Earlier pending changes are void after a clear; left in the map, they would be written back
  // after the DELETE.
  unwritten_.clear();
  clearUnwritten_ = true;
  std::string error;
  ReportWrite(WriteUnwritten(error), "clear the store", error);
}

// A value stored under another type reads as the default, as a typed store would answer.
int KeyValueStore::GetInt(const std::string& key, int def) const {
  auto r = Read(key);
  return r && r->type == kInt ? static_cast<int>(r->i) : def;
}
void KeyValueStore::SetInt(const std::string& key, int v) { Write(key, Row{kInt, v, 0, {}}); }

float KeyValueStore::GetFloat(const std::string& key, float def) const {
  auto r = Read(key);
  return r && r->type == kFloat ? static_cast<float>(r->f) : def;
}
// Widening to double is exact for finite floats, so GetFloat narrows back to the same value.
void KeyValueStore::SetFloat(const std::string& key, float v) { Write(key, Row{kFloat, 0, v, {}}); }

std::string KeyValueStore::GetString(const std::string& key, const std::string& def) const {
  auto r = Read(key);
  return r && r->type == kString ? r->s : def;
}
void KeyValueStore::SetString(const std::string& key, const std::string& v) { Write(key, Row{kString, 0, 0, v}); }

namespace {
std::unique_ptr<KeyValueStore>& PrefsSlot() {
  static std::unique_ptr<KeyValueStore> slot;
  return slot;
}
}  // namespace

KeyValueStore& PlayerPrefs::store() {
  auto& slot = PrefsSlot();
  // The data path is read only when the slot is empty, so a changed folder takes effect after
  // Close.
  if (!slot) slot = std::make_unique<KeyValueStore>(Application::persistentDataPath() / "prefs.sqlite");
  return *slot;
}

// Destroying the store makes the last write attempt; references obtained earlier from store()
// dangle afterwards.
void PlayerPrefs::Close() { PrefsSlot().reset(); }

}  // namespace platform
