/*
 * Runs analytics deliveries against a real local ClickHouse server and checks the rows that
 * arrive, then tests table names and password loading without one. In the server tests events pass
 * from Send into a queue file, from there in batches over HTTP into the table, and are read back
 * with SQL as JSON lines. A queue file outlives the delivery that wrote it, so one test can hand
 * the same events to several deliveries in turn. The server tests are skipped where no server is
 * installed.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "Collector.h"
#include "CorvaneTools/services/analytics/AnalyticsDelivery.h"
#include "CorvaneTools/services/analytics/AnalyticsSettings.h"
#include "CorvaneTools/services/analytics/ClickHouse.h"
#include "platform/core/Application.h"
#include "platform/core/Clock.h"
#include "tests/support/ClickHouseServer.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempDir.h"

namespace CorvaneTools::services {
namespace {

using analytics_test::PumpUntil;
using test_support::LogCapture;
using test_support::TempDir;

// 2026-12-24T02:50:32.123Z
constexpr int64_t kUtc = platform::kUnixEpochTicks + 1'798'080'632'123LL * 10'000;

// Parses one JSON document per non-empty line, the shape of ClickHouse's JSONEachRow format. A
// malformed line throws, which fails the test that asked.
std::vector<nlohmann::json> JsonLines(const std::string& text) {
  std::vector<nlohmann::json> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    if (!line.empty()) out.push_back(nlohmann::json::parse(line));
  return out;
}

class ClickHouseDeliveryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A skip in SetUp also keeps the test body from running, so no body ever meets the null server
    // pointer.
    if (!test_support::ClickHouseServer::available())
      GTEST_SKIP() << "clickhouse-server is not installed (apt-get install clickhouse-server)";
    server = std::make_unique<test_support::ClickHouseServer>(dir.path() / "clickhouse");
    // The table has to exist before a delivery inserts, and its name is the one the queries below
    // spell out.
    server->Query(ClickHouse::Schema("keelhart_events"));
  }
  AnalyticsDeliveryDef Def(const std::filesystem::path& queue) {
    AnalyticsDeliveryDef def;
    def.queueFile = queue;
    def.clickhouseUrl = server->url();
    def.build = "1.2.3";
    // The clock reads the fixture's now, which stays 0 in these tests, so time as the delivery
    // sees it stands still while PumpUntil polls.
    def.now = [this] { return now; };
    // A fixed time lets a test compare whole rows. kUtc is in ticks of 100 ns, 10,000 to the
    // millisecond, and comes back as 1798080632 seconds and 123 milliseconds.
    def.utcNow = [] { return kUtc; };
    def.runId = "run1";
    return def;
  }
  static AnalyticsEvent Event(std::string name, AnalyticsParameters parameters = {}) {
    return {"AM", std::move(name), std::move(parameters), 0, {}, {}};
  }

  TempDir dir{"kh-clickhouse"};
  std::unique_ptr<test_support::ClickHouseServer> server;
  double now = 0;
};

// The answer of a batch can be lost after ClickHouse wrote it (a kill, a dropped connection): the
// next run sends the same events again. The schema must count them once.
TEST_F(ClickHouseDeliveryTest, BatchesBecomeRowsAndABatchDeliveredTwiceCountsOnceWhenRead) {
  const std::filesystem::path queue = dir.path() / "analytics.sqlite";
  // Mixes quotes, a statement end, a comment mark, a backslash, a tab and a two-byte UTF-8 letter,
  // so a mistake in either SQL or JSON escaping would change the text or break the insert.
  const std::string hostile = "x'); DROP TABLE keelhart_events; -- \"q\" \\ \t\xc3\xa9";
  {
    AnalyticsDeliveryDef def = Def(queue);
    def.clickhouseUrl.clear();  // composed while offline: the events wait in the queue
    AnalyticsDelivery offline(def);
    offline.Send(Event("level_start", {{"level_count", int32_t{1}}, {"level_name", std::string("0")}, {"level_random", int32_t{1}}}));
    offline.Send(Event(hostile, {{hostile, hostile}, {"ok", true}, {"n", int32_t{-7}}}));
    offline.Send({"FB", "Level started", {{"level number", std::string("0")}}, 0, {}, {}});
    // Flush and the end of this scope leave the three events in a closed file, which the copy
    // below depends on.
    offline.Flush();
  }
  // Copied before the first delivery empties the queue. The copy holds the same ids, which makes
  // the second delivery a true repeat.
  std::filesystem::copy_file(queue, dir.path() / "copy.sqlite");

  AnalyticsDeliveryDef def = Def(queue);
  // Three events in batches of 2 need two inserts, so a full batch and a partial one are both
  // covered.
  def.batchSize = 2;
  {
    AnalyticsDelivery d(def);
    ASSERT_TRUE(d.toClickHouse());
    ASSERT_TRUE(PumpUntil(d, [&] { return d.queued() == 0; }));
    EXPECT_EQ(d.sent(), 3);
  }
  // FINAL merges copies of a row while reading. Ordering by seq returns the events in the order
  // they were sent, so rows can be checked by index.
  const auto rows = JsonLines(server->Query(
      "SELECT id, run, seq, channel, name, toUnixTimestamp(time) AS t, time_ms, build, param_names, param_values "
      "FROM keelhart_events FINAL ORDER BY seq FORMAT JSONEachRow"));
  ASSERT_EQ(rows.size(), 3u);
  // The id run1-1 is the run id and the sequence number. The expected seq is a string while t and
  // time_ms are numbers, and every parameter value arrives as text, so the integer 1 becomes "1".
  EXPECT_EQ(rows[0], (nlohmann::json{{"id", "run1-1"}, {"run", "run1"}, {"seq", "1"}, {"channel", "AM"},
                                     {"name", "level_start"}, {"t", 1'798'080'632}, {"time_ms", 123}, {"build", "1.2.3"},
                                     {"param_names", {"level_count", "level_name", "level_random"}},
                                     {"param_values", {"1", "0", "1"}}}));
  EXPECT_EQ(rows[1]["name"], hostile) << "a hostile text is a value, never SQL";
  EXPECT_EQ(rows[1]["param_names"], (nlohmann::json{hostile, "ok", "n"}));
  EXPECT_EQ(rows[1]["param_values"], (nlohmann::json{hostile, "true", "-7"}));
  EXPECT_EQ(rows[2]["channel"], "FB");

  // The same queue again, as a run whose answer was lost sends it.
  {
    AnalyticsDeliveryDef again = Def(dir.path() / "copy.sqlite");
    again.batchSize = 2;
    AnalyticsDelivery d(again);
    ASSERT_TRUE(PumpUntil(d, [&] { return d.queued() == 0; }));
  }
  // A plain count is not checked at this point, because ClickHouse merges in the background at
  // times of its own and the copies may or may not still be there. FINAL and the distinct ids give
  // 3 either way.
  EXPECT_EQ(server->Number("SELECT count() FROM keelhart_events FINAL"), 3);
  EXPECT_EQ(server->Number("SELECT uniqExact(id) FROM keelhart_events"), 3);
  // Forces the merge, after which a count without FINAL must also be 3.
  server->Query("OPTIMIZE TABLE keelhart_events FINAL");
  EXPECT_EQ(server->Number("SELECT count() FROM keelhart_events"), 3) << "merged, the copies are gone";
}

// Credentials go in a header, the password never into a log line; a refused or failed insert
// keeps the batch for the back-off, and the log says what the server said.
TEST_F(ClickHouseDeliveryTest, ARefusedInsertKeepsTheBatchAndTheLogNeverShowsThePassword) {
  AnalyticsDeliveryDef def = Def(dir.path() / "analytics.sqlite");
  def.clickhouseUser = test_support::ClickHouseServer::kUser;
  // A recognisable text, so that the search through the log below cannot match by chance.
  def.clickhousePassword = SecretString("wrong-password-77");
  def.retryMinSeconds = 2;
  LogCapture log;
  {
    AnalyticsDelivery d(def);
    d.Send(Event("level_start", {{"level_name", std::string("1")}}));
    d.Poll();
    // Each delivery in this test counts its own failures from 0, so every stage waits for its
    // first one. The single event passes from stage to stage in the queue file.
    ASSERT_TRUE(PumpUntil(d, [&] { return d.failures() == 1; }));
    EXPECT_EQ(d.queued(), 1u);
    const auto* line = log.Find({"ClickHouse at http://127.0.0.1:", "HTTP", "1 stay queued"});
    ASSERT_NE(line, nullptr) << "one line names the server and the answer";
    for (const auto& m : log.messages) EXPECT_EQ(m.text.find("wrong-password-77"), std::string::npos) << m.text;
  }
  // With the right password the only thing left to fail is the table, so the log must now carry
  // the server's own words about it.
  def.clickhousePassword = SecretString(test_support::ClickHouseServer::kPassword);
  def.clickhouseTable = "missing_table";
  {
    AnalyticsDelivery d(def);
    d.Poll();
    ASSERT_TRUE(PumpUntil(d, [&] { return d.failures() == 1; }));
    EXPECT_EQ(d.queued(), 1u);
    EXPECT_NE(log.Find({"missing_table", "doesn't exist"}), nullptr);
  }
  def.clickhouseTable = "keelhart_events";
  {
    AnalyticsDelivery d(def);
    ASSERT_TRUE(PumpUntil(d, [&] { return d.queued() == 0; }));
  }
  // Exactly 1 row shows that the two failed attempts wrote nothing and that the event was neither
  // lost nor doubled.
  EXPECT_EQ(server->Number("SELECT count() FROM keelhart_events"), 1);
  for (const auto& m : log.messages) EXPECT_EQ(m.text.find(test_support::ClickHouseServer::kPassword), std::string::npos);
}

// A query that fails after ClickHouse has sent its 200 and some rows ends the answer with the
// error: a reader must not take the rows before it for the whole answer.
TEST_F(ClickHouseDeliveryTest, AQueryFailingMidwayFailsAndItsRowsStopAtTheError) {
  // Numbers start at 0, so at most the 300,000 rows from 0 to 299999 come before the error. The
  // server works in blocks, so fewer may arrive, and the check below sets only an upper limit.
  const std::string sql = "SELECT number, throwIf(number = 300000) FROM system.numbers LIMIT 400000 FORMAT JSONEachRow";
  ClickHouseEndpoint endpoint{server->url(), {}, {}, 60};
  size_t rows = 0;
  const auto streamed = ClickHouseQuery(endpoint, sql, [&rows](const std::string& line) {
    // Each row is a JSON object, so the error text handed over as if it were a row would fail
    // here.
    EXPECT_EQ(line.front(), '{');
    ++rows;
  });
  EXPECT_FALSE(streamed.ok);
  EXPECT_NE(streamed.error.find("throwIf"), std::string::npos) << streamed.error;
  EXPECT_LE(rows, 300000u);
  // The form without a callback must refuse the whole answer too, not return the rows it had
  // collected.
  const auto whole = ClickHouseQuery(endpoint, sql);
  EXPECT_FALSE(whole.ok);
  EXPECT_NE(whole.error.find("midway"), std::string::npos) << whole.error;
  // The same number of rows without throwIf succeeds, so the failures above come from the error
  // and not from the size of the answer.
  EXPECT_TRUE(ClickHouseQuery(endpoint, "SELECT number FROM system.numbers LIMIT 400000", [](const std::string&) {}).ok);
}

TEST(ClickHouseTable, OnlyPlainNamesPassIntoTheSqlText) {
  // A name is a letter or underscore followed by letters, digits or underscores, with at most one
  // database prefix before a dot.
  for (const char* good : {"keelhart_events", "_t", "db.events", "Events2", "a"})
    EXPECT_TRUE(ClickHouse::IsTableName(good)) << good;
  for (const char* bad : {"", "1events", "events;", "events FORMAT CSV", "db.", ".t", "a.b.c", "`t`", "t--", "é",
                          "events\n", "x'y"})
    EXPECT_FALSE(ClickHouse::IsTableName(bad)) << bad;
  // Every character here is allowed, so it is the length of 65 that is refused.
  EXPECT_FALSE(ClickHouse::IsTableName(std::string(65, 'a')));

  AnalyticsSettings settings;
  settings.clickhouseTable = "events; DROP TABLE x";
  std::string error;
  EXPECT_FALSE(settings.Validate(error));
  EXPECT_NE(error.find("clickhouseTable"), std::string::npos);

  TempDir dir{"kh-clickhouse-name"};
  AnalyticsDeliveryDef def;
  def.queueFile = dir.path() / "analytics.sqlite";
  def.clickhouseUrl = "http://127.0.0.1:9/";
  def.clickhouseTable = "t FORMAT TSV";
  LogCapture log;
  AnalyticsDelivery d(def);
  EXPECT_FALSE(d.delivering());
  EXPECT_NE(log.Find({"ClickHouse table name is not usable"}), nullptr);
  // The same definition with a usable name and both addresses set: ClickHouse wins and the log
  // says that the collector is ignored.
  def.clickhouseTable = "db.events";
  def.collectorUrl = "http://127.0.0.1:9/collect";
  // The delivery d is still alive with the first queue file, so the second one is given none.
  def.queueFile.clear();
  AnalyticsDelivery both(def);
  EXPECT_TRUE(both.toClickHouse());
  EXPECT_NE(log.Find({"collectorUrl is not used while clickhouseUrl is set"}), nullptr);
  // The sequence is the number after the dash, and an id without one gives 0.
  EXPECT_EQ(ClickHouse::SequenceOf("0af3-17"), 17u);
  EXPECT_EQ(ClickHouse::SequenceOf("odd"), 0u);
}

TEST(ClickHousePassword, ComesFromTheEnvironmentOrAnOwnerOnlyFile) {
  TempDir dir{"kh-clickhouse-password"};
  platform::Application::SetPersistentDataPath(dir.path());
  // Drops what an earlier test in this process may have loaded, so the first Load starts with
  // nothing.
  ClickHousePassword::Forget();
  std::string problem;
  EXPECT_FALSE(ClickHousePassword::Load(problem));
  EXPECT_TRUE(problem.empty()) << "no file is no problem";

  std::ofstream(ClickHousePassword::filePath()) << "from-file\n";
  // The mode is set outright because the one a new file gets depends on the umask. Group read
  // alone is enough for Load to refuse the file.
  std::filesystem::permissions(ClickHousePassword::filePath(), std::filesystem::perms::owner_read |
                                                                  std::filesystem::perms::owner_write |
                                                                  std::filesystem::perms::group_read);
  EXPECT_FALSE(ClickHousePassword::Load(problem));
  EXPECT_NE(problem.find("ClickHouse password file"), std::string::npos) << problem;
  EXPECT_NE(problem.find("chmod 600"), std::string::npos) << problem;
  std::filesystem::permissions(ClickHousePassword::filePath(),
                               std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  auto password = ClickHousePassword::Load(problem);
  ASSERT_TRUE(password);
  // The file ends in a newline that must not become part of the password.
  EXPECT_EQ(password->reveal(), "from-file");

  ::setenv(ClickHousePassword::kEnvironmentVariable, "from-env", 1);
  // The file is still there and readable, so this also shows that the environment comes first.
  password = ClickHousePassword::Load(problem);
  ASSERT_TRUE(password);
  EXPECT_EQ(password->reveal(), "from-env");
  EXPECT_EQ(std::getenv(ClickHousePassword::kEnvironmentVariable), nullptr) << "taken out of the environment";
  // Both settings are global to the process, so they are cleared for the tests that run after this
  // one.
  ClickHousePassword::Forget();
  platform::Application::SetPersistentDataPath({});
}

}  // namespace
}  // namespace CorvaneTools::services
