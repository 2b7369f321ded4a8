#include <gtest/gtest.h>

#include <fstream>

#include "Collector.h"
#include "CorvaneTools/services/analytics/AnalyticsDelivery.h"
#include "CorvaneTools/services/analytics/AnalyticsQueue.h"
#include "platform/core/Clock.h"
#include "platform/net/CurlLibrary.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempDir.h"

namespace CorvaneTools::services {
namespace {

using analytics_test::Collector;
using analytics_test::PumpUntil;
using test_support::LogCapture;
using test_support::TempDir;

// 2026-12-24T02:50:32.123Z
constexpr int64_t kUtc = platform::kUnixEpochTicks + 1'798'080'632'123LL * 10'000;

class AnalyticsDeliveryTest : public ::testing::Test {
 protected:
  AnalyticsDeliveryDef Def(const std::string& url) {
    AnalyticsDeliveryDef def;
    def.queueFile = dir.path() / "analytics.sqlite";
    def.collectorUrl = url;
    def.retryMinSeconds = 2;
    def.retryMaxSeconds = 8;
    def.now = [this] { return now; };
    def.utcNow = [] { return kUtc; };
    def.runId = "run-1";
    return def;
  }
  static AnalyticsEvent Event(std::string name, AnalyticsParameters parameters = {}) {
    return {"FB", std::move(name), std::move(parameters), 0, {}, {}};
  }
  /// Polls until the batch on its way is answered.
  static bool Answered(AnalyticsDelivery& d) {
    d.Poll();
    return PumpUntil(d, [&d] { return !d.requestInFlight(); });
  }
  static size_t CountLines(const LogCapture& log, const std::string& part) {
    size_t n = 0;
    for (const auto& m : log.messages) n += m.text.find(part) != std::string::npos;
    return n;
  }

