/*
 * Feeds hand-written analytics events to a `FunnelBuilder` and checks the figures it derives for
 * each level, first from plain values and then from JSON rows. The events carry no mark for a
 * continue or a restart, so the builder has to infer both from the order of starts, failures and
 * wins within one run. The expected numbers follow from the times in the tables.
 */
#include <gtest/gtest.h>

#include "app/analytics/AnalyticsFunnel.h"

namespace Keelhart::app {
namespace {

struct Step {
  const char* run;
  const char* name;
  const char* level;
  double at;
};

// Adds the steps in table order, which counts because continues and restarts depend on what came
// before. `skipped` may be null when a test does not need the number.
std::vector<FunnelLevel> Fold(const std::vector<Step>& steps, long long* skipped = nullptr) {
  FunnelBuilder b;
  for (const Step& s : steps) b.Add(s.run, s.name, {"level number"}, {s.level}, s.at);
  if (skipped) *skipped = b.skipped();
  return b.Levels();
}

// The bot's paths through a level, and a second player: a win, a loss continued and won, a loss
// continued and lost again then restarted, a level left unfinished by a kill.
TEST(AnalyticsFunnel, CountsStartsEndsContinuesRestartsAndFirstAttemptsPerLevel) {
  // Runs `a`, `b` and `e` overlap in time and share levels, so attempts have to be kept apart by
  // run. `b` starting level 0 is no restart of the attempt by `a`.
  long long skipped = 0;
  const auto levels = Fold({
                               {"a", "Level started", "0", 0},
                               {"a", "Level finished", "0", 40},
                               {"a", "Level started", "1", 50},
                               {"a", "Level failed", "1", 60},
                               {"a", "Level finished", "1", 110},  // continued, then won
                               {"a", "Level started", "2", 120},
                               {"a", "Level failed", "2", 130},
                               {"a", "Level failed", "2", 140},  // continued, lost again
                               {"a", "Level started", "2", 150},  // restarted
                               {"a", "Level finished", "2", 170},
                               {"a", "Level started", "3", 180},  // killed here
                               {"b", "Level started", "0", 0},
                               {"b", "Level failed", "0", 5},
                               {"b", "Level started", "0", 6},  // restarted
                               {"b", "Level finished", "0", 26},
                               {"b", "Level started", "x", 30},
                               {"e", "Level started", "3", 0},
                               {"e", "Level started", "3", 70},  // given up and started again
                               {"e", "Level finished", "3", 100},
                               {"b", "Skin bought", "0", 31},
                           },
                           &skipped);
  ASSERT_EQ(levels.size(), 4u);
  const auto& l0 = levels[0];
  // One start by `a` and two by `b`, whose second follows a loss and so counts as a restart.
  EXPECT_EQ(std::tie(l0.starts, l0.wins, l0.losses, l0.continues, l0.restarts), std::make_tuple(3, 2, 1, 0, 1));
  EXPECT_EQ(l0.firstAttemptWinRate(), 0.5);
  EXPECT_EQ(l0.medianWinSeconds(), 30.0) << "40 s and 20 s";
  const auto& l1 = levels[1];
  // The win at 110 follows the failure at 60 with no start between them, which makes it a
  // continue. The time runs from 50 to 110.
  EXPECT_EQ(std::tie(l1.starts, l1.wins, l1.losses, l1.continues, l1.restarts), std::make_tuple(1, 1, 1, 1, 0));
  EXPECT_EQ(l1.firstAttemptWinRate(), 0.0) << "won, but not without a loss";
  EXPECT_EQ(l1.medianWinSeconds(), 60.0) << "from the attempt's start, the continue included";
  const auto& l2 = levels[2];
  // A second failure without a new start implies a continue, and the start at 150 a restart. The
  // win is timed from there: 170 - 150 = 20.
  EXPECT_EQ(std::tie(l2.starts, l2.wins, l2.losses, l2.continues, l2.restarts), std::make_tuple(2, 1, 2, 1, 1));
  EXPECT_EQ(l2.firstAttempts, 1);
  EXPECT_EQ(l2.medianWinSeconds(), 20.0);
  const auto& l3 = levels[3];
  // A restart needs no loss before it: `e` starts at 0 and again at 70, then wins at 100, so 30
  // seconds.
  EXPECT_EQ(std::tie(l3.starts, l3.wins, l3.losses, l3.restarts), std::make_tuple(3, 1, 0, 1));
  EXPECT_EQ(l3.firstAttemptWinRate(), 0.0) << "one attempt left unfinished, one given up";
  EXPECT_EQ(l3.medianWinSeconds(), 30.0) << "from the start that was won";
  // The purchase by `b` is no level event and is not counted as skipped; the unreadable level
  // number is.
  EXPECT_EQ(skipped, 1) << "the start of level \"x\"";

  const nlohmann::json json = FunnelJson(levels);
  EXPECT_EQ(json[3], (nlohmann::json{{"level", 3}, {"starts", 3}, {"wins", 1}, {"losses", 0}, {"continues", 0},
                                     {"restarts", 1}, {"firstAttemptWinRate", 0.0}, {"medianWinSeconds", 30.0}}));
  // A level without wins must give a JSON null, since 0 would read as an instant win.
  EXPECT_EQ(FunnelJson({FunnelLevel{}})[0]["medianWinSeconds"], nullptr) << "no win, no median";
}

TEST(AnalyticsFunnel, ReadsTheQueryRowsAndSkipsWhatIsNotARow) {
  FunnelBuilder b;
  // `t` is in seconds and `ms` adds the fraction: 112.75 - 100.25 = 12.5. Dropping `ms` would give
  // 12.
  EXPECT_TRUE(b.AddRow(R"({"run":"r","name":"Level started","param_names":["level number"],"param_values":["4"],"t":100,"ms":250})"));
  EXPECT_TRUE(b.AddRow(R"({"run":"r","name":"Level finished","param_names":["level number"],"param_values":["4"],"t":112,"ms":750})"));
  EXPECT_FALSE(b.AddRow("not json"));
  // Valid JSON without the parameters and the time is refused too, and both refused rows go into
  // `skipped`.
  EXPECT_FALSE(b.AddRow(R"({"run":"r","name":"Level started"})"));
  const auto levels = b.Levels();
  ASSERT_EQ(levels.size(), 1u);
  EXPECT_EQ(levels[0].medianWinSeconds(), 12.5);
  EXPECT_EQ(b.skipped(), 2);
}

}  // namespace
}  // namespace Keelhart::app
