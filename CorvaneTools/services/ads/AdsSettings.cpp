/*
 * Turns the ad enums into text and picks the settings field for a build mode; unknown enum values
 * become their number.
 */
#include "CorvaneTools/services/ads/AdsSettings.h"

namespace CorvaneTools::services {

std::string ToString(AdType type) {
  switch (type) {
    case AdType::RewardedVideo: return "RewardedVideo";
    case AdType::Interstitial: return "Interstitial";
  }
  return std::to_string(static_cast<int>(type));
}

std::string ToString(AdSourceType type) {
  switch (type) {
    case AdSourceType::real: return "real";
    case AdSourceType::mocked: return "mocked";
    case AdSourceType::omitShowingAndSuccess: return "omitShowingAndSuccess";
  }
  return std::to_string(static_cast<int>(type));
}

// Returns a reference because both the reader and SetTypeInBuild go through it, so they agree on
// the field.
AdSourceType& AdsSettings::TypeForBuild(BuildModeType mode) {
  switch (mode) {
    case BuildModeType::Test: return typeInTestBuild;
    case BuildModeType::Release: return typeInReleaseBuild;
    default: return typeInDevelopBuild;
  }
}

}  // namespace CorvaneTools::services
