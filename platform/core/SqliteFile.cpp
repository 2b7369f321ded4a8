/*
 * Opens a SQLite file only after its table layout, schema and integrity have been checked, and
 * sorts failures into damaged or mismatched files and ones that merely could not be used.
 * OpenCheckedSqlite runs these steps in order, and a failing step ends in SqliteOpenFailed, which
 * closes the connection and picks the result. MoveSqliteAside works on paths alone and renames a
 * file with its journals, so that a new one can be made under the old name.
 */
#include "platform/core/SqliteFile.h"

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <vector>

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
  // Each try starts again from base, so suffixes do not pile up: with x.corrupt-50 and
  // x.corrupt-50-1 taken, the result is x.corrupt-50-2.
  fs::path aside = base;
  for (int n = 1; taken(aside); ++n) {
    aside = base;
    aside += "-" + std::to_string(n);
  }
  return aside;
}

struct Column {
  std::string name;
  int pk = 0;
};

// Empty both for a table that does not exist and for a query that cannot be prepared.
std::vector<Column> Columns(sqlite3* db, const char* table) {
  std::vector<Column> out;
  sqlite3_stmt* st = nullptr;
  // A table name is never outside input here; it is still bound as a value, not spliced in.
  if (sqlite3_prepare_v2(db, "SELECT name, pk FROM pragma_table_info(?1)", -1, &st, nullptr) != SQLITE_OK) return out;
  sqlite3_bind_text(st, 1, table, -1, SQLITE_STATIC);
  while (sqlite3_step(st) == SQLITE_ROW) {
    const auto* name = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
    out.push_back({name ? name : "", sqlite3_column_int(st, 1)});
  }
  sqlite3_finalize(st);
  return out;
}

// A table the file does not have yet is fine: the schema makes it.
bool HasShape(sqlite3* db, const SqliteTable& t, std::string& why) {
  const char* table = t.name;
  const std::vector<Column> have = Columns(db, table);
  if (have.empty()) return true;
  bool first = true;
  for (const char* wanted : t.columns) {
    const auto it = std::find_if(have.begin(), have.end(), [&](const Column& c) { return c.name == wanted; });
    if (it == have.end()) {
      why = "its table " + std::string(table) + " has no column " + wanted;
      return false;
    }
    // pk is the column's 1-based place in the primary key, 0 outside it. A key over (a, b) gives 1
    // and 2, so the count is 2 and the table is refused even when a comes first.
    if (first && (it->pk != 1 || std::count_if(have.begin(), have.end(), [](const Column& c) { return c.pk > 0; }) != 1)) {
      why = "its table " + std::string(table) + " is not keyed by " + wanted;
      return false;
    }
    first = false;
  }
  return true;
}
}  // namespace

SqliteOpen SqliteOpenFailed(sqlite3*& db, int rc, std::string& why) {
  // The message belongs to the connection, so it is copied before the close; a reason already
  // given by the caller is kept.
  if (why.empty()) why = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
  sqlite3_close(db);
  db = nullptr;
  return rc == SQLITE_NOTADB || rc == SQLITE_CORRUPT ? SqliteOpen::NotADatabase : SqliteOpen::Unavailable;
}

// On entry db must be null or an open connection, which is closed first; after any failure it is
// null.
SqliteOpen OpenCheckedSqlite(const fs::path& file, const char* schema, sqlite3*& db, std::string& why,
                             std::initializer_list<SqliteTable> shape) {
  if (db) sqlite3_close(db);
  db = nullptr;
  why.clear();
  std::error_code ec;
  if (file.has_parent_path()) fs::create_directories(file.parent_path(), ec);
  int rc = sqlite3_open_v2(file.string().c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  if (rc == SQLITE_OK) {
    sqlite3_busy_timeout(db, 200);
    // Shapes are compared before the schema runs, so a mismatched file is turned down before the
    // schema can add to it.
    for (const SqliteTable& table : shape)
      if (!HasShape(db, table, why)) return SqliteOpenFailed(db, SQLITE_NOTADB, why);
    // Reading the schema is what exposes a file that is not a database.
    rc = sqlite3_exec(db, schema, nullptr, nullptr, nullptr);
  }
  if (rc == SQLITE_OK) {
    sqlite3_stmt* check = nullptr;
    sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &check, nullptr);
    rc = check ? sqlite3_step(check) : sqlite3_errcode(db);
    if (rc == SQLITE_ROW) {
      const auto* verdict = reinterpret_cast<const char*>(sqlite3_column_text(check, 0));
      if (verdict && std::string(verdict) == "ok") {
        sqlite3_finalize(check);
        return SqliteOpen::Ok;
      }
      // The verdict text lives in the statement, so it is copied before the finalize below.
      why = verdict && *verdict ? verdict : "failed its integrity check";
      rc = SQLITE_CORRUPT;
    }
    sqlite3_finalize(check);
  }
  return SqliteOpenFailed(db, rc, why);
}

bool SqliteHasColumn(sqlite3* db, const char* table, const char* column) {
  for (const Column& c : Columns(db, table))
    if (c.name == column) return true;
  return false;
}

bool MoveSqliteAside(const fs::path& file, fs::path& aside, std::string& why) {
  aside = AsideName(file);
  std::error_code ec;
  // The main file goes first: if this fails, the journals still lie beside the database they
  // belong to.
  fs::rename(file, aside, ec);
  if (ec) {
    why = "cannot move it aside: " + ec.message();
    return false;
  }
  for (const char* side : kSideFiles) {
    const fs::path from = fs::path(file) += side;
    std::error_code sideEc;
    if (fs::exists(from, sideEc)) fs::rename(from, fs::path(aside) += side, sideEc);
  }
  return true;
}

}  // namespace platform
