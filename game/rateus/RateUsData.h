#pragma once
#include <boost/describe.hpp>
#include <cstdint>

namespace Keelhart {

/// How often and when the rate-us prompt was last shown.
struct RateUsData {
  int32_t showTimes = 0;
  float lastShownTime = 0;
};
BOOST_DESCRIBE_STRUCT(RateUsData, (), (showTimes, lastShownTime))

}  // namespace Keelhart
