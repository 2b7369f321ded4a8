/*
 * Opens an SQLite database and accepts it only once the schema has been applied and an integrity
 * check has passed. Failures go through SqliteOpenFailed, which closes the handle and separates
 * damaged files from ones that merely cannot be used now. MoveSqliteAside renames a file together
 * with its journals, which frees the path for a new database.
 */
#include "platform/core/SqliteFile.h"

#include <sqlite3.h>

#include <chrono>

namespace platform {
namespace fs = std::filesystem;

namespace {
constexpr const char* kSideFiles[] = {"-journal", "-wal", "-shm"};

// Two failures within a second must not overwrite each other, nor their journals.
fs::path AsideName(const fs::path& file) {
  const auto stamp =
      std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
  fs::path base = file;
  base += ".corrupt-" + std::to_string(stamp);
  auto taken = [](const fs::path& p) {
    std::error_code ec;
    if (fs::exists(p, ec)) return true;
    for (const char* side : kSideFiles)
      if (fs::exists(fs::path(p) += side, ec)) return true;
    return false;
  };
  // With stamp 100, a.db becomes a.db.corrupt-100, or a.db.corrupt-100-1 if that name or one of
  // its side files exists.
  fs::path aside = base;
  for (int n = 1; taken(aside); ++n) {
    aside = base;
    aside += "-" + std::to_string(n);
  }
  return aside;
}
}  // namespace

SqliteOpen SqliteOpenFailed(sqlite3*& db, int rc, std::string& why) {
  // The message belongs to the connection, so it is read before the close; a reason already set,
  // such as the check's verdict, is kept.
  if (why.empty()) why = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
  sqlite3_close(db);
  db = nullptr;
  return rc == SQLITE_NOTADB || rc == SQLITE_CORRUPT ? SqliteOpen::NotADatabase : SqliteOpen::Unavailable;
}

SqliteOpen OpenCheckedSqlite(const fs::path& file, const char* schema, sqlite3*& db, std::string& why) {
  if (db) sqlite3_close(db);
  db = nullptr;
  why.clear();
  std::error_code ec;
  if (file.has_parent_path()) fs::create_directories(file.parent_path(), ec);
  int rc = sqlite3_open_v2(file.string().c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  if (rc == SQLITE_OK) {
    sqlite3_busy_timeout(db, 200);
    // Reading the schema is what exposes a file that is not a database.
    rc = sqlite3_exec(db, schema, nullptr, nullptr, nullptr);
  }
  if (rc == SQLITE_OK) {
    sqlite3_stmt* check = nullptr;
    sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &check, nullptr);
    // A null statement means the prepare failed, so its error code stands in for the step result.
    rc = check ? sqlite3_step(check) : sqlite3_errcode(db);
    if (rc == SQLITE_ROW) {
      const auto* verdict = reinterpret_cast<const char*>(sqlite3_column_text(check, 0));
      if (verdict && std::string(verdict) == "ok") {
        sqlite3_finalize(check);
        return SqliteOpen::Ok;
      }
      why = verdict && *verdict ? verdict : "failed its integrity check";
      rc = SQLITE_CORRUPT;
    }
    // An unfinalized statement would keep sqlite3_close from closing the connection.
    sqlite3_finalize(check);
  }
  return SqliteOpenFailed(db, rc, why);
}

bool MoveSqliteAside(const fs::path& file, fs::path& aside, std::string& why) {
  aside = AsideName(file);
  std::error_code ec;
  fs::rename(file, aside, ec);
  if (ec) {
    why = "cannot move it aside: " + ec.message();
    return false;
  }
  for (const char* side : kSideFiles) {
    // SQLite finds these files by the database's name plus suffix, so they take the new name too.
    const fs::path from = fs::path(file) += side;
    std::error_code sideEc;
    if (fs::exists(from, sideEc)) fs::rename(from, fs::path(aside) += side, sideEc);
  }
  return true;
}

}  // namespace platform
