#pragma once
#include <boost/describe.hpp>
#include <cstdint>

namespace CorvaneTools::ECSGame::Locations {

/// The index of the location being played.
struct LocationsData {
  int32_t currLocationInd = 0;
};
BOOST_DESCRIBE_STRUCT(LocationsData, (), (currLocationInd))

}  // namespace CorvaneTools::ECSGame::Locations
