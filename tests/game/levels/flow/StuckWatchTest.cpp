/*
 * Replays short lists of steps through a fresh StuckWatch and checks its verdict after the last
 * one, which pins down the 8 second limit and what counts as progress.
 */
#include <gtest/gtest.h>

#include <tuple>
#include <vector>

#include "game/levels/flow/StuckWatch.h"

namespace Keelhart {
namespace {

TEST(StuckWatchSteps, ProgressStartsItAfreshAndOnlyCountedTimeAdds) {
  struct Case {
    const char* what;
    std::vector<std::tuple<float, float, bool>> steps;  // remaining, dt, counting
    bool stuck;
  };
  // Progress is measured against the nearest distance so far, not the step before: 50, 53, 50.2
  // never gets below 50. Going from 50 to 49 restarts the time, so 7 s and 7 s do not add up,
  // while 50 to 49.6 is too little.
  const std::vector<Case> cases = {
      {"still for 8 s", {{50, 0, true}, {50, 4, true}, {50, 4, true}}, true},
      {"still for a little less", {{50, 0, true}, {50, 4, true}, {50, 3.9f, true}}, false},
      {"creeping on by less than the threshold", {{50, 0, true}, {49.7f, 4, true}, {49.6f, 4, true}}, true},
      {"progress starts the watch again", {{50, 0, true}, {50, 7, true}, {49, 0.1f, true}, {49, 7, true}}, false},
      {"backing off is no progress", {{50, 0, true}, {53, 4, true}, {50.2f, 4, true}}, true},
      {"a step that does not count starts afresh", {{50, 0, true}, {50, 7, true}, {50, 0.1f, false}, {50, 0, true}, {50, 7, true}}, false},
  };
  for (const Case& c : cases) {
    StuckWatch w;
    for (const auto& [remaining, dt, counting] : c.steps) w.Step(remaining, dt, counting);
    EXPECT_EQ(w.stuck(), c.stuck) << c.what;
  }
}

}  // namespace
}  // namespace Keelhart
