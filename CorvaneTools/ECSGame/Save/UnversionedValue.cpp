/*
 * Names the primitive type a value holds and turns values into text. Maps go to
 * UnversioningConverter, which lays them out with indentation; other values go through
 * PrimitiveToString, which chooses the form by the alternative held. The number texts do not
 * depend on the locale.
 */
#include "CorvaneTools/ECSGame/Save/detail/UnversionedValue.h"

#include <charconv>
#include <cmath>

#include "CorvaneTools/ECSGame/Save/UnversioningConverter.h"

namespace CorvaneTools::ECSGame {
namespace {

// NaN and the infinities get their own spellings before to_chars, which writes the shortest text
// that reads back as the same value: 0.1f gives "0.1". That fits well within 64 characters.
template <class F>
std::string FloatText(F value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
  char text[64];
  const auto end = std::to_chars(text, text + sizeof text, value).ptr;
  return std::string(text, end);
}

std::string CharText(char16_t c) {
  if (c >= 0xD800 && c <= 0xDFFF) {
    static const char* hex = "0123456789ABCDEF";
    return std::string("\\u") + hex[(c >> 12) & 15] + hex[(c >> 8) & 15] + hex[(c >> 4) & 15] + hex[c & 15];
  }
  std::string out;
  if (c < 0x80) {
    out += char(c);
  } else if (c < 0x800) {
    out += char(0xC0 | (c >> 6));
    out += char(0x80 | (c & 0x3F));
  } else {
    out += char(0xE0 | (c >> 12));
    out += char(0x80 | ((c >> 6) & 0x3F));
    out += char(0x80 | (c & 0x3F));
  }
  return out;
}

}  // namespace

// The numbers are positions in the variant, so reordering its alternatives means changing these
// cases too.
std::optional<PrimitiveType> UnversionedValue::primitiveType() const {
  switch (index()) {
    case 1: return PrimitiveType::Boolean;
    case 2: return PrimitiveType::Byte;
    case 3: return PrimitiveType::Char;
    case 4: return PrimitiveType::Decimal;
    case 5: return PrimitiveType::Double;
    case 6: return PrimitiveType::Single;
    case 7: return PrimitiveType::Int32;
    case 8: return PrimitiveType::Int64;
    default: return std::nullopt;
  }
}

// A string is returned as it is; an alternative without a branch, such as a map, gives an empty
// text.
std::string PrimitiveToString(const UnversionedValue& value) {
  return std::visit(
      [](const auto& v) -> std::string {
        using V = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<V, bool>) return v ? "True" : "False";
        else if constexpr (std::is_same_v<V, uint8_t>) return std::to_string(int(v));
        else if constexpr (std::is_same_v<V, char16_t>) return CharText(v);
        else if constexpr (std::is_same_v<V, Decimal>) return v.ToString();
        else if constexpr (std::is_floating_point_v<V>) return FloatText(v);
        else if constexpr (std::is_same_v<V, int32_t> || std::is_same_v<V, int64_t>) return std::to_string(v);
        else if constexpr (std::is_same_v<V, std::string>) return v;
        else return "";
      },
      static_cast<const UnversionedVariant&>(value));
}

std::string UnversionedValue::ToString() const {
  if (const UnversionedMap* map = AsMap()) return UnversioningConverter::ToString(*map, 0);
  return PrimitiveToString(*this);
}

}  // namespace CorvaneTools::ECSGame
