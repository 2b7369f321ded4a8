#pragma once
#include <cstdint>

namespace CorvaneTools::ECSGame::Locations {

/// What the reward-progress window needs of the progress-skin collection: how far the skin being
/// earned is, and the steps that add to it.
class IRewardProgressSource {
 public:
  virtual ~IRewardProgressSource() = default;
  /// 0 ... 1.
  [[nodiscard]] virtual float progress() const = 0;
  [[nodiscard]] virtual int32_t percentsProgress() const = 0;
  [[nodiscard]] virtual int32_t skinIndToUnlock() const = 0;
  [[nodiscard]] virtual int32_t GetPercentsPerLevel() const = 0;
  virtual void GiveProgress(int32_t percents) = 0;
  virtual void GiveAdProgress() = 0;
};

}  // namespace CorvaneTools::ECSGame::Locations
