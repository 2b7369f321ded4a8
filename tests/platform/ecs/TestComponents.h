#pragma once
#include <boost/describe/class.hpp>
#include <cstdint>

// Shared by the store's test files. Short names are process-wide, so each type is defined once.
namespace ecs_test {

struct GameTimeData {
  double time;
  float scale;
  int32_t ticks;
};
BOOST_DESCRIBE_STRUCT(GameTimeData, (), (time, scale, ticks))

struct Health {
  int32_t value = 7;  // the store's zero value ignores initialisers
};

struct IsPlayer {
  bool ignored;
};

struct StringChar {
  int32_t charInt;
};

struct Waypoint {
  float x, y;
};

struct alignas(32) Wide {
  float lanes[8];
};

}  // namespace ecs_test
