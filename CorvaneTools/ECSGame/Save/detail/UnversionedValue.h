#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "CorvaneTools/ECSGame/Save/detail/Primitives.h"
#include "CorvaneTools/ECSGame/Save/detail/SharedString.h"

namespace CorvaneTools::ECSGame {

struct UnversionedField;
struct UnversionedValue;

/// A structure value of the save image: its fields by name, in the order they were added.
class UnversionedMap {
 public:
  std::vector<UnversionedField> entries;

  [[nodiscard]] size_t size() const;
  [[nodiscard]] bool empty() const;
  /// The value of the first entry with that name, or nullptr.
  [[nodiscard]] const UnversionedValue* Find(std::string_view name) const;
  [[nodiscard]] UnversionedValue* Find(std::string_view name);
  /// Appends without checking for an entry of the same name.
  void Add(SharedString name, UnversionedValue value);
  bool operator==(const UnversionedMap&) const;
};

using UnversionedVariant = std::variant<std::monostate, bool, uint8_t, char16_t, Decimal, double, float, int32_t,
                                        int64_t, std::string, UnversionedMap>;

/// One value of the save image: nothing, a primitive, an enumeration value by name (text) or a
/// structure (map).
struct UnversionedValue : UnversionedVariant {
  using UnversionedVariant::UnversionedVariant;
  using UnversionedVariant::operator=;

  [[nodiscard]] bool IsNone() const { return std::holds_alternative<std::monostate>(*this); }
  [[nodiscard]] const UnversionedMap* AsMap() const { return std::get_if<UnversionedMap>(this); }
  [[nodiscard]] const std::string* AsText() const { return std::get_if<std::string>(this); }
  /// The primitive type held, or none for nothing, a text or a map.
  [[nodiscard]] std::optional<PrimitiveType> primitiveType() const;
  /// The value's own text: "True", "12", "1.5", the name of an enumeration value; maps in the
  /// diagnostic form.
  [[nodiscard]] std::string ToString() const;
};

struct UnversionedField {
  SharedString name;
  UnversionedValue value;
  bool operator==(const UnversionedField&) const = default;
};

inline size_t UnversionedMap::size() const { return entries.size(); }
inline bool UnversionedMap::empty() const { return entries.empty(); }
inline const UnversionedValue* UnversionedMap::Find(std::string_view name) const {
  for (const UnversionedField& f : entries)
    if (f.name == name) return &f.value;
  return nullptr;
}
inline UnversionedValue* UnversionedMap::Find(std::string_view name) {
  for (UnversionedField& f : entries)
    if (f.name == name) return &f.value;
  return nullptr;
}
inline void UnversionedMap::Add(SharedString name, UnversionedValue value) {
  entries.push_back({std::move(name), std::move(value)});
}
inline bool UnversionedMap::operator==(const UnversionedMap& other) const { return entries == other.entries; }

/// The text of one primitive value, as the diagnostic forms print it.
[[nodiscard]] std::string PrimitiveToString(const UnversionedValue& value);

}  // namespace CorvaneTools::ECSGame
