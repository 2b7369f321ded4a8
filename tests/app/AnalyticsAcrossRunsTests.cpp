#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <map>
#include <thread>

#include "CorvaneTools/services/analytics/AnalyticsDelivery.h"
#include "CorvaneTools/services/analytics/AnalyticsSettings.h"
#include "app/KeelhartApp.h"
#include "tests/CorvaneTools/services/analytics/Collector.h"
#include "tests/support/TempDir.h"

namespace {

using namespace CorvaneTools::services;

/// The game playing by itself in a child process, its events going to the collector.
pid_t StartGame(const std::filesystem::path& dataDir, const std::string& collectorUrl) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    AnalyticsSettings::UseDefaults().collectorUrl = collectorUrl;
    Keelhart::app::AppOptions o;
    o.headless = true;
    o.autoplay = true;
    o.levels = 5;
    o.dt = 0.02;
    o.dataDir = dataDir.string();
    ::_exit(Keelhart::app::RunKeelhart(o));
  }
  return pid;
}

bool WaitForBodies(const analytics_test::Collector& collector, size_t count) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (collector.Bodies().size() < count)
    if (std::chrono::steady_clock::now() > end) return false;
    else std::this_thread::sleep_for(std::chrono::milliseconds(2));
  return true;
}

// A slow collector: each batch waits a second for its answer. The first run is killed while its
// first batch waits, so the next run sends that batch again; the second run quits the normal way
// while its own first batch waits, and must not leave it to be sent again.
TEST(AnalyticsAcrossRuns, AKilledRunsBatchComesAgainWithTheSameIdsAndAQuitLeavesNothingToSendTwice) {
  test_support::TempDir dir{"kh-analytics-runs"};
  analytics_test::Collector collector(dir.path(), 0, "slow");
  const std::filesystem::path data = dir.path() / "data";

  const pid_t killed = StartGame(data, collector.url());
  const bool firstSent = WaitForBodies(collector, 1);
  ::kill(killed, SIGKILL);
  ::waitpid(killed, nullptr, 0);
  ASSERT_TRUE(firstSent) << "the first run sent nothing";

  const pid_t quit = StartGame(data, collector.url());
  const bool secondSent = WaitForBodies(collector, 2);
  ::kill(quit, secondSent ? SIGTERM : SIGKILL);
  int status = 0;
  ::waitpid(quit, &status, 0);
  ASSERT_TRUE(secondSent) << "the second run sent nothing";
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the second run quit through the quit path";

  // What is left goes out from here, the way a third run would send it.
  collector.SetMode("ok");
  AnalyticsDeliveryDef def;
  def.queueFile = data / "analytics.sqlite";
  def.collectorUrl = collector.url();
  {
    AnalyticsDelivery rest(def);
    ASSERT_TRUE(analytics_test::PumpUntil(rest, [&] { return rest.queued() == 0; }));
  }

  const auto bodies = collector.Bodies();
  std::map<std::string, std::vector<nlohmann::json>> byId;
  for (const auto& body : bodies)
    for (const auto& e : body["events"]) {
      ASSERT_TRUE(e.contains("id") && e["id"].is_string() && !e["id"].get<std::string>().empty()) << e;
      EXPECT_EQ(e["id"].get<std::string>().rfind(e["run"].get<std::string>() + "-", 0), 0u) << e;
      byId[e["id"]].push_back(e);
    }
  std::vector<std::string> killedBatch;
  for (const auto& e : bodies[0]["events"]) killedBatch.push_back(e["id"]);
  std::vector<std::string> resent;
  for (const auto& e : bodies[1]["events"]) resent.push_back(e["id"]);
  EXPECT_EQ(resent, killedBatch) << "the second run starts with the killed run's batch, ids unchanged";

  size_t copies = 0;
  for (const auto& [id, events] : byId) {
    for (const auto& e : events) EXPECT_EQ(e, events.front()) << "a copy is the same event";
    const bool inKilledBatch = std::find(killedBatch.begin(), killedBatch.end(), id) != killedBatch.end();
    EXPECT_EQ(events.size(), inKilledBatch ? 2u : 1u) << id << ": only the killed run's batch may come twice";
    copies += events.size() - 1;
  }
  EXPECT_EQ(copies, killedBatch.size());
}

// The command line's collector stands in for the settings' one (the page's ?collector= too).
TEST(AnalyticsAcrossRuns, TheCollectorFlagSendsTheRunsEventsThere) {
  test_support::TempDir dir{"kh-analytics-flag"};
  analytics_test::Collector collector(dir.path());
  const pid_t pid = ::fork();
  if (pid == 0) {
    AnalyticsSettings::UseDefaults();
    const std::string url = collector.url();
    const char* argv[] = {"keelhart", "--headless", "--autoplay", "--levels", "1", "--dt", "0.02", "--collector", url.c_str()};
    Keelhart::app::AppOptions o;
    if (Keelhart::app::ParseOptions(9, const_cast<char**>(argv), o)) ::_exit(2);
    o.dataDir = (dir.path() / "data").string();
    ::_exit(Keelhart::app::RunKeelhart(o));
  }
  const bool sent = WaitForBodies(collector, 1);
  ::kill(pid, SIGTERM);
  ::waitpid(pid, nullptr, 0);
  ASSERT_TRUE(sent) << "nothing reached the collector";
  std::vector<std::string> names;
  for (const auto& body : collector.Bodies())
    for (const auto& e : body["events"]) names.push_back(e["name"]);
  EXPECT_NE(std::find(names.begin(), names.end(), "Level started"), names.end()) << nlohmann::json(names);
}

}  // namespace
