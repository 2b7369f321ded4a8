/*
 * Names the two ad kinds and describes them for Boost reflection.
 */
#pragma once
#include <boost/describe.hpp>

namespace CorvaneTools::services {

enum class AdType { RewardedVideo = 0, Interstitial = 1 };
BOOST_DESCRIBE_ENUM(AdType, RewardedVideo, Interstitial)

}  // namespace CorvaneTools::services
