#pragma once
#include <boost/describe.hpp>
#include <cstdint>

namespace CorvaneTools::ECSGame {

/// Buffer element: one UTF-16 code unit of a text stored on an entity.
struct StringChar {
  int32_t charInt = 0;
};
BOOST_DESCRIBE_STRUCT(StringChar, (), (charInt))

}  // namespace CorvaneTools::ECSGame
