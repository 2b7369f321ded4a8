/*
 * Feeds the performance tools made-up input (status texts, processor counters, frame times, a fake
 * tick source) and checks the figures worked out from it. Readers that compare two samples are
 * given a first one that yields 0 and then a second with a known difference. The budget tests use
 * a real engine and share static state, such as the counts by prefab name and the measured
 * processor speed. SetUp clears the counts, and the tests set the speed where they need it.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "CorvaneTools/devtools/PerformanceBudget.h"
#include "CorvaneTools/devtools/PerformanceDebugView.h"
#include "CorvaneTools/devtools/PerformanceStats.h"
#include "CorvaneTools/devtools/StopWatchByName.h"
#include "CorvaneTools/settings/BuildMode.h"
#include "platform/core/Application.h"
#include "platform/core/Engine.h"
#include "platform/core/PlayerPrefs.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempDir.h"

namespace {

using namespace CorvaneTools::devtools;

TEST(ProcessMemory, ReadsTheKilobyteLinesOfTheStatusAndFillsGapsFromStatm) {
  const ProcessMemory m = ProcessMemory::FromStatus(
      "Name:\tkeelhart\nVmPeak:\t  300000 kB\nVmSize:\t  204800 kB\nVmHWM:\t   51200 kB\nVmRSS:\t   40960 kB\n"
      "VmData:\t   10240 kB\nVmExe:\t    2048 kB\nVmLib:\t   30720 kB\nThreads:\t7\n");
  // The status gives kilobytes and the fields hold bytes, hence the factor of 1024.
  EXPECT_EQ(m.virtualSize, 204800LL * 1024);
  EXPECT_EQ(m.resident, 40960LL * 1024);
  EXPECT_EQ(m.data, 10240LL * 1024);
  EXPECT_EQ(m.code, 2048LL * 1024);
  EXPECT_EQ(m.libraries, 30720LL * 1024);
  EXPECT_EQ(m.peakResident, 51200LL * 1024);
  EXPECT_EQ(MegabytesText(m.resident), "40.00mb");

  struct Case {
    const char* status;
    const char* statm;
    std::optional<int64_t> resident, data;
  } cases[] = {
      {"VmRSS:\t garbage kB\nVmData: -5 kB\n", "", std::nullopt, std::nullopt},  // nonsense is no figure
      {"VmRSS:\t 100 pages\n", "", std::nullopt, std::nullopt},                   // unknown unit
      {"", "50 20 3 4 0 8 0\n", 20 * 4096, 8 * 4096},                              // statm alone
      {"VmRSS:\t 1 kB\n", "50 20 3 4 0 8 0\n", 1024, 8 * 4096},                    // status wins
      {"", "1 2 three\n", std::nullopt, std::nullopt},                             // cut-off statm
  };
  for (const Case& c : cases) {
    ProcessMemory p = ProcessMemory::FromStatus(c.status);
    // statm counts pages: the second number is resident (20 * 4096 = 81920 bytes) and the sixth is
    // data (8 * 4096 = 32768). It fills only fields the status left empty, so a status of 1 kB
    // stays 1024.
    p.AddStatm(c.statm, 4096);
    EXPECT_EQ(p.resident, c.resident) << c.status << "|" << c.statm;
    EXPECT_EQ(p.data, c.data) << c.status << "|" << c.statm;
  }
  EXPECT_EQ(MegabytesText(std::nullopt), "N/A");
  EXPECT_TRUE(ProcessMemory::Read().resident.has_value()) << "this process's own figures on Linux";
}

TEST(CpuUsage, BusyTimeDeltaOverTotalDeltaAndMinusOneWithoutTheFile) {
  // Busy is 100 + 0 + 100 = 200 and the total adds the idle 800. The cpu0 line of a single
  // processor must not be mixed in.
  const auto a = CpuTimes::Parse("cpu  100 0 100 800 0 0 0 0 0 0\ncpu0 1 2 3 4 5 6 7\n");
  const auto b = CpuTimes::Parse("cpu  150 0 150 900 0 0 0 0 0 0\n");
  ASSERT_TRUE(a && b);
  EXPECT_EQ(a->busy, 200u);
  EXPECT_EQ(a->total, 1000u);
  CpuUsageReader r;
  EXPECT_EQ(r.Read(a), 0) << "the first reading has nothing to compare with";
  // Between the readings busy grows from 200 to 300 and the total from 1000 to 1200, so 100 / 200
  // is 50 percent.
  EXPECT_FLOAT_EQ(r.Read(b), 50);
  // The total has not moved, so this case must not divide by zero.
  EXPECT_EQ(r.Read(b), 0) << "no time passed";
  EXPECT_EQ(r.Read(std::nullopt), -1);
  EXPECT_FALSE(CpuTimes::Parse("intr 1 2 3\n"));
  EXPECT_FALSE(CpuTimes::Parse("cpu 1 2 x 4 5 6 7\n"));

  ProcessCpuUsageReader p;
  EXPECT_EQ(p.Read(1.0, 10.0, 4), 0);
  // Takes processor seconds, clock seconds and the number of processors: (3 - 1) / (11 - 10) / 4
  // is 50 percent.
  EXPECT_FLOAT_EQ(p.Read(3.0, 11.0, 4), 50) << "two processor seconds in one second on four processors";
}

TEST(FpsCounter, CountsTheFramesOfTheLastThreeSecondsOnceASecond) {
  FpsCounter c;
  // 59 frames of 1/60 s make about 0.98 s, just short of the first update.
  for (int i = 0; i < 59; ++i) c.AddFrame(1.0f / 60);
  EXPECT_EQ(c.fps(), 0) << "nothing before the first second";
  for (int i = 0; i < 61; ++i) c.AddFrame(1.0f / 60);
  EXPECT_EQ(c.fps(), 60);
  // 15 seconds of slower frames, far more than the three-second window, so none of the fast ones
  // still count.
  for (int i = 0; i < 300; ++i) c.AddFrame(1.0f / 20);
  EXPECT_EQ(c.fps(), 20) << "older frames leave the window";
  EXPECT_EQ(c.text(), "FPS=20");
  // A frame time that is not a number must be dropped, or it would spoil each sum it enters.
  c.AddFrame(NAN);
  EXPECT_EQ(c.fps(), 20);
}

TEST(StopWatchByName, SumsRunsPerNameLargestFirst) {
  // The fake clock runs at 10000 ticks a millisecond, so the steps below are 3, 5 and 1 ms.
  int64_t now = 0;
  StopWatchByName::SetTickSource([&] { return now; });
  StopWatchByName::Clear();
  EXPECT_EQ(StopWatchByName::GetMs("water"), -1);
  StopWatchByName::Start("water");
  EXPECT_TRUE(StopWatchByName::IsStarted("water"));
  now += 30000;  // 3 ms
  // Stops the first name and starts the second at the same tick, so no time falls between them.
  StopWatchByName::StopStart("water", "physics");
  EXPECT_FALSE(StopWatchByName::IsStarted("water"));
  now += 50000;
  StopWatchByName::StopStart("physics", "water");
  now += 10000;
  StopWatchByName::Stop("water");
  StopWatchByName::Stop("never started");
  // Two runs of water, 3 ms and 1 ms. physics has 5 ms in one run and so comes first in the data.
  EXPECT_DOUBLE_EQ(StopWatchByName::GetMs("water"), 4);
  const auto data = StopWatchByName::GetData();
  // Stopping a name that was never started must not add an entry.
  ASSERT_EQ(data.size(), 2u);
  EXPECT_EQ(data[0].name, "physics");
  EXPECT_EQ(data[1].runs, 2);
  test_support::LogCapture log;
  StopWatchByName::Log();
  // The log gives seconds, so 4 ms reads 0.004.
  EXPECT_TRUE(log.Has({"water 0.004", "x2"}));
  StopWatchByName::Clear();
  EXPECT_TRUE(StopWatchByName::GetData().empty());
  // The tick source refers to the local now, so it must be replaced before this test returns.
  StopWatchByName::SetTickSource(nullptr);
}

class PerformanceBudgetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::Application::SetPersistentDataPath(dir.path());
    settings = &DebugPerformanceSettings::UseDefaults();
    CorvaneTools::services::BuildModeSettings::UseDefaults();
    engine = std::make_unique<platform::Engine>(platform::EngineDef{0.02});
    // The counts are static, so entries from an earlier test would add to this one's.
    PerformanceTemplate::shownCounts().clear();
  }
  void TearDown() override {
    engine.reset();
    // Closed here while dir still exists, as the folder is removed only when the fixture is
    // destroyed.
    platform::PlayerPrefs::Close();
  }
  test_support::TempDir dir{"kh-perf"};
  DebugPerformanceSettings* settings = nullptr;
  std::unique_ptr<platform::Engine> engine;
};

TEST_F(PerformanceBudgetTest, CountsInstancesAndReportsEachBudgetOnceAfterTheCheckInterval) {
  settings->prefabsBudget = {{"Rock", 2, 0}};
  // With no prefabName set, an instance is counted under its object's name.
  for (int i = 0; i < 3; ++i) engine->CreateObject("Rock")->AddComponent<PerformanceTemplate>();
  platform::SceneObject* named = nullptr;
  {
    platform::Engine::BuildScope scope(*engine);  // as a template is built: set up before it wakes
    named = engine->CreateObject("Other");
    named->AddComponent<PerformanceTemplate>()->prefabName = "Rock";
  }
  EXPECT_EQ(PerformanceTemplate::GetCount("Rock"), 4);
  named->SetActive(false);
  EXPECT_EQ(PerformanceTemplate::GetCount("Rock"), 3) << "only active instances count";

  PerformanceBudgetManager& m = PerformanceBudgetManager::Ensure(*engine);
  EXPECT_EQ(&PerformanceBudgetManager::Ensure(*engine), &m);
  test_support::LogCapture log;
  // 2.9 s is still short of the check interval; the next call brings the sum to 3.1 s and the
  // check runs.
  m.TrackBudget(2.9f);
  EXPECT_FALSE(log.Has("excedes budget"));
  m.TrackBudget(0.2f);
  EXPECT_TRUE(log.Has("prefab Rock count is 3 excedes budget 2. Performance problems inbound"));
  EXPECT_TRUE(std::isnan(PerformanceBudgetManager::GetCPUItemsSpent())) << "the device's speed is not measured yet";

  DebugPerformanceLocalSettings::SetCpuSpeed(100000);
  // The mean is (50 * 2 + 50 * 4) / 100 = 3 ms, and at 100000 items a second that is 300 items.
  for (int i = 0; i < 100; ++i) m.RecordFrameMs(i < 50 ? 2 : 4);
  EXPECT_FLOAT_EQ(PerformanceBudgetManager::scriptsMSPerFrame, 3);
  EXPECT_DOUBLE_EQ(PerformanceBudgetManager::GetCPUItemsSpent(), 300);
  // The 101st frame pushes out a 2 ms one, so the mean becomes 3.02 ms and the cost 302 items, as
  // the message below says.
  m.RecordFrameMs(4);
  EXPECT_EQ(m.lastFramesMS.size(), 100u) << "the mean is over the last hundred frames";
  settings->CPUPerformanceBudget = 200;
  // Both calls pass the interval, but they add just one error for the processor to the one already
  // logged for Rock.
  m.TrackBudget(5);
  m.TrackBudget(5);
  EXPECT_EQ(log.Count(platform::LogType::Error), 2u) << "each budget is reported once";
  EXPECT_TRUE(log.Has("CPU budget exceeded (302/200)"));
}

TEST_F(PerformanceBudgetTest, BudgetLookupsValidationAndTheStateText) {
  settings->prefabsBudget = {{"Rock", 5, 0}};
  settings->CPUPerformanceBudget = 40;
  EXPECT_EQ(settings->GetPrefabSettings("Rock"), std::make_pair(5, 0));
  // An unknown prefab gives zeros, not an error.
  EXPECT_EQ(settings->GetPrefabSettings("Tree"), std::make_pair(0, 0));
  std::string error;
  DebugPerformanceSettings bad;
  bad.prefabsBudget = {{"Rock", -1, 0}};
  EXPECT_FALSE(bad.Validate(error));
  // The message must name the faulty entry by its index, so that it can be found in a long list.
  EXPECT_NE(error.find("prefabsBudget[0]"), std::string::npos);

  DebugPerformanceLocalSettings::SetCpuSpeed(1.5e6);
  // Rock has a budget but no instance has been shown, so there is no line for it between the
  // heading and the speed.
  EXPECT_EQ(PerformanceDebugView::StateText(),
            "prefab shown count/budget (simulated count)\nCPU speed = 1.50M items/sec");
  EXPECT_EQ(WithSizeSuffix(320000), "320.00k");
}

}  // namespace