  TempDir dir{"keelhart-analytics"};
  double now = 0;
};

TEST_F(AnalyticsDeliveryTest, DeliversQueuedEventsInJsonBatchesAndRemovesThemOnlyAfterTheAnswer) {
  Collector collector(dir.path());
  AnalyticsDeliveryDef def = Def(collector.url());
  def.batchSize = 2;
  AnalyticsDelivery d(def);
  const std::string hostile = "x'); DROP TABLE events; -- \"quoted\" \xc3\xa9";
  d.Send(Event("Level started", {{"level number", std::string("3")}, {"count", int32_t{-7}}, {"ok", true}}));
  d.Send(Event(hostile, {{hostile, hostile}}));
  d.Send({"GA", "progression", {{"status", std::string("Start")}}, 0, {}, {}});
  ASSERT_EQ(d.queued(), 3u);

  ASSERT_TRUE(PumpUntil(d, [&] { return d.queued() == 0; }));
  EXPECT_EQ(d.sent(), 3);
  const auto bodies = collector.Bodies();
  ASSERT_EQ(bodies.size(), 2u) << "two events a batch";
  ASSERT_EQ(bodies[0]["events"].size(), 2u);
  ASSERT_EQ(bodies[1]["events"].size(), 1u);
  const nlohmann::json expectedFirst = {
      {"id", "run-1-1"},
      {"channel", "FB"},
      {"name", "Level started"},
      {"parameters",
       {{{"name", "level number"}, {"value", "3"}}, {{"name", "count"}, {"value", -7}}, {{"name", "ok"}, {"value", true}}}},
      {"time", "2026-12-24T02:50:32.123Z"},
      {"run", "run-1"}};
  EXPECT_EQ(bodies[0]["events"][0], expectedFirst);
  EXPECT_EQ(bodies[0]["events"][1]["name"], hostile);
  EXPECT_EQ(bodies[0]["events"][1]["parameters"][0]["value"], hostile);
  EXPECT_EQ(bodies[1]["events"][0]["channel"], "GA");
  EXPECT_TRUE(bodies[0].contains("app") && bodies[0].contains("version"));

  // Nothing is sent twice.
  for (int frame = 0; frame < 50; ++frame) d.Poll();
  EXPECT_EQ(collector.Bodies().size(), 2u);
}

TEST_F(AnalyticsDeliveryTest, AServerThatIsDownLosesNothingAndGetsTheEventsOnceItIsBack) {
  LogCapture log;
  const int port = analytics_test::FreePort();
  AnalyticsDelivery d(Def("http://127.0.0.1:" + std::to_string(port) + "/collect"));
  d.Send(Event("a"));
  d.Send(Event("b"));

  ASSERT_TRUE(Answered(d));
  EXPECT_EQ(d.failures(), 1);
  EXPECT_DOUBLE_EQ(d.nextAttemptAt(), 2.0);
  // Before the back-off is over nothing is tried.
  now = 1.9;
  for (int frame = 0; frame < 20; ++frame) d.Poll();
  EXPECT_FALSE(d.requestInFlight());
  EXPECT_EQ(d.failures(), 1);
  now = 2.0;
  ASSERT_TRUE(Answered(d));
  EXPECT_EQ(d.failures(), 2);
  EXPECT_EQ(d.queued(), 2u);
  EXPECT_EQ(CountLines(log, "cannot be delivered"), 1u) << "one line for the whole run of failures";
  EXPECT_TRUE(log.Has({"http://127.0.0.1:" + std::to_string(port), "2 stay queued"}));

  // A restart of the game keeps them too.
  d.Flush();
  {
    AnalyticsQueue reopened(dir.path() / "analytics.sqlite", 100);
    EXPECT_EQ(reopened.size(), 2u);
  }

  Collector collector(dir.path(), port);
  now = 100;
  ASSERT_TRUE(PumpUntil(d, [&] { return d.queued() == 0; }));
  ASSERT_EQ(collector.Bodies().size(), 1u);
  EXPECT_EQ(collector.Bodies()[0]["events"][1]["name"], "b");
  EXPECT_EQ(d.failures(), 0);
  EXPECT_TRUE(log.Has({"again after 2 failed attempts"}));
}

TEST_F(AnalyticsDeliveryTest, AnErrorAnswerKeepsTheBatchAndRetriesWithDoublingBackOff) {
  LogCapture log;
  Collector collector(dir.path(), 0, "500");
  AnalyticsDelivery d(Def(collector.url()));
  d.Send(Event("kept"));
  // Back-off 2, 4, 8, then capped at 8.
  const double expectedWaits[] = {2, 4, 8, 8};
  for (double wait : expectedWaits) {
    ASSERT_TRUE(Answered(d));
    EXPECT_DOUBLE_EQ(d.nextAttemptAt() - now, wait);
    EXPECT_EQ(d.queued(), 1u);
    now = d.nextAttemptAt();
  }
  EXPECT_EQ(collector.Bodies().size(), 4u);
  EXPECT_EQ(CountLines(log, "cannot be delivered"), 1u);
  EXPECT_TRUE(log.Has({"HTTP 500"}));

  collector.SetMode("ok");
  ASSERT_TRUE(PumpUntil(d, [&] { return d.queued() == 0; }));
  EXPECT_EQ(collector.Bodies().size(), 5u);
  EXPECT_EQ(d.sent(), 1);
  // After a success the back-off starts over.
  collector.SetMode("500");
  d.Send(Event("again"));
  ASSERT_TRUE(Answered(d));
  EXPECT_DOUBLE_EQ(d.nextAttemptAt() - now, 2.0);
}

TEST_F(AnalyticsDeliveryTest, EveryEventHasItsOwnIdWhichRetriesAndLaterRunsSendAgainUnchanged) {
  Collector collector(dir.path(), 0, "500");
  AnalyticsDeliveryDef def = Def(collector.url());
  def.runId.clear();
  std::string firstRun;
  {
    AnalyticsDelivery d(def);
    firstRun = d.runId();
    EXPECT_EQ(firstRun.size(), 32u) << "128 bits in hex";
    EXPECT_EQ(firstRun.find_first_not_of("0123456789abcdef"), std::string::npos) << firstRun;
    d.Send(Event("a"));
    d.Compose({"AM", "composed", {}, 0, {}, {}});
    d.Send(Event("b"));
    EXPECT_EQ(d.recent()[1].id, firstRun + "-2") << "composed-only events have ids too";
    ASSERT_TRUE(Answered(d));
    now = d.nextAttemptAt();
    ASSERT_TRUE(Answered(d));
  }
  // The next run (its own run id) sends the same two events once more, then its own.
  collector.SetMode("ok");
  AnalyticsDelivery d(def);
  EXPECT_NE(d.runId(), firstRun);
  d.Send(Event("c"));
  ASSERT_TRUE(PumpUntil(d, [&] { return d.queued() == 0; }));
  std::vector<std::vector<std::string>> ids;
  for (const auto& body : collector.Bodies()) {
    ids.emplace_back();
    for (const auto& e : body["events"]) ids.back().push_back(e["id"]);
  }
  const std::vector<std::string> first = {firstRun + "-1", firstRun + "-3"};
  ASSERT_EQ(ids.size(), 3u);
  EXPECT_EQ(ids[0], first);
  EXPECT_EQ(ids[1], first) << "a retry carries the same ids";
  EXPECT_EQ(ids[2], (std::vector<std::string>{firstRun + "-1", firstRun + "-3", d.runId() + "-1"}));
}

TEST_F(AnalyticsDeliveryTest, AQuitWaitsForTheBatchOnItsWayWithinItsGrace) {
  Collector collector(dir.path(), 0, "slow");
  AnalyticsDeliveryDef def = Def(collector.url());
  {
    AnalyticsDelivery d(def);
    d.Send(Event("answered"));
    d.Poll();
    ASSERT_TRUE(d.requestInFlight());
    EXPECT_TRUE(d.FinishInFlight(20));
    EXPECT_EQ(d.queued(), 0u);
    EXPECT_EQ(d.sent(), 1);
  }
  collector.SetMode("hang");
  {
    AnalyticsDelivery d(def);
    d.Send(Event("kept"));
    d.Poll();
    ASSERT_TRUE(PumpUntil(d, [&] { return collector.Bodies().size() == 2; }));
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(d.FinishInFlight(0.2)) << "the grace ends the wait";
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
  }
  AnalyticsQueue reopened(dir.path() / "analytics.sqlite", 10);
  EXPECT_EQ(reopened.size(), 1u) << "a batch cut off stays queued";
}

TEST_F(AnalyticsDeliveryTest, ASlowServerDoesNotStallFrames) {
  Collector collector(dir.path(), 0, "hang");
  AnalyticsDeliveryDef def = Def(collector.url());
  def.requestTimeoutSeconds = 600;
  {
    AnalyticsDelivery d(def);
    d.Send(Event("first"));
    d.Poll();
    ASSERT_TRUE(PumpUntil(d, [&] { return collector.Bodies().size() == 1; })) << "the request reached the server";
    // Each frame still composes and queues an event while the answer hangs.
    for (int frame = 0; frame < 500; ++frame) {
      d.Send(Event("frame " + std::to_string(frame)));
      d.Poll();
    }
    EXPECT_TRUE(d.requestInFlight());
    EXPECT_EQ(d.queued(), 501u);
    EXPECT_EQ(d.sent(), 0);
  }
  // Quitting with the request open keeps every event.
  AnalyticsQueue reopened(dir.path() / "analytics.sqlite", 10000);
  EXPECT_EQ(reopened.size(), 501u);
}

TEST_F(AnalyticsDeliveryTest, AGarbageAnswerIsOneLogLineAndKeepsTheEvents) {
  LogCapture log;
  Collector collector(dir.path(), 0, "garbage");
  AnalyticsDelivery d(Def(collector.url()));
  d.Send(Event("kept"));
  for (int attempt = 0; attempt < 3; ++attempt) {
    ASSERT_TRUE(Answered(d));
    now = d.nextAttemptAt();
  }
  EXPECT_EQ(d.failures(), 3);
  EXPECT_EQ(d.queued(), 1u);
  EXPECT_EQ(CountLines(log, "cannot be delivered"), 1u);
}

TEST_F(AnalyticsDeliveryTest, UnusableCollectorUrlsAreOneClearLineAndTheEventsStay) {
  const char* urls[] = {"not a url", "ftp://127.0.0.1/collect", "http://", "http://exa mple.com/", "file:///etc/passwd"};
  for (const char* url : urls) {
    SCOPED_TRACE(url);
    LogCapture log;
    {
      AnalyticsDelivery d(Def(url));
      EXPECT_FALSE(d.delivering());
      d.Send(Event("kept"));
      for (int frame = 0; frame < 10; ++frame) d.Poll();
      EXPECT_FALSE(d.requestInFlight());
      EXPECT_EQ(d.queued(), 1u);
    }
    EXPECT_EQ(log.Errors().size(), 1u);
    EXPECT_TRUE(log.Has("collector URL is not usable"));
    AnalyticsQueue q(dir.path() / "analytics.sqlite", 100);
    q.RemoveUpTo(std::numeric_limits<int64_t>::max());
  }
}

TEST_F(AnalyticsDeliveryTest, LogsNeverShowTheUserPasswordPathOrQueryOfTheCollector) {
  LogCapture log;
  const int port = analytics_test::FreePort();
  AnalyticsDelivery d(Def("http://user:hunter2@127.0.0.1:" + std::to_string(port) + "/k/secret-path?key=s3cr3t"));
  d.Send(Event("kept"));
  ASSERT_TRUE(Answered(d));
  ASSERT_EQ(log.messages.size(), 1u);
  const std::string& line = log.messages[0].text;
  EXPECT_NE(line.find("http://127.0.0.1:" + std::to_string(port)), std::string::npos) << line;
  for (const char* secret : {"hunter2", "user", "secret-path", "s3cr3t"}) EXPECT_EQ(line.find(secret), std::string::npos) << line;
}

TEST_F(AnalyticsDeliveryTest, ALibcurlThatCannotBeLoadedIsOneLineNamingItAndTheEventsStay) {
  Collector collector(dir.path());
  // Absent, and present without libcurl's functions.
  const std::pair<const char*, const char*> libraries[] = {{"libcurl-missing.so.4", "libcurl-missing.so.4"},
                                                           {"libsqlite3.so.0", "libsqlite3.so.0 has no curl_"}};
  size_t kept = 0;
  for (const auto& [soname, named] : libraries) {
    SCOPED_TRACE(soname);
    platform::CurlLibrary::UseLibraryForTesting(soname);
    LogCapture log;
    {
      AnalyticsDelivery d(Def(collector.url()));
      EXPECT_FALSE(d.delivering());
      d.Send(Event("kept"));
      for (int frame = 0; frame < 10; ++frame) d.Poll();
      EXPECT_FALSE(d.requestInFlight());
      EXPECT_EQ(d.queued(), ++kept);
    }
    platform::CurlLibrary::UseLibraryForTesting({});
    ASSERT_EQ(log.Errors().size(), 1u);
    EXPECT_TRUE(log.Has({"Analytics events cannot be delivered", named, "stay in the queue"}));
    EXPECT_TRUE(collector.Bodies().empty());
  }
  // With the library back, the kept events are delivered.
  AnalyticsDelivery d(Def(collector.url()));
  ASSERT_TRUE(PumpUntil(d, [&] { return d.queued() == 0; }));
  EXPECT_EQ(d.sent(), 2);
}

TEST_F(AnalyticsDeliveryTest, WithoutACollectorTheEventsStayQueuedUpToTheBoundOldestDroppedFirst) {
  AnalyticsDeliveryDef def = Def("");
  def.maxQueuedEvents = 5;
  {
    AnalyticsDelivery d(def);
    EXPECT_FALSE(d.delivering());
    for (int i = 0; i < 8; ++i) {
      d.Send(Event("e" + std::to_string(i)));
      d.Poll();
    }
    EXPECT_EQ(d.queued(), 5u);
    EXPECT_EQ(d.dropped(), 3);
    EXPECT_EQ(d.recent().size(), 8u) << "every composed event is among the recent ones";
  }
  {
    AnalyticsQueue q(def.queueFile, 5);
    EXPECT_EQ(q.size(), 5u);
    EXPECT_EQ(q.dropped(), 3) << "the count survives the run";
    const auto oldest = q.Oldest(10);
    ASSERT_EQ(oldest.size(), 5u);
    EXPECT_EQ(oldest.front().event.name, "e3");
    EXPECT_EQ(oldest.back().event.name, "e7");
  }
  // A smaller bound in a later build cuts the queue at once.
  AnalyticsQueue smaller(def.queueFile, 2);
  EXPECT_EQ(smaller.size(), 2u);
  EXPECT_EQ(smaller.dropped(), 6);
  EXPECT_EQ(smaller.Oldest(1).front().event.name, "e6");
}

TEST_F(AnalyticsDeliveryTest, TheRecentEventsKeepTheLastFiftyIncludingComposedOnes) {
  AnalyticsDelivery d(Def(""));
  for (int i = 0; i < 60; ++i) {
    if (i % 2)
      d.Compose({"AM", "c" + std::to_string(i), {}, 0, {}, {}});
    else
      d.Send(Event("s" + std::to_string(i)));
  }
  ASSERT_EQ(d.recent().size(), 50u);
  EXPECT_EQ(d.recent().front().name, "s10");
  EXPECT_EQ(d.recent().back().name, "c59");
  EXPECT_EQ(d.recent().back().runId, "run-1");
  EXPECT_EQ(d.recent().back().utcTicks, kUtc);
  EXPECT_EQ(d.queued(), 30u) << "composed-only events are not queued";
}

TEST_F(AnalyticsDeliveryTest, ParameterValuesAndOrderSurviveTheQueue) {
  const AnalyticsParameters parameters = {{"z", std::string("last name first")},
                                          {"a", int32_t{2147483647}},
                                          {"m", int32_t{-2147483647 - 1}},
                                          {"b", false},
                                          {"quote", std::string("it's \"x\"; DELETE FROM events;")},
                                          {"empty", std::string()}};
  {
    AnalyticsQueue q(dir.path() / "analytics.sqlite", 10);
    q.Append({"AM", "n", parameters, 42, "r", "r-1"});
  }
  AnalyticsQueue q(dir.path() / "analytics.sqlite", 10);
  const auto all = q.Oldest(10);
  ASSERT_EQ(all.size(), 1u);
  EXPECT_EQ(all[0].event.parameters, parameters);
  EXPECT_EQ(all[0].event.utcTicks, 42);
  EXPECT_EQ(all[0].event.runId, "r");
}

TEST_F(AnalyticsDeliveryTest, ACorruptQueueIsMovedAsideAndReplaced) {
  LogCapture log;
  const auto file = dir.path() / "analytics.sqlite";
  const std::string garbage(4096, 'x');
  std::ofstream(file, std::ios::binary) << garbage;
  {
    AnalyticsQueue q(file, 10);
    EXPECT_FALSE(q.inMemory());
    EXPECT_EQ(q.size(), 0u);
    q.Append({"FB", "after", {}, 0, "r", "r-1"});
  }
  ASSERT_EQ(log.Errors().size(), 1u);
  EXPECT_TRUE(log.Has({"Analytics queue", file.string(), "kept as", "replaced"}));
  std::vector<std::filesystem::path> aside;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
    if (entry.path().filename().string().find("analytics.sqlite.corrupt-") == 0 &&
        entry.path().extension() != ".sqlite-wal")
      aside.push_back(entry.path());
  ASSERT_EQ(aside.size(), 1u);
  std::ifstream in(aside[0], std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), garbage) << "the broken file is kept as it was";
  AnalyticsQueue reopened(file, 10);
  EXPECT_EQ(reopened.size(), 1u);
}

TEST_F(AnalyticsDeliveryTest, AQueueThatCannotBeReachedLivesInMemory) {
  LogCapture log;
  // A folder where the file should be: not a database, and not a file to move aside.
  std::filesystem::create_directories(dir.path() / "analytics.sqlite");
  AnalyticsQueue q(dir.path() / "analytics.sqlite", 10);
  EXPECT_TRUE(q.inMemory());
  q.Append({"FB", "kept", {}, 0, "r", "r-1"});
  EXPECT_EQ(q.size(), 1u);
  EXPECT_TRUE(log.Has("kept in memory"));
  EXPECT_TRUE(std::filesystem::is_directory(dir.path() / "analytics.sqlite"));
}

TEST_F(AnalyticsDeliveryTest, TheToolReaderSeesQueuedEventsAndNamesWhatItCannotRead) {
  {
    AnalyticsQueue q(dir.path() / "analytics.sqlite", 10);
    q.Append({"FB", "one", {{"k", int32_t{1}}}, kUtc, "r", "r-1"});
    q.Commit();
    long long dropped = -1;
    std::string why;
    // Readable while the game holds it open.
    const auto events = AnalyticsQueue::ReadFile(dir.path() / "analytics.sqlite", dropped, why);
    ASSERT_TRUE(events) << why;
    ASSERT_EQ(events->size(), 1u);
    EXPECT_EQ((*events)[0].event.name, "one");
    EXPECT_EQ(dropped, 0);
  }
  long long dropped = 0;
  std::string why;
  EXPECT_FALSE(AnalyticsQueue::ReadFile(dir.path() / "missing.sqlite", dropped, why));
  EXPECT_NE(why.find("missing.sqlite"), std::string::npos) << why;
  std::ofstream(dir.path() / "junk.sqlite") << "junk junk junk junk junk junk junk junk junk junk junk junk";
  EXPECT_FALSE(AnalyticsQueue::ReadFile(dir.path() / "junk.sqlite", dropped, why));
  EXPECT_NE(why.find("junk.sqlite"), std::string::npos) << why;
}

}  // namespace
}  // namespace CorvaneTools::services
