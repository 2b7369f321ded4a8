/*
 * Derives new timed processes from existing ones or from frame counts, leaving the arguments
 * untouched. Results built only through Create run at speed 1 and unpaused, whatever the source
 * had.
 */
#include "CorvaneTools/ECSGame/DurableProcess.h"

#include <cmath>
#include <numeric>

namespace CorvaneTools::ECSGame {

DurableProcess DurableProcessUtils::Add(const DurableProcess& p1, const DurableProcess& p2) {
  return DurableProcess::Create(p1.duration + p2.duration);
}

DurableProcess DurableProcessUtils::SplitLoops(const DurableProcess& p, int loops) {
  const float d = p.duration / static_cast<float>(loops);
  // A process of 12 s at 7 s, cut into 3 loops, becomes 4 s at 3 s.
  return DurableProcess::Create(d, std::fmod(p.elapsed, d));
}

DurableProcess DurableProcessUtils::SpeedUp(DurableProcess p, float speedMul) {
  p.SetSpeed(p.speed() * speedMul);
  return p;
}

DurableProcess DurableProcessUtils::WithProgress(DurableProcess p, float progress) {
  p.SetProgress(progress);
  return p;
}

DurableProcess DurableProcessUtils::Join(const std::vector<int>& frameCounts) {
  const int sum = std::accumulate(frameCounts.begin(), frameCounts.end(), 0);
  return DurableProcess::Create(static_cast<float>(sum) / 30.0f);
}

DurableProcess DurableProcessUtils::Split(const DurableProcess& p, int ind, const std::vector<int>& frameCounts) {
  const float s = static_cast<float>(std::accumulate(frameCounts.begin(), frameCounts.end(), 0));
  const float a = static_cast<float>(std::accumulate(frameCounts.begin(), frameCounts.begin() + ind, 0));
  const float w = (a + static_cast<float>(frameCounts[static_cast<size_t>(ind)])) / s - a / s;
  // For frames {10, 20, 30}, ind 1 and 6 s at progress 0.25, w is 1/3, the duration 2 s and the
  // progress (0.25 - 1/6) / (1/3) = 0.25. SetProgress clamps segments not yet reached or already
  // passed.
  return WithProgress(DurableProcess::Create(p.duration * w), (p.progress() - a / s) / w);
}

}  // namespace CorvaneTools::ECSGame
