#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

namespace CorvaneTools::ECSGame {

/// The primitive types a saved structure may hold, in the order of allowedPrimitiveTypes.
enum class PrimitiveType : uint8_t { Boolean, Byte, Char, Decimal, Double, Single, Int32, Int64 };

inline constexpr std::array<PrimitiveType, 8> kAllowedPrimitiveTypes{
    PrimitiveType::Boolean, PrimitiveType::Byte,   PrimitiveType::Char,  PrimitiveType::Decimal,
    PrimitiveType::Double,  PrimitiveType::Single, PrimitiveType::Int32, PrimitiveType::Int64};

/// "System.Int32" and the like: the name written in the metadata.
[[nodiscard]] std::string_view PrimitiveFullName(PrimitiveType type);
/// "Int32" and the like.
[[nodiscard]] std::string_view PrimitiveShortName(PrimitiveType type);
[[nodiscard]] std::optional<PrimitiveType> PrimitiveFromFullName(std::string_view fullName);
/// The encoded size; Char varies (1 to 3 bytes) and reports its smallest.
[[nodiscard]] size_t PrimitiveMinBytes(PrimitiveType type);

/// A 128-bit decimal as stored: a 96-bit integer (lo, mid, hi) and a flags word with the scale in
/// bits 16 to 23 and the sign in bit 31.
struct Decimal {
  uint32_t lo = 0;
  uint32_t mid = 0;
  uint32_t hi = 0;
  uint32_t flags = 0;

  [[nodiscard]] int scale() const { return int((flags >> 16) & 0xFF); }
  [[nodiscard]] bool negative() const { return (flags & 0x80000000u) != 0; }
  /// Scale at most 28 and no bits outside scale and sign.
  [[nodiscard]] bool IsValid() const { return (flags & 0x7F00FFFFu) == 0 && scale() <= 28; }
  /// Plain decimal text, e.g. "-12.50".
  [[nodiscard]] std::string ToString() const;
  bool operator==(const Decimal&) const = default;
};

/// The primitive type of a C++ field type, or none when it is not one of the eight.
template <class T>
constexpr std::optional<PrimitiveType> PrimitiveOf() {
  using U = std::remove_cv_t<T>;
  if constexpr (std::is_same_v<U, bool>) return PrimitiveType::Boolean;
  else if constexpr (std::is_same_v<U, unsigned char>) return PrimitiveType::Byte;
  else if constexpr (std::is_same_v<U, char16_t>) return PrimitiveType::Char;
  else if constexpr (std::is_same_v<U, Decimal>) return PrimitiveType::Decimal;
  else if constexpr (std::is_same_v<U, double>) return PrimitiveType::Double;
  else if constexpr (std::is_same_v<U, float>) return PrimitiveType::Single;
  else if constexpr (std::is_integral_v<U> && std::is_signed_v<U> && !std::is_same_v<U, char> &&
                     !std::is_same_v<U, wchar_t> && sizeof(U) == 4)
    return PrimitiveType::Int32;
  else if constexpr (std::is_integral_v<U> && std::is_signed_v<U> && !std::is_same_v<U, wchar_t> && sizeof(U) == 8)
    return PrimitiveType::Int64;
  else
    return std::nullopt;
}

}  // namespace CorvaneTools::ECSGame
