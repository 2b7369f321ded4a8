#pragma once
#include <boost/describe.hpp>
#include <string>

#include "CorvaneTools/services/AdType.h"
#include "CorvaneTools/settings/BuildMode.h"
#include "platform/core/Settings.h"

namespace CorvaneTools::services {

/// Where ads come from: the ad-network adapter, the in-game mock, or nothing at all with every
/// request succeeding at once.
enum class AdSourceType { real = 0, mocked = 1, omitShowingAndSuccess = 2 };
BOOST_DESCRIBE_ENUM(AdSourceType, real, mocked, omitShowingAndSuccess)

/// "RewardedVideo" or "Interstitial".
[[nodiscard]] std::string ToString(AdType type);
[[nodiscard]] std::string ToString(AdSourceType type);

class AdsSettings : public platform::SettingsScriptable<AdsSettings> {
 public:
  static constexpr const char* kSettingsName = "AdsSettings";

  /// The mocked interstitial and rewarded video report that no ad is available.
  bool mockedAdsSimulateNoAds = false;
  /// Registered full type name of the scene component that is the real ad source.
  std::string selectedManagerFullName;
  AdSourceType typeInEditor = AdSourceType::mocked;
  /// Develop builds, and any mode that is neither test nor release.
  AdSourceType typeInDevelopBuild = AdSourceType::mocked;
  AdSourceType typeInTestBuild = AdSourceType::omitShowingAndSuccess;
  AdSourceType typeInReleaseBuild = AdSourceType::real;
  /// Confirmation flag of the authoring tools; nothing at run time reads it.
  bool omitAdsConfirmed = false;

  /// The field of the given build mode.
  [[nodiscard]] AdSourceType& TypeForBuild(BuildModeType mode);
  [[nodiscard]] AdSourceType TypeForBuild(BuildModeType mode) const {
    return const_cast<AdsSettings&>(*this).TypeForBuild(mode);
  }
  [[nodiscard]] AdSourceType typeInBuild() { return TypeForBuild(BuildMode::type()); }
  void SetTypeInBuild(AdSourceType type) { TypeForBuild(BuildMode::type()) = type; }

  BOOST_DESCRIBE_CLASS(AdsSettings, (),
                       (mockedAdsSimulateNoAds, selectedManagerFullName, typeInEditor, typeInDevelopBuild,
                        typeInTestBuild, typeInReleaseBuild, omitAdsConfirmed),
                       (), ())
};

}  // namespace CorvaneTools::services
