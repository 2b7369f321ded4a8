/*
 * Maps the primitive types to their full names and back, gives their least encoded sizes, and
 * prints decimals. The names are what descriptions in a save use for field types, so MetaLayout
 * finds a field's primitive through them.
 */
#include "CorvaneTools/ECSGame/Save/detail/Primitives.h"

namespace CorvaneTools::ECSGame {

std::string_view PrimitiveFullName(PrimitiveType type) {
  switch (type) {
    case PrimitiveType::Boolean: return "System.Boolean";
    case PrimitiveType::Byte: return "System.Byte";
    case PrimitiveType::Char: return "System.Char";
    case PrimitiveType::Decimal: return "System.Decimal";
    case PrimitiveType::Double: return "System.Double";
    case PrimitiveType::Single: return "System.Single";
    case PrimitiveType::Int32: return "System.Int32";
    case PrimitiveType::Int64: return "System.Int64";
  }
  return "";
}

// Drops the 7 characters of "System.", so every full name must start with that prefix.
std::string_view PrimitiveShortName(PrimitiveType type) { return PrimitiveFullName(type).substr(7); }

std::optional<PrimitiveType> PrimitiveFromFullName(std::string_view fullName) {
  for (PrimitiveType type : kAllowedPrimitiveTypes)
    if (PrimitiveFullName(type) == fullName) return type;
  return std::nullopt;
}

size_t PrimitiveMinBytes(PrimitiveType type) {
  switch (type) {
    case PrimitiveType::Boolean:
    case PrimitiveType::Byte:
    // A Char is written as UTF-8 of 1 to 3 bytes, so only 1 is certain.
    case PrimitiveType::Char: return 1;
    case PrimitiveType::Decimal: return 16;
    case PrimitiveType::Double:
    case PrimitiveType::Int64: return 8;
    case PrimitiveType::Single:
    case PrimitiveType::Int32: return 4;
  }
  return 1;
}

std::string Decimal::ToString() const {
  unsigned __int128 magnitude = (static_cast<unsigned __int128>(hi) << 64) | (uint64_t(mid) << 32) | lo;
  std::string digits;
  // The loop runs at least once, so zero gives "0" and not an empty text.
  do {
    digits.insert(digits.begin(), char('0' + int(magnitude % 10)));
    magnitude /= 10;
  } while (magnitude != 0);
  const int s = scale();
  if (s > 0) {
    // Pads so that a digit stands before the point: magnitude 5 with scale 3 becomes "0005", then
    // "0.005". Trailing zeros stay, so 1250 with scale 2 gives "12.50".
    if (int(digits.size()) <= s) digits.insert(0, size_t(s - int(digits.size()) + 1), '0');
    digits.insert(digits.size() - size_t(s), 1, '.');
  }
  return negative() ? "-" + digits : digits;
}

}  // namespace CorvaneTools::ECSGame
