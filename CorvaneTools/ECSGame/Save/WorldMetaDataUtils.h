#pragma once
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "CorvaneTools/ECSGame/Save/BinaryStream.h"
#include "CorvaneTools/ECSGame/Save/SavedTypeCatalogue.h"
#include "CorvaneTools/ECSGame/Save/detail/UnversionedValue.h"

namespace CorvaneTools::ECSGame {

/// The type catalogues of the running program, the primitive codec and the validity rules that
/// every saved type must meet.
class WorldMetaDataUtils {
 public:
  static const std::array<PrimitiveType, 8>& allowedPrimitiveTypes() { return kAllowedPrimitiveTypes; }
  static const std::vector<const SavedStructType*>& componentTypes() { return SavedTypeCatalogue::Current().componentTypes(); }
  static const std::vector<const SavedStructType*>& bufferItemTypes() { return SavedTypeCatalogue::Current().bufferItemTypes(); }
  static const std::vector<const SavedStructType*>& allStructTypes() { return SavedTypeCatalogue::Current().allStructTypes(); }
  static const std::vector<const SavedStructType*>& serializedStructs() {
    return SavedTypeCatalogue::Current().serializedStructs();
  }
  static const std::vector<const SavedEnumType*>& enumTypes() { return SavedTypeCatalogue::Current().enumTypes(); }

  /// Writes the value in the encoding of its own primitive type; throws SaveError for anything else.
  static void WritePrimitive(BinaryWriter& bw, const UnversionedValue& value);
  /// Throws SaveError for a name that is not one of the eight.
  static UnversionedValue ReadPrimitive(BinaryReader& br, std::string_view fullTypeName);
  static UnversionedValue ReadPrimitive(BinaryReader& br, PrimitiveType type);
  static bool PrimitiveTypeIsAllowed(std::string_view typeFullName) { return GetPrimitiveType(typeFullName).has_value(); }
  static std::optional<PrimitiveType> GetPrimitiveType(std::string_view typeFullName) {
    return PrimitiveFromFullName(typeFullName);
  }
  /// Every per-object field, whatever its access, in declaration order.
  static const std::vector<SavedField>& GetFieldsToSerialize(const SavedStructType& type) { return type.fields; }

  /// The validity rules. `sb`, when given, receives one line per problem.
  static bool TypeAllowed(const SavedTypeRef& type, std::string* sb, const SavedTypeCatalogue& catalogue);
  static bool TypeAllowed(const SavedTypeRef& type, std::string* sb) {
    return TypeAllowed(type, sb, SavedTypeCatalogue::Current());
  }
  static bool SerializedStructDataTypeAllowed(const SavedTypeRef& type, std::string* sb, const SavedTypeCatalogue& catalogue);
  static bool SerializedStructDataTypeAllowed(const SavedTypeRef& type, std::string* sb) {
    return SerializedStructDataTypeAllowed(type, sb, SavedTypeCatalogue::Current());
  }
  /// Every component type passes TypeAllowed and every buffer element type
  /// SerializedStructDataTypeAllowed.
  static bool IsMetaValid(const SavedTypeCatalogue& catalogue, std::string* sb);
  static bool IsCurrentMetaValid(std::string* sb) { return IsMetaValid(SavedTypeCatalogue::Current(), sb); }
};

}  // namespace CorvaneTools::ECSGame
