#pragma once
#include <filesystem>
#include <initializer_list>
#include <string>

struct sqlite3;

namespace platform {

enum class SqliteOpen { Ok, NotADatabase, Unavailable };

/// A table as the program reads and writes it: the columns it uses, its key first.
struct SqliteTable {
  const char* name;
  std::initializer_list<const char*> columns;
};

/// Opens (creating) a database file, applies `schema` and runs SQLite's quick check. On failure
/// the handle is closed and null, `why` says what went wrong, and the result tells a file that is
/// not a usable database from one that is busy or out of reach. A table of `shape` that the file
/// already has with other columns or another key makes it NotADatabase too, found before the
/// schema changes anything: every write to it would fail.
SqliteOpen OpenCheckedSqlite(const std::filesystem::path& file, const char* schema, sqlite3*& db, std::string& why,
                             std::initializer_list<SqliteTable> shape = {});
/// Ends a failed opening: fills `why` (when empty) from the handle or the code, closes the handle.
SqliteOpen SqliteOpenFailed(sqlite3*& db, int rc, std::string& why);
/// Whether `table` has the column.
bool SqliteHasColumn(sqlite3* db, const char* table, const char* column);
/// Moves an unreadable database aside under a free "<file>.corrupt-<time>[-n]" name, its journals
/// with it (they would be played back into a new file); false with `why` when it cannot.
bool MoveSqliteAside(const std::filesystem::path& file, std::filesystem::path& aside, std::string& why);

}  // namespace platform
