/*
 * Moves single primitive values to and from a binary stream, and checks saved types against a
 * catalogue. WritePrimitive adds no type tag, so a reader must already know the type it asks
 * ReadPrimitive for. The checks start at IsMetaValid and recurse: TypeAllowed hands structures to
 * SerializedStructDataTypeAllowed, which calls TypeAllowed for the fields. Problems are appended
 * as lines to one shared text, while the result travels back as a bool.
 */
#include "CorvaneTools/ECSGame/Save/WorldMetaDataUtils.h"

#include "CorvaneTools/ECSGame/Save/SaveError.h"

namespace CorvaneTools::ECSGame {
namespace {

// A null `sb` means the caller wants only the yes or no, so the checks can report without testing
// for it.
void AddLine(std::string* sb, const std::string& line) {
  if (sb) *sb += line + "\n";
}

std::string AllowedShortNames() {
  std::string names;
  for (PrimitiveType type : kAllowedPrimitiveTypes) {
    if (!names.empty()) names += ", ";
    names += PrimitiveShortName(type);
  }
  return names;
}

}  // namespace

void WorldMetaDataUtils::WritePrimitive(BinaryWriter& bw, const UnversionedValue& value) {
  std::visit(
      [&](const auto& v) {
        using V = std::decay_t<decltype(v)>;
        // The branch is chosen at compile time by the exact type held, with no conversion: an
        // int32_t holding 4 is written as Int32, never as Int64, and must be read back as Int32.
        if constexpr (std::is_same_v<V, bool>) bw.WriteBoolean(v);
        else if constexpr (std::is_same_v<V, uint8_t>) bw.WriteByte(v);
        else if constexpr (std::is_same_v<V, char16_t>) bw.WriteChar(v);
        else if constexpr (std::is_same_v<V, Decimal>) bw.WriteDecimal(v);
        else if constexpr (std::is_same_v<V, double>) bw.WriteDouble(v);
        else if constexpr (std::is_same_v<V, float>) bw.WriteSingle(v);
        else if constexpr (std::is_same_v<V, int32_t>) bw.WriteInt32(v);
        else if constexpr (std::is_same_v<V, int64_t>) bw.WriteInt64(v);
        else if constexpr (std::is_same_v<V, std::string>)
          throw SaveError("WritePrimitive got the text \"" + v + "\", which is not a primitive value");
        else if constexpr (std::is_same_v<V, UnversionedMap>)
          throw SaveError("WritePrimitive got a structure value, which is not a primitive value");
        else
          throw SaveError("WritePrimitive got no value");
      },
      static_cast<const UnversionedVariant&>(value));
}

UnversionedValue WorldMetaDataUtils::ReadPrimitive(BinaryReader& br, std::string_view fullTypeName) {
  const std::optional<PrimitiveType> type = GetPrimitiveType(fullTypeName);
  // An unknown name fails before a byte is consumed, so the reader keeps its position.
  if (!type) throw SaveError("type " + std::string(fullTypeName) + " is not one of the primitive types");
  return ReadPrimitive(br, *type);
}

UnversionedValue WorldMetaDataUtils::ReadPrimitive(BinaryReader& br, PrimitiveType type) {
  switch (type) {
    case PrimitiveType::Boolean: return br.ReadBoolean();
    case PrimitiveType::Byte: return br.ReadByte();
    case PrimitiveType::Char: return br.ReadChar();
    case PrimitiveType::Decimal: return br.ReadDecimal();
    case PrimitiveType::Double: return br.ReadDouble();
    case PrimitiveType::Single: return br.ReadSingle();
    case PrimitiveType::Int32: return br.ReadInt32();
    case PrimitiveType::Int64: return br.ReadInt64();
  }
  // Reached only when `type` holds none of the values listed above.
  throw SaveError("unknown primitive type");
}

bool WorldMetaDataUtils::TypeAllowed(const SavedTypeRef& type, std::string* sb, const SavedTypeCatalogue& catalogue) {
  switch (type.kind) {
    case SavedTypeKind::Primitive: return true;
    case SavedTypeKind::Enum:
      // Without reflection an enumeration's value names come only from the saved-type list.
      if (catalogue.FindEnum(type.type)) return true;
      AddLine(sb, "enum " + catalogue.ShortNameOf(type) + " is not declared in the saved-type list");
      return false;
    case SavedTypeKind::Struct: return SerializedStructDataTypeAllowed(type, sb, catalogue);
    case SavedTypeKind::Other: break;
  }
  AddLine(sb, "type " + catalogue.ShortNameOf(type) + " is not serialized struct, enum or one of " + AllowedShortNames());
  return false;
}

// The checks go on after a failure, so one structure can add several lines. One that is neither
// found nor marked serializable reports both problems.
bool WorldMetaDataUtils::SerializedStructDataTypeAllowed(const SavedTypeRef& type, std::string* sb,
                                                         const SavedTypeCatalogue& catalogue) {
  const std::string shortName = catalogue.ShortNameOf(type);
  bool ok = true;
  if (type.kind != SavedTypeKind::Struct) {
    AddLine(sb, shortName + " should be struct");
    ok = false;
  }
  const SavedStructType* found = catalogue.FindStruct(type.type);
  if (!found) {
    AddLine(sb, "struct " + shortName + " not found in executing assembly");
    ok = false;
  }
  // A component or buffer element is permitted by its role alone. A structure with the
  // Serializable role, or one not found, depends on the catalogue's mark.
  const bool permittedKind = (found && found->role != SavedStructRole::Serializable) ||
                             catalogue.IsMarkedSerializable(type.type);
  if (!permittedKind) {
    AddLine(sb, "struct " + shortName + " is neither a component, nor a buffer element, nor marked serializable");
    ok = false;
  }
  // Only a found structure has fields to walk. The walk ends at the first bad field, so later
  // fields of the same structure go unreported until that one is corrected.
  if (found)
    for (const SavedField& field : found->fields)
      if (!TypeAllowed(field.type, sb, catalogue)) {
        ok = false;
        break;
      }
  return ok;
}

bool WorldMetaDataUtils::IsMetaValid(const SavedTypeCatalogue& catalogue, std::string* sb) {
  bool ok = true;
  // The check stands to the left of `&& ok` on purpose: with the operands swapped, the first
  // failure would short-circuit the later calls and their problems would never reach `sb`.
  for (const SavedStructType* t : catalogue.componentTypes()) ok = TypeAllowed(t->self, sb, catalogue) && ok;
  for (const SavedStructType* t : catalogue.bufferItemTypes())
    ok = SerializedStructDataTypeAllowed(t->self, sb, catalogue) && ok;
  return ok;
}

}  // namespace CorvaneTools::ECSGame
