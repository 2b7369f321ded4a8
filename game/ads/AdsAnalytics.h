#pragma once
#include <string>

#include "CorvaneTools/services/ads/AdsSettings.h"
#include "game/analytics/HCAnalyticsManager.h"
#include "platform/core/Event.h"

namespace Keelhart {

/// Where the ads report to analytics: each report is raised on `reported` (what the game's tests
/// and tools watch) and composed by HCAnalyticsManager.
struct AdsAnalytics {
  struct Report {
    enum class Kind { Pressed, ShowingFinished } kind;
    CorvaneTools::services::AdType type;
    std::string placement;
    bool available = false;  ///< Pressed
    std::string state;       ///< ShowingFinished
  };
  static inline platform::Event<const Report&> reported;

  static void OnAdPressed(CorvaneTools::services::AdType type, const std::string& placement, bool available) {
    reported.Invoke(Report{Report::Kind::Pressed, type, placement, available, {}});
    HCAnalyticsManager::OnAdPressed(type, placement, available);
  }
  static void OnAdShowingFinished(CorvaneTools::services::AdType type, const std::string& placement,
                                  const std::string& state) {
    reported.Invoke(Report{Report::Kind::ShowingFinished, type, placement, false, state});
    HCAnalyticsManager::OnAdShowingFinished(type, placement, state);
  }
};

}  // namespace Keelhart
