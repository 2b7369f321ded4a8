/*
 * Buffers events in a deque and moves them into an SQLite table, from which they are read oldest
 * first and removed by row id. The constructor opens the file, adds a column if it is lacking,
 * prepares three statements and counts the rows, or else sets up the same tables in memory, so
 * that the other methods work alike in both cases. Changes to the rows run inside one transaction
 * helper, and the counters that mirror the table move only after it has committed. The static
 * reader uses a connection of its own and touches none of this state.
 */
#include "CorvaneTools/services/analytics/AnalyticsQueue.h"

#include <sqlite3.h>

#include <limits>
#include <nlohmann/json.hpp>

#include "platform/core/Log.h"
#include "platform/core/SqliteFile.h"

namespace CorvaneTools::services {
namespace fs = std::filesystem;

namespace {

// AUTOINCREMENT keeps SQLite from giving a deleted row's id to a new one, so a removal up to some
// id cannot hit events stored after that id was read. An existing events table without eventId is
// left as it is here; Migrate adds the column.
constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS events (id INTEGER PRIMARY KEY AUTOINCREMENT, channel TEXT NOT NULL, "
    "name TEXT NOT NULL, parameters TEXT NOT NULL, utc INTEGER NOT NULL, run TEXT NOT NULL, "
    "eventId TEXT NOT NULL DEFAULT '');"
    "CREATE TABLE IF NOT EXISTS meta (key TEXT PRIMARY KEY NOT NULL, value INTEGER NOT NULL);";

// Owns one statement for the length of a scope. A failed prepare leaves the pointer null, which
// callers test before stepping; finalizing null does nothing.
struct Stmt {
  sqlite3_stmt* s = nullptr;
  Stmt(sqlite3* db, const char* sql) { sqlite3_prepare_v2(db, sql, -1, &s, nullptr); }
  ~Stmt() { sqlite3_finalize(s); }
  Stmt(const Stmt&) = delete;
  Stmt& operator=(const Stmt&) = delete;
  explicit operator bool() const { return s != nullptr; }
};

void BindText(sqlite3_stmt* s, int index, const std::string& text) {
  // SQLite takes its own copy (SQLITE_TRANSIENT), because a text such as the encoded parameters is
  // a temporary that is gone before the statement is stepped.
  sqlite3_bind_text(s, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

std::string ColumnText(sqlite3_stmt* s, int column) {
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, column));
  // The length is asked for after the text, so that it counts the bytes of the UTF-8 form. A NULL
  // column gives an empty string.
  return text ? std::string(text, static_cast<size_t>(sqlite3_column_bytes(s, column))) : std::string();
}

// Writes an array of pairs, such as [["level",3],["won",true]], rather than an object, so that the
// order and repeated names survive. No parameters give "[]".
std::string EncodeParameters(const AnalyticsParameters& parameters) {
  nlohmann::json list = nlohmann::json::array();
  for (const AnalyticsParameter& p : parameters) {
    nlohmann::json value;
    std::visit([&value](const auto& v) { value = v; }, p.value);
    list.push_back({p.name, std::move(value)});
  }
  // Invalid UTF-8 is replaced in the output; the default handler would throw.
  return list.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// The file is outside input: whatever a row holds becomes a parameter list, never an error.
AnalyticsParameters DecodeParameters(const std::string& text) {
  AnalyticsParameters out;
  // With exceptions off, text that does not parse gives a discarded value, which is not an array
  // and so ends as an empty list.
  const nlohmann::json list = nlohmann::json::parse(text, nullptr, false);
  if (!list.is_array()) return out;
  for (const nlohmann::json& pair : list) {
    if (!pair.is_array() || pair.size() != 2 || !pair[0].is_string()) continue;
    const nlohmann::json& v = pair[1];
    AnalyticsValue value;
    // Strings, booleans and integers of 32 bits get their own type back. A fraction, a null or a
    // nested value is kept as its JSON text, so 2.5 becomes the string "2.5".
    if (v.is_string())
      value = v.get<std::string>();
    else if (v.is_boolean())
      value = v.get<bool>();
    else if (v.is_number_integer() && v.get<int64_t>() >= std::numeric_limits<int32_t>::min() &&
             v.get<int64_t>() <= std::numeric_limits<int32_t>::max())
      value = static_cast<int32_t>(v.get<int64_t>());
    else
      value = v.dump();
    out.push_back({pair[0].get<std::string>(), std::move(value)});
  }
  return out;
}

// Relies on the column order that the queries here share. The row id goes to q.id, by which rows
// are removed; the text id that travels with the event goes to q.event.id.
QueuedEvent ReadRow(sqlite3_stmt* s) {
  QueuedEvent q;
  q.id = sqlite3_column_int64(s, 0);
  q.event.channel = ColumnText(s, 1);
  q.event.name = ColumnText(s, 2);
  q.event.parameters = DecodeParameters(ColumnText(s, 3));
  q.event.utcTicks = sqlite3_column_int64(s, 4);
  q.event.runId = ColumnText(s, 5);
  q.event.id = ColumnText(s, 6);
  return q;
}

constexpr const char* kSelectOldest =
    "SELECT id, channel, name, parameters, utc, run, eventId FROM events ORDER BY id LIMIT ?1";

// A queue that has dropped nothing yet has no such row, which reads as 0.
long long ReadDropped(sqlite3* db) {
  Stmt st(db, "SELECT value FROM meta WHERE key = 'dropped'");
  return st && sqlite3_step(st.s) == SQLITE_ROW ? sqlite3_column_int64(st.s, 0) : 0;
}

}  // namespace

// A bound of 0 becomes 1: with 0, Append would pop from an empty deque.
AnalyticsQueue::AnalyticsQueue(const fs::path& file, size_t maxEvents) : file_(file), maxEvents_(maxEvents ? maxEvents : 1) {
  if (file.empty()) {
    OpenInMemory();
    return;
  }
  std::string why;
  const OpenResult result = Open(file, why);
  if (result == OpenResult::Ok) return;
  // Only a file that is not a queue is moved aside; one that is busy or out of reach is left
  // alone and the events of this run are kept in memory.
  std::error_code ec;
  fs::path aside;
  if (result == OpenResult::NotADatabase && fs::is_regular_file(file, ec) && platform::MoveSqliteAside(file, aside, why)) {
    platform::Log::Error("Analytics queue " + file.string() + " was unreadable (" + why + "); kept as " +
                         aside.string() + " and replaced with an empty queue");
    if (Open(file, why) == OpenResult::Ok) return;
  }
  platform::Log::Error("Analytics queue " + file.string() + " cannot be opened (" + why +
                       "); events are kept in memory for this run");
  OpenInMemory();
}

AnalyticsQueue::~AnalyticsQueue() {
  // The last try to write what is pending; what the database refuses now is lost, so it is logged.
  if (!Commit() && !pending_.empty())
    platform::Log::Error("Analytics queue " + file_.string() + ": " + std::to_string(pending_.size()) +
                         " events could not be written before it was closed");
  // sqlite3_close refuses a connection that still has statements, so they go first.
  Finalize();
  sqlite3_close(db_);
}

AnalyticsQueue::OpenResult AnalyticsQueue::Open(const fs::path& file, std::string& why) {
  Finalize();
  // The event id is not required: a queue of an earlier build gets it from Migrate.
  const OpenResult opened = platform::OpenCheckedSqlite(
      file, kSchema, db_, why,
      {{"events", {"id", "channel", "name", "parameters", "utc", "run"}}, {"meta", {"key", "value"}}});
  if (opened != OpenResult::Ok) return opened;
  // The write-ahead log makes a commit an append without a sync: a lost commit costs the
  // newest events, never the file.
  sqlite3_exec(db_, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
  // Migrate has to come before Prepare, whose insert names the eventId column.
  if (Migrate(why) && Prepare(why)) {
    Stmt count(db_, "SELECT COUNT(*) FROM events");
    if (count && sqlite3_step(count.s) == SQLITE_ROW) {
      stored_ = static_cast<size_t>(sqlite3_column_int64(count.s, 0));
      storedDropped_ = ReadDropped(db_);
      // A file from a build with a larger bound is cut down to this one's.
      if (stored_ > maxEvents_) {
        size_t removed = 0;
        std::string cutWhy;
        // With 12000 rows and a bound of 10000, the 2000 oldest go and the dropped total grows by
        // 2000, both in one transaction so that the file never holds one without the other.
        const bool cut = InTransaction(
            [&] { return DropOldest(stored_ - maxEvents_, removed) && SaveDropped(storedDropped_ + static_cast<long long>(removed)); }, cutWhy);
        // The removed count may be set even though the transaction was rolled back, so the
        // counters follow the result. A failed cut does not fail the open: the next Commit that
        // has something to write drops the excess again.
        if (cut) {
          stored_ -= removed;
          storedDropped_ += static_cast<long long>(removed);
        }
        Report(cut, "cannot drop the events beyond " + std::to_string(maxEvents_), cutWhy, "they stay for now");
      }
      return OpenResult::Ok;
    }
    why = sqlite3_errmsg(db_);
  }
  Finalize();
  return platform::SqliteOpenFailed(db_, SQLITE_CANTOPEN, why);
}

// Queues of earlier builds have no event ids: their events get one made of their run and row,
// which no event of a later run can have.
bool AnalyticsQueue::Migrate(std::string& why) {
  if (platform::SqliteHasColumn(db_, "events", "eventId")) return true;
  // Both statements share a transaction: were the column added alone, the next open would find it
  // and leave the old events without ids. Row 7 of run "ab12" gets "ab12-7".
  return InTransaction(
      [this] {
        return sqlite3_exec(db_,
                            "ALTER TABLE events ADD COLUMN eventId TEXT NOT NULL DEFAULT '';"
                            "UPDATE events SET eventId = run || '-' || id",
                            nullptr, nullptr, nullptr) == SQLITE_OK;
      },
      why);
}

// Also the way out after a failed Open, so statements and a connection left from it are released
// first. The new database gets the full schema and needs no Migrate.
void AnalyticsQueue::OpenInMemory() {
  inMemory_ = true;
  Finalize();
  if (db_) sqlite3_close(db_);
  sqlite3_open(":memory:", &db_);
  sqlite3_exec(db_, kSchema, nullptr, nullptr, nullptr);
  stored_ = 0;
  std::string why;
  Prepare(why);
}

// Each statement is prepared only if the one before it succeeded, so that the error text read at
// the end belongs to the first failure.
bool AnalyticsQueue::Prepare(std::string& why) {
  Finalize();
  sqlite3_prepare_v3(db_,
                     "INSERT INTO events (channel, name, parameters, utc, run, eventId) VALUES (?1, ?2, ?3, ?4, ?5, ?6)",
                     -1, SQLITE_PREPARE_PERSISTENT, &insert_, nullptr);
  if (insert_)
    sqlite3_prepare_v3(db_, "DELETE FROM events WHERE id IN (SELECT id FROM events ORDER BY id LIMIT ?1)", -1,
                       SQLITE_PREPARE_PERSISTENT, &dropOldest_, nullptr);
  if (dropOldest_)
    sqlite3_prepare_v3(db_, "INSERT OR REPLACE INTO meta (key, value) VALUES ('dropped', ?1)", -1,
                       SQLITE_PREPARE_PERSISTENT, &saveDropped_, nullptr);
  if (insert_ && dropOldest_ && saveDropped_) return true;
  why = sqlite3_errmsg(db_);
  return false;
}

void AnalyticsQueue::Finalize() {
  for (sqlite3_stmt** s : {&insert_, &dropOldest_, &saveDropped_}) {
    sqlite3_finalize(*s);
    *s = nullptr;
  }
}

// The step must not call this again, since SQLite does not nest BEGIN, and should leave the
// counters alone, since a rollback does not restore them.
template <class Step>
bool AnalyticsQueue::InTransaction(Step step, std::string& why) {
  if (sqlite3_exec(db_, "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK) {
    why = sqlite3_errmsg(db_);
    return false;
  }
  if (step() && sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK) return true;
  // Read before the rollback, which answers for itself.
  why = sqlite3_errmsg(db_);
  // Statements stopped by an error are reset so that none is still active during the rollback.
  // SQLite may already have rolled back by itself, on a full disk for instance; the ROLLBACK then
  // fails and its result is ignored.
  for (sqlite3_stmt* s : {insert_, dropOldest_, saveDropped_}) sqlite3_reset(s);
  sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
  return false;
}

// The failure count is shared by commits, removals and the cut in Open. Three failures and then a
// success give one error line and one line that names 3 failed attempts.
void AnalyticsQueue::Report(bool ok, const std::string& what, const std::string& why, const std::string& then) {
  const std::string where = "Analytics queue " + (inMemory_ ? std::string("in memory") : file_.string());
  if (ok) {
    if (failures_ > 0)
      platform::Log::Info(where + " is written again after " + std::to_string(failures_) + " failed attempts");
    failures_ = 0;
    return;
  }
  if (failures_++ == 0)
    platform::Log::Error(where + ": " + what + " (" + why + "); " + then);
}

bool AnalyticsQueue::DropOldest(size_t count, size_t& removed) {
  // Reset before binding, because a statement that was stepped cannot take new values until then.
  sqlite3_reset(dropOldest_);
  sqlite3_bind_int64(dropOldest_, 1, static_cast<sqlite3_int64>(count));
  if (sqlite3_step(dropOldest_) != SQLITE_DONE) return false;
  // Read before another statement changes rows, since SQLite keeps only the latest count. It is
  // below the requested count when the table holds fewer rows.
  removed = static_cast<size_t>(sqlite3_changes(db_));
  return true;
}

// Stores the whole total rather than adding to it, so a repeated try writes the same number.
bool AnalyticsQueue::SaveDropped(long long total) {
  sqlite3_reset(saveDropped_);
  sqlite3_bind_int64(saveDropped_, 1, total);
  return sqlite3_step(saveDropped_) == SQLITE_DONE;
}

// Leaves the pending events in place; Commit clears them once the transaction has gone through. A
// false result undoes the rows already inserted.
bool AnalyticsQueue::InsertPending() {
  for (const AnalyticsEvent& event : pending_) {
    sqlite3_reset(insert_);
    BindText(insert_, 1, event.channel);
    BindText(insert_, 2, event.name);
    BindText(insert_, 3, EncodeParameters(event.parameters));
    sqlite3_bind_int64(insert_, 4, event.utcTicks);
    BindText(insert_, 5, event.runId);
    BindText(insert_, 6, event.id);
    if (sqlite3_step(insert_) != SQLITE_DONE) return false;
  }
  return true;
}

// Touches memory only. The stored rows are not trimmed here, so stored and pending events together
// may exceed the bound until Commit.
void AnalyticsQueue::Append(const AnalyticsEvent& event) {
  // While the file refuses them, the uncommitted events alone keep to the bound.
  if (pending_.size() >= maxEvents_) {
    pending_.pop_front();
    ++pendingDropped_;
  }
  pending_.push_back(event);
}

// Reports what a commit would leave: with a bound of 100, 90 stored and 20 pending, the answer is
// 100.
size_t AnalyticsQueue::size() const { return std::min(maxEvents_, stored_ + pending_.size()); }

// Counts the events the next Commit will drop as dropped already, 10 for 90 stored and 20 pending
// under a bound of 100, so the number does not jump when it succeeds.
long long AnalyticsQueue::dropped() const {
  const size_t total = stored_ + pending_.size();
  return storedDropped_ + pendingDropped_ + static_cast<long long>(total > maxEvents_ ? total - maxEvents_ : 0);
}

bool AnalyticsQueue::Commit() {
  if (pending_.empty() && pendingDropped_ == 0) return true;
  size_t removed = 0;
  std::string why;
  // The oldest go first, from the file when it holds them: together they keep to the bound.
  const size_t total = stored_ + pending_.size();
  // Append holds the pending events to the bound, so the stored rows can cover the excess: 90 + 20
  // - 100 = 10 rows.
  const size_t excess = total > maxEvents_ ? std::min(total - maxEvents_, stored_) : 0;
  const bool ok = InTransaction(
      [&] {
        // The drop runs first because its removed count decides whether the total must be saved
        // and what it is.
        return (excess == 0 || DropOldest(excess, removed)) && InsertPending() &&
               ((removed == 0 && pendingDropped_ == 0) ||
                SaveDropped(storedDropped_ + pendingDropped_ + static_cast<long long>(removed)));
      },
      why);
  // Until here only the database has changed; a failure leaves the pending events and counters
  // ready for the same try again. In the example the new row count is 90 - 10 + 20 = 100.
  if (ok) {
    stored_ = stored_ - std::min(stored_, removed) + pending_.size();
    storedDropped_ += pendingDropped_ + static_cast<long long>(removed);
    pendingDropped_ = 0;
    pending_.clear();
  }
  Report(ok, "cannot commit " + std::to_string(pending_.size()) + " events", why,
         "they are kept in memory and written once the file can be written again");
  return ok;
}

// Pending events do not show up before a Commit. A failure gives an empty list or the rows read so
// far.
std::vector<QueuedEvent> AnalyticsQueue::Oldest(size_t limit) {
  std::vector<QueuedEvent> out;
  Stmt st(db_, kSelectOldest);
  if (!st) return out;
  // SQLite takes a negative LIMIT as no limit, which a huge size_t would turn into; the clamp
  // prevents that.
  sqlite3_bind_int64(st.s, 1, static_cast<sqlite3_int64>(std::min<size_t>(limit, std::numeric_limits<int32_t>::max())));
  while (sqlite3_step(st.s) == SQLITE_ROW) out.push_back(ReadRow(st.s));
  return out;
}

// Takes the row id of the last delivered event, not its text id. Rows that a Commit dropped in the
// meantime are gone already, and only those deleted here are subtracted from the row count.
void AnalyticsQueue::RemoveUpTo(int64_t lastId) {
  std::string why;
  size_t removed = 0;
  const bool ok = InTransaction(
      [&] {
        Stmt st(db_, "DELETE FROM events WHERE id <= ?1");
        if (!st) return false;
        sqlite3_bind_int64(st.s, 1, lastId);
        if (sqlite3_step(st.s) != SQLITE_DONE) return false;
        removed = static_cast<size_t>(sqlite3_changes(db_));
        return true;
      },
      why);
  if (ok) stored_ -= std::min(stored_, removed);
  Report(ok, "cannot remove delivered events", why, "they are sent again later, with the same ids");
}

std::optional<std::vector<QueuedEvent>> AnalyticsQueue::ReadFile(const fs::path& file, long long& dropped,
                                                                std::string& why) {
  dropped = 0;
  std::error_code ec;
  const fs::file_status status = fs::status(file, ec);
  // Tested before the error code, which a missing file may set as well.
  if (status.type() == fs::file_type::not_found) {
    why = file.string() + ": no analytics queue there";
    return std::nullopt;
  }
  if (ec || status.type() != fs::file_type::regular) {
    why = file.string() + (ec ? ": cannot be looked up: " + ec.message() : ": not a regular file");
    return std::nullopt;
  }
  sqlite3* db = nullptr;
  // Opened for writing but never written, so that closing it cleans up the write-ahead log's
  // side files; a file that may not be written is still read.
  if (sqlite3_open_v2(file.string().c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
    // A failed open can still leave a handle that has to be closed.
    sqlite3_close_v2(db);
    db = nullptr;
  }
  if (!db && sqlite3_open_v2(file.string().c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    why = file.string() + ": cannot be opened (" + (db ? sqlite3_errmsg(db) : "out of memory") + ")";
    sqlite3_close_v2(db);
    return std::nullopt;
  }
  // Waits up to half a second for a lock held by another connection, such as a running game's.
  sqlite3_busy_timeout(db, 500);
  std::vector<QueuedEvent> out;
  {
    // A queue of an earlier build has no ids yet: they are shown as the game will make them.
    const bool hasIds = platform::SqliteHasColumn(db, "events", "eventId");
    Stmt st(db, hasIds ? "SELECT id, channel, name, parameters, utc, run, eventId FROM events ORDER BY id"
                       : "SELECT id, channel, name, parameters, utc, run, run || '-' || id FROM events ORDER BY id");
    if (!st) {
      why = file.string() + ": not an analytics queue (" + sqlite3_errmsg(db) + ")";
      // The statement is still in scope here; sqlite3_close_v2 puts off the release until it is
      // finalized, where sqlite3_close would refuse.
      sqlite3_close_v2(db);
      return std::nullopt;
    }
    int rc;
    while ((rc = sqlite3_step(st.s)) == SQLITE_ROW) out.push_back(ReadRow(st.s));
    // The loop ends on an error as well as on the last row; a partial list is not passed off as
    // the whole queue.
    if (rc != SQLITE_DONE) {
      why = file.string() + ": cannot be read (" + sqlite3_errmsg(db) + ")";
      sqlite3_close_v2(db);
      return std::nullopt;
    }
    dropped = ReadDropped(db);
  }
  sqlite3_close_v2(db);
  return out;
}

}  // namespace CorvaneTools::services
