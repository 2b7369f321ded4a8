#pragma once
#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "CorvaneTools/ECSGame/Save/SavedTypeList.h"
#include "CorvaneTools/ECSGame/Save/detail/UnversionedValue.h"
#include "CorvaneTools/ECSGame/Save/UnversionedWorldData.h"

namespace CorvaneTools::ECSGame {

/// Turns the live world into the save image and back, matching types and fields by name.
class UnversioningConverter {
 public:
  /// A type of the running program, found by full name.
  struct CurrentType {
    SavedTypeKind kind = SavedTypeKind::Other;
    PrimitiveType primitive = PrimitiveType::Boolean;
    const SavedStructType* structType = nullptr;
    const SavedEnumType* enumType = nullptr;
    std::string fullName;
    /// For a structure: the current type of each field, nullptr when its name is unknown.
    std::vector<const CurrentType*> fieldTypes;
  };

  /// Every entity of the active world, in store order, with its saved components and buffers.
  static UnversionedWorldData VersionedToUnversioned();
  /// Destroys the active world's entities and makes one per image entity. False when any
  /// component, buffer or field did not match; each mismatch is logged. Throws MigrationError for
  /// a stored enumeration name or a field type name the program lacks and for a field missing in
  /// a nested structure. What was made so far stays in the world either way.
  static bool UnversionedToVersioned(const UnversionedWorldData& unversionedWorld);

  /// The unversioned form of a live value of the type at `value`; none (logged) for a type that
  /// is not saved.
  static UnversionedValue FromVersionedToUnversioned(const std::byte* value, const SavedTypeRef& type);
  static UnversionedMap FromVersionedToUnversioned(const std::byte* value, const SavedStructType& type);
  /// Writes the live form of `value` for the current type of that name into `out`, which holds
  /// that type's bytes. False (logged) when the value cannot become one; throws MigrationError
  /// as UnversionedToVersioned does.
  static bool UnversionedToVersioned(const UnversionedValue& value, std::string_view typeFullName, std::span<std::byte> out);

  static void UpdateCurrentTypes();
  /// nullptr when the running program has no type of that name.
  static const CurrentType* GetType(std::string_view fullName);

  /// The diagnostic text: maps as "{\n", "  name:value" entries joined with ",\n", "\n}", two
  /// spaces of indentation a level; other values as their own text.
  static std::string ToString(const UnversionedValue& unversioned, int indent);
  static std::string ToString(const UnversionedMap& unversioned, int indent);
};

}  // namespace CorvaneTools::ECSGame
