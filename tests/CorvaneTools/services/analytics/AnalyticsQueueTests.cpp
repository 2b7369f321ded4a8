/*
 * Checks that queued analytics events survive a full disk, tables of the wrong shape and an older
 * table layout, judged by what a second queue reads back from the same SQLite file. Events go in
 * through a delivery's Send or straight through Append, and the writer lives in an inner scope so
 * that it is destroyed before the file is opened again. The fixture supplies the temporary
 * directory, the queue path and a clock that moves only when a test changes it. Captured log lines
 * show what was reported along the way.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <set>

#include "CorvaneTools/services/analytics/AnalyticsDelivery.h"
#include "CorvaneTools/services/analytics/AnalyticsQueue.h"
#include "tests/support/FullDiskVfs.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempDir.h"

namespace CorvaneTools::services {
namespace {

namespace fs = std::filesystem;
using test_support::FullDiskVfs;
using test_support::LogCapture;
using test_support::TempDir;

class AnalyticsQueueTest : public ::testing::Test {
 protected:
  // The clock lambda reads now through the fixture pointer, so a test moves time by changing that
  // field, and a delivery built from this must not outlive the fixture.
  AnalyticsDeliveryDef Def() {
    AnalyticsDeliveryDef def;
    def.queueFile = file;
    def.now = [this] { return now; };
    def.utcNow = [] { return int64_t{1}; };
    def.runId = "run-1";
    return def;
  }
  // The last field, the id, stays empty here. The delivery fills it in, which the full-disk test
  // relies on when it expects 25 distinct ids.
  static AnalyticsEvent Event(std::string name) { return {"FB", std::move(name), {}, 0, {}, {}}; }
  /// Runs statements on the file with a connection of its own.
  void Sql(const fs::path& db, const std::string& sql) const {
    sqlite3* h = nullptr;
    ASSERT_EQ(sqlite3_open(db.string().c_str(), &h), SQLITE_OK);
    char* error = nullptr;
    const int rc = sqlite3_exec(h, sql.c_str(), nullptr, nullptr, &error);
    // The text is copied before sqlite3_free releases it, and the connection is closed before the
    // assertion, since a failing ASSERT returns from the function at once.
    const std::string message = error ? error : "";
    sqlite3_free(error);
    sqlite3_close(h);
    ASSERT_EQ(rc, SQLITE_OK) << message;
  }
  std::vector<fs::path> Aside() const {
    std::vector<fs::path> out;
    for (const auto& entry : fs::directory_iterator(dir.path())) {
      const std::string name = entry.path().filename().string();
      // SQLite's side files share the prefix of the database they belong to. Without this filter
      // one database moved aside could be counted several times.
      if (name.starts_with("analytics.sqlite.corrupt-") && !name.ends_with("-wal") && !name.ends_with("-shm") &&
          !name.ends_with("-journal"))
        out.push_back(entry.path());
    }
    return out;
  }
  static size_t Count(const LogCapture& log, const std::string& part) {
    size_t n = 0;
    // The comparison adds 0 or 1, so a message that holds the text twice still counts once.
    for (const auto& m : log.messages) n += m.text.find(part) != std::string::npos;
    return n;
  }

  TempDir dir{"keelhart-analytics-queue"};
  // Initialised from dir, so it has to stay declared after it.
  fs::path file = dir.path() / "analytics.sqlite";
  double now = 0;
};

TEST_F(AnalyticsQueueTest, AFullDiskKeepsTheEventsInMemoryWithinTheBoundAndCommitsThemOnceThereIsRoom) {
  FullDiskVfs disk;
  LogCapture log;
  AnalyticsDeliveryDef def = Def();
  def.maxQueuedEvents = 25;
  {
    AnalyticsDelivery d(def);
    d.Send(Event("before"));
    d.Flush();
    disk.full = true;
    // Frames go on for a few seconds of refused commits, more events than the bound allows.
    for (int i = 0; i < 30; ++i) {
      d.Send(Event("e" + std::to_string(i)));
      now += 0.1;
      d.Poll();
    }
    EXPECT_GT(disk.refused.load(), 0) << "the commits met the full disk";
    EXPECT_EQ(d.queued(), 25u);
    // The event named before and e0 to e29 make 31 events for 25 places, so before and e0 to e4
    // are dropped and e5 to e29 remain.
    EXPECT_EQ(d.dropped(), 6) << "the oldest one on disk and the five oldest kept in memory";
    EXPECT_EQ(Count(log, "Analytics queue"), 1u) << "one line for the run of failures";
    EXPECT_TRUE(log.Has({file.string(), "cannot commit", "disk is full", "kept"}));

    disk.full = false;
    now += 1;
    d.Poll();
    EXPECT_EQ(d.queue().uncommitted(), 0u);
    EXPECT_TRUE(log.Has({"is written again after"}));
    // A new run of failures gets its own line.
    disk.full = true;
    // The queue already holds 25 events, so this one pushes out e5 and brings the dropped count
    // from 6 to 7.
    d.Send(Event("late"));
    d.Flush();
    EXPECT_EQ(Count(log, "cannot commit"), 2u);
    // The Flush above met a full disk and nothing polls again, so late reaches the file only when
    // d is destroyed at the end of this scope. The room has to be back before that.
    disk.full = false;
  }
  AnalyticsQueue reopened(file, 25);
  // Asking for 100 with a bound of 25 shows that nothing beyond the bound was stored: e6 to e29
  // are 24 events, and late is the 25th.
  const auto kept = reopened.Oldest(100);
  ASSERT_EQ(kept.size(), 25u);
  EXPECT_EQ(kept.front().event.name, "e6");
  EXPECT_EQ(kept.back().event.name, "late");
  EXPECT_EQ(reopened.dropped(), 7);
  std::set<std::string> ids;
  for (const auto& q : kept) ids.insert(q.event.id);
  EXPECT_EQ(ids.size(), 25u);
}

TEST_F(AnalyticsQueueTest, AQueueWithTablesOfAnotherShapeIsMovedAsideAndReplaced) {
  const std::pair<const char*, const char*> cases[] = {
      {"events of another shape", "CREATE TABLE events (id INTEGER PRIMARY KEY, payload TEXT); INSERT INTO events "
                                  "(payload) VALUES ('old');"},
      {"meta not keyed", "CREATE TABLE meta (key TEXT, value INTEGER); INSERT INTO meta VALUES ('dropped', 3);"},
  };
  for (const auto& [name, sql] : cases) {
    SCOPED_TRACE(name);
    // Both cases use the same path, so leftovers of the previous one are removed first. Otherwise
    // the count of files moved aside would be 2 in the second case.
    for (const fs::path& p : Aside()) fs::remove(p);
    fs::remove(file);
    Sql(file, sql);
    LogCapture log;
    {
      AnalyticsQueue q(file, 10);
      EXPECT_FALSE(q.inMemory());
      q.Append({"FB", "after", {}, 0, "r", "r-1"});
    }
    ASSERT_EQ(log.Errors().size(), 1u) << (log.Errors().empty() ? "" : log.Errors()[0]);
    EXPECT_TRUE(log.Has({"Analytics queue", file.string(), "was unreadable", "kept as", "replaced"}));
    const auto aside = Aside();
    ASSERT_EQ(aside.size(), 1u);
    long long rows = 0;
    std::string why;
    sqlite3* h = nullptr;
    // Opening read-only never creates a database, so a missing file cannot pass for an empty one:
    // rows would stay 0 and the check below would fail.
    sqlite3_open_v2(aside[0].string().c_str(), &h, SQLITE_OPEN_READONLY, nullptr);
    // Counts the tables in the moved file, not their rows. Returning 0 from the callback lets
    // sqlite3_exec carry on, where another value would abort it.
    sqlite3_exec(
        h, "SELECT (SELECT COUNT(*) FROM sqlite_master WHERE type = 'table')",
        [](void* out, int, char** values, char**) {
          *static_cast<long long*>(out) = std::atoll(values[0]);
          return 0;
        },
        &rows, nullptr);
    sqlite3_close(h);
    EXPECT_GE(rows, 1) << "the old file is kept as it was";
    AnalyticsQueue reopened(file, 10);
    EXPECT_FALSE(reopened.inMemory()) << "a later run writes to the new file";
    EXPECT_EQ(reopened.size(), 1u);
  }
}

TEST_F(AnalyticsQueueTest, AQueueOfAnEarlierBuildGetsIdsForItsEventsAndKeepsThem) {
  // This events table has no text id for an event, only the integer row key, which starts at 1
  // under AUTOINCREMENT.
  Sql(file,
      "CREATE TABLE events (id INTEGER PRIMARY KEY AUTOINCREMENT, channel TEXT NOT NULL, name TEXT NOT NULL, "
      "parameters TEXT NOT NULL, utc INTEGER NOT NULL, run TEXT NOT NULL);"
      "CREATE TABLE meta (key TEXT PRIMARY KEY NOT NULL, value INTEGER NOT NULL);"
      "INSERT INTO events (channel, name, parameters, utc, run) VALUES ('FB', 'a', '[]', 1, 'old'), "
      "('GA', 'b', '[]', 2, 'old');");
  long long dropped = 0;
  std::string why;
  // Read before any queue opens the file, so the ids come from the old layout. The second row has
  // run old and key 2, which gives old-2.
  const auto seen = AnalyticsQueue::ReadFile(file, dropped, why);
  ASSERT_TRUE(seen) << why;
  ASSERT_EQ(seen->size(), 2u);
  EXPECT_EQ((*seen)[1].event.id, "old-2") << "the tool shows the ids the game will give them";
  LogCapture log;
  {
    AnalyticsQueue q(file, 10);
    EXPECT_FALSE(q.inMemory());
    q.Append({"FB", "new", {}, 3, "r", "r-1"});
  }
  EXPECT_TRUE(log.Errors().empty());
  // A second opening shows that the ids were stored and did not change, and that the new event
  // kept the id it was appended with.
  AnalyticsQueue q(file, 10);
  const auto all = q.Oldest(10);
  ASSERT_EQ(all.size(), 3u);
  EXPECT_EQ(all[0].event.id, "old-1");
  EXPECT_EQ(all[1].event.id, "old-2");
  EXPECT_EQ(all[2].event.id, "r-1");
}

}  // namespace
}  // namespace CorvaneTools::services
