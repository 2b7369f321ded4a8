#pragma once
#include <boost/describe.hpp>
#include <cstdint>

namespace CorvaneTools::ECSGame {

/// The play state of the current level and how many levels were played.
struct Level {
  enum class State : int32_t { inMenu = 0, playing = 1, win = 2, lose = 3 };
  BOOST_DESCRIBE_NESTED_ENUM(State, inMenu, playing, win, lose)

  State state = State::inMenu;
  int32_t levelsPlayed = 0;
};
BOOST_DESCRIBE_STRUCT(Level, (), (state, levelsPlayed))

}  // namespace CorvaneTools::ECSGame
