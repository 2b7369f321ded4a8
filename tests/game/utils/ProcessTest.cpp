/*
 * Steps a timed process past its end and checks its progress curves, its stopping and its
 * behaviour for durations of zero and below.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "game/utils/Process.h"

namespace Keelhart {
namespace {

TEST(Process, ProgressShapesAndStops) {
  HcUtils::Process p(2.0f);
  EXPECT_TRUE(p.isGoing);
  p.OnUpdate(0.5f);
  EXPECT_FLOAT_EQ(p.progress(), 0.25f);
  // Smoothstep of 0.25: 3 * 0.0625 - 2 * 0.015625.
  EXPECT_FLOAT_EQ(p.smoothProgress(), 0.15625f);
  EXPECT_NEAR(p.easeOutProgress(), std::sin(0.25f * 1.5707963f), 1e-6f);
  EXPECT_FALSE(p.StopIsFinished());
  // Brings the elapsed time to 2.5 s, beyond the duration of 2.
  for (int i = 0; i < 4; ++i) p.OnUpdate(0.5f);
  EXPECT_TRUE(p.isFinished());
  p.OnUpdate(1.0f);  // no more time once past the end
  EXPECT_FLOAT_EQ(p.elapsed, 2.5f);
  EXPECT_TRUE(p.StopIsFinished());
  EXPECT_FALSE(p.isGoing);
  EXPECT_FLOAT_EQ(HcUtils::Process(0).progress(), 0.0f);
  EXPECT_FALSE(HcUtils::Process(-1).isGoing);
}

}  // namespace
}  // namespace Keelhart
