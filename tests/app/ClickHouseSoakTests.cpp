#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <map>
#include <set>
#include <thread>

#include "CorvaneTools/services/analytics/AnalyticsDelivery.h"
#include "CorvaneTools/services/analytics/AnalyticsQueue.h"
#include "CorvaneTools/services/analytics/AnalyticsSettings.h"
#include "CorvaneTools/services/analytics/ClickHouse.h"
#include "CorvaneTools/services/analytics/ClickHouseClient.h"
#include "app/KeelhartApp.h"
#include "app/analytics/AnalyticsFunnel.h"
#include "tests/support/ClickHouseServer.h"
#include "tests/support/TempDir.h"

namespace {

using namespace CorvaneTools::services;
using test_support::ClickHouseServer;

constexpr const char* kTable = "keelhart_events";

struct GameRun {
  pid_t pid = -1;
  std::string report;
};

/// The game playing by itself in a child process, delivering to ClickHouse in small batches.
GameRun StartGame(const std::filesystem::path& dataDir, const std::string& url, int levels, bool lose,
              const std::string& report = {}) {
  GameRun run{-1, report};
  run.pid = ::fork();
  if (run.pid == 0) {
    AnalyticsSettings& s = AnalyticsSettings::UseDefaults();
    s.clickhouseUrl = url;
    s.clickhouseTable = kTable;
    s.batchSize = 4;
    Keelhart::app::AppOptions o;
    o.headless = true;
    o.autoplay = true;
    o.autoplayLose = lose;
    o.levels = levels;
    o.dt = 0.02;
    o.seed = 7;
    o.dataDir = dataDir.string();
    o.report = report;
    ::_exit(Keelhart::app::RunKeelhart(o));
  }
  return run;
}

std::set<std::string> Lines(const std::string& text) {
  std::set<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    if (!line.empty()) out.insert(line);
  return out;
}

/// Ids in the table, read as the schema says: FINAL.
std::set<std::string> TableIds(const ClickHouseServer& server) {
  return Lines(server.Query(std::string("SELECT id FROM ") + kTable + " FINAL"));
}

std::set<std::string> QueuedIds(const std::filesystem::path& dataDir) {
  long long dropped = 0;
  std::string why;
  std::set<std::string> out;
  if (const auto events = AnalyticsQueue::ReadFile(dataDir / "analytics.sqlite", dropped, why))
    for (const auto& q : *events) out.insert(q.event.id);
  return out;
}

/// Waits until the table holds `count` more rows than `before`, then kills the game: whatever it
/// committed is then in the table or in its queue, and nothing else of that run can ever arrive.
std::set<std::string> KillOnceDelivered(const ClickHouseServer& server, GameRun run, const std::filesystem::path& data,
                                        size_t before, size_t count) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  while (TableIds(server).size() < before + count && std::chrono::steady_clock::now() < end)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  ::kill(run.pid, SIGKILL);
  ::waitpid(run.pid, nullptr, 0);
  std::set<std::string> known = TableIds(server);
  known.merge(QueuedIds(data));
  return known;
}

std::map<int, long long> WinsOf(const std::vector<Keelhart::app::FunnelLevel>& levels) {
  std::map<int, long long> out;
  for (const auto& f : levels)
    if (f.wins) out[f.level] = f.wins;
  return out;
}

// Three runs of the bot deliver into a real ClickHouse server: the first is killed while it wins
// levels, the second while it loses them, the third plays its levels and quits. Every event any of
// them committed is in the table exactly once, and the funnel's wins per level are the bot's.
TEST(ClickHouseSoak, EveryEventOfKilledAndQuitRunsIsInTheTableOnceAndTheFunnelMatchesTheBot) {
  if (!ClickHouseServer::available()) GTEST_SKIP() << "clickhouse-server is not installed (apt-get install clickhouse-server)";
  test_support::TempDir dir{"kh-clickhouse-soak"};
  ClickHouseServer server(dir.path() / "clickhouse");
  server.Query(ClickHouse::Schema(kTable));
  const std::filesystem::path data = dir.path() / "data";

  std::set<std::string> expected = KillOnceDelivered(server, StartGame(data, server.url(), 20, false), data, 0, 10);
  ASSERT_GE(expected.size(), 10u) << "the first run delivered";
  const std::set<std::string> second =
      KillOnceDelivered(server, StartGame(data, server.url(), 20, true), data, TableIds(server).size(), 6);
  ASSERT_GT(second.size(), expected.size()) << "the second run delivered";
  expected.insert(second.begin(), second.end());
  // Wins the killed runs reached, as their committed events tell.
  const std::set<std::string> killedIds = expected;

  const std::string reportFile = (dir.path() / "report.json").string();
  const GameRun quit = StartGame(data, server.url(), 3, false, reportFile);
  int status = 0;
  ::waitpid(quit.pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the third run quit through the quit path";
  nlohmann::json report;
  std::ifstream(reportFile) >> report;
  // The third run composed fewer events than the report keeps: every one of them is known.
  ASSERT_LT(report["analytics"]["events"].size(), AnalyticsDelivery::kRecentEvents);
  std::map<int, long long> botWins;
  for (const auto& level : report["autoplay"])
    if (level["result"] == "win") ++botWins[level["index"].get<int>()];
  ASSERT_EQ(botWins.size(), 3u) << report["autoplay"];
  for (const auto& e : report["analytics"]["events"])
    if (e["channel"] != "AM") expected.insert(e["id"].get<std::string>());  // the second channel delivers nothing

  // What the quit left queued goes out from here, as the next run would send it.
  {
    AnalyticsDeliveryDef def;
    def.queueFile = data / "analytics.sqlite";
    def.clickhouseUrl = server.url();
    AnalyticsDelivery rest(def);
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (rest.queued() > 0 && std::chrono::steady_clock::now() < end) rest.Poll();
    ASSERT_EQ(rest.queued(), 0u);
  }

  EXPECT_EQ(TableIds(server), expected) << "nothing committed is lost, nothing else arrives";
  const std::string counts = server.Query(std::string("SELECT count(), uniqExact(id) FROM ") + kTable + " FINAL");
  EXPECT_EQ(counts, std::to_string(expected.size()) + "\t" + std::to_string(expected.size()) + "\n");
  EXPECT_EQ(server.Query(std::string("SELECT id FROM ") + kTable + " FINAL GROUP BY id HAVING count() > 1"), "");

  // The funnel, as the tool reads it.
  Keelhart::app::FunnelBuilder funnel;
  ClickHouseEndpoint endpoint{server.url(), {}, {}, 60};
  ASSERT_TRUE(ClickHouseQuery(endpoint, Keelhart::app::FunnelQuery(kTable), [&](const std::string& line) {
                funnel.AddRow(line);
              }).ok);
  EXPECT_EQ(funnel.skipped(), 0);
  // The killed runs' wins, as their committed "Level finished" events name them.
  std::map<int, long long> wins = botWins;
  for (const std::string& line :
       Lines(server.Query(std::string("SELECT id, param_values[indexOf(param_names, 'level number')] FROM ") + kTable +
                          " FINAL WHERE name = 'Level finished'"))) {
    const size_t tab = line.find('\t');
    if (killedIds.count(line.substr(0, tab))) ++wins[std::stoi(line.substr(tab + 1))];
  }
  EXPECT_EQ(WinsOf(funnel.Levels()), wins);
  long long losses = 0;
  for (const auto& f : funnel.Levels()) losses += f.losses;
  EXPECT_GT(losses, 0) << "the second run lost levels";
}

}  // namespace
