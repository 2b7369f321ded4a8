/*
 * Builds the bracketed text of the two- and three-part vectors, such as "[x, y]", passing each
 * part through PrimitiveToString.
 */
#include "CorvaneTools/ECSGame/Save/detail/SerializableVectors.h"

#include "CorvaneTools/ECSGame/Save/detail/UnversionedValue.h"

namespace CorvaneTools::ECSGame {

std::string SerializableVector2::ToString() const {
  return "[" + PrimitiveToString(x) + ", " + PrimitiveToString(y) + "]";
}

std::string SerializableVector3::ToString() const {
  return "[" + PrimitiveToString(x) + ", " + PrimitiveToString(y) + ", " + PrimitiveToString(z) + "]";
}

}  // namespace CorvaneTools::ECSGame
