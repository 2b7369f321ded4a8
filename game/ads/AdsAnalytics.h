#pragma once
#include <string>

#include "CorvaneTools/services/ads/AdsSettings.h"
#include "game/analytics/HCAnalyticsManager.h"
#include "platform/core/Event.h"

namespace Keelhart {

/// Where the ads report to analytics. Each report is raised on `reported` and handed to
/// HCAnalyticsManager's OnAdPressed / OnAdShowingFinished as soon as those exist with the
/// (AdType, placement, bool / text) signatures.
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
    ForwardPressed(type, placement, available);
  }
  static void OnAdShowingFinished(CorvaneTools::services::AdType type, const std::string& placement,
                                  const std::string& state) {
    reported.Invoke(Report{Report::Kind::ShowingFinished, type, placement, false, state});
    ForwardShowingFinished(type, placement, state);
  }

 private:
  // Templates so that a composer without these operations still compiles.
  template <class A = HCAnalyticsManager>
  static void ForwardPressed(CorvaneTools::services::AdType type, const std::string& placement, bool available) {
    if constexpr (requires { A::OnAdPressed(type, placement, available); }) A::OnAdPressed(type, placement, available);
  }
  template <class A = HCAnalyticsManager>
  static void ForwardShowingFinished(CorvaneTools::services::AdType type, const std::string& placement,
                                     const std::string& state) {
    if constexpr (requires { A::OnAdShowingFinished(type, placement, state); })
      A::OnAdShowingFinished(type, placement, state);
  }
};

}  // namespace Keelhart
