#pragma once
#include <string>

namespace Keelhart {

/// The composer of the game's analytics events. Its sinks are not connected yet: the calls are
/// made where the game reports and deliver nothing.
class HCAnalyticsManager {
 public:
  HCAnalyticsManager() = delete;

  /// A level started; `level` is the decimal level index.
  static void LevelStart(const std::string& level) { static_cast<void>(level); }
  /// A level was won.
  static void LevelFinish(const std::string& level) { static_cast<void>(level); }
  /// A level was lost.
  static void LevelFailed(const std::string& level) { static_cast<void>(level); }
};

}  // namespace Keelhart
