/*
 * Translates between the live entity store and the save image, matching types, fields and
 * enumeration values by name so that a save can outlive changes of memory layout. Saving walks the
 * catalogue and copies fields out of raw component bytes into named maps; loading looks each saved
 * name up among the current types, converts into a zeroed byte block and hands that to the store.
 * The index of current types is shared by all calls and must be rebuilt when the catalogue
 * changes. Mismatches that cost one value are logged and make the result false, whereas a missing
 * name deeper inside a value throws MigrationError.
 */
#include "CorvaneTools/ECSGame/Save/UnversioningConverter.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <limits>
#include <memory>
#include <unordered_map>

#include "CorvaneTools/ECSGame/ECSUtils.h"
#include "CorvaneTools/ECSGame/Save/SaveError.h"
#include "CorvaneTools/ECSGame/Save/SavedTypeCatalogue.h"
#include "CorvaneTools/ECSGame/Save/Serialization.h"
#include "platform/core/Log.h"

namespace CorvaneTools::ECSGame {
namespace {

using platform::Log;
using CurrentType = UnversioningConverter::CurrentType;

// The catalogue pointer records what the index was built from, which is how GetType notices that
// it is out of date.
struct Types {
  const SavedTypeCatalogue* catalogue = nullptr;
  // Node-based, so the field-type pointers into it stay valid.
  std::unordered_map<std::string, CurrentType> byName;
};

Types& TheTypes() {
  static Types types;
  return types;
}

// Copied bytewise because a field address inside a byte block need not be aligned for T, and
// reading it through a cast pointer would be undefined.
template <class T>
T Load(const std::byte* at) {
  T value;
  std::memcpy(&value, at, sizeof(T));
  return value;
}

// The size of the span is not checked: it must hold at least sizeof(T) bytes.
template <class T>
void Store(std::span<std::byte> out, T value) {
  std::memcpy(out.data(), &value, sizeof(T));
}

// Puts the bytes together with the lowest first: 34 12 gives 0x1234. The size may be at most 8,
// the bytes of the result.
uint64_t LoadRaw(const std::byte* at, size_t size) {
  uint64_t raw = 0;
  for (size_t i = 0; i < size; ++i) raw |= uint64_t(std::to_integer<uint8_t>(at[i])) << (8 * i);
  return raw;
}

// The inverse of LoadRaw; bits of raw above the given size are dropped.
void StoreRaw(std::span<std::byte> out, uint64_t raw, size_t size) {
  for (size_t i = 0; i < size; ++i) out[i] = std::byte(uint8_t(raw >> (8 * i)));
}

// Flipping the sign bit and subtracting it again spreads it upwards: the one-byte 0xFE becomes
// 0x7E, and minus 0x80 that is -2. The bits of raw above the size must be zero, as LoadRaw leaves
// them. Eight bytes need no spreading.
int64_t SignExtend(uint64_t raw, size_t size) {
  if (size >= 8) return int64_t(raw);
  const uint64_t sign = uint64_t(1) << (8 * size - 1);
  return int64_t((raw ^ sign) - sign);
}

// Goes from the last byte to the first, so a little-endian number reads naturally: the bytes 34 12
// show as 0x1234.
std::string BytesText(const std::byte* at, size_t size) {
  static const char* hex = "0123456789ABCDEF";
  std::string text = "0x";
  for (size_t i = size; i-- > 0;) {
    const auto b = std::to_integer<uint8_t>(at[i]);
    text += hex[b >> 4];
    text += hex[b & 15];
  }
  return text;
}

UnversionedValue ReadPrimitiveField(const std::byte* at, PrimitiveType type) {
  switch (type) {
    // A bool is read through its byte: any other bit pattern in a bool object is undefined.
    case PrimitiveType::Boolean: return std::to_integer<uint8_t>(at[0]) != 0;
    case PrimitiveType::Byte: return Load<uint8_t>(at);
    case PrimitiveType::Char: return Load<char16_t>(at);
    case PrimitiveType::Decimal: return Load<Decimal>(at);
    case PrimitiveType::Double: return Load<double>(at);
    case PrimitiveType::Single: return Load<float>(at);
    case PrimitiveType::Int32: return Load<int32_t>(at);
    case PrimitiveType::Int64: return Load<int64_t>(at);
  }
  return {};
}

/// Stores the value in the field, widening Int32 to Int64, Int32 and Int64 to Single or Double,
/// Single to Double and Byte to Int32 or Int64. False for every other change of type.
bool StorePrimitive(const UnversionedValue& value, PrimitiveType target, std::span<std::byte> out) {
  // Texts and maps have no primitive type and are refused here, before anything is written.
  const std::optional<PrimitiveType> source = value.primitiveType();
  if (!source) return false;
  if (*source == target) {
    std::visit(
        [&](const auto& v) {
          using V = std::decay_t<decltype(v)>;
          if constexpr (std::is_same_v<V, bool>) out[0] = std::byte(v ? 1 : 0);
          else if constexpr (std::is_arithmetic_v<V> || std::is_same_v<V, Decimal>) Store(out, v);
        },
        static_cast<const UnversionedVariant&>(value));
    return true;
  }
  // The source type is fixed when the lambda is instantiated and the target is known only at run
  // time, so each case compiles a store for the sources it accepts and a plain false for the
  // others. An Int32 of 7 goes into a Double as 7.0; a Byte into a Double is refused.
  auto widen = [&](auto v) -> bool {
    switch (target) {
      case PrimitiveType::Int32:
        if constexpr (std::is_same_v<decltype(v), uint8_t>) return Store(out, int32_t(v)), true;
        return false;
      case PrimitiveType::Int64:
        if constexpr (std::is_same_v<decltype(v), uint8_t> || std::is_same_v<decltype(v), int32_t>)
          return Store(out, int64_t(v)), true;
        return false;
      // Large integers are rounded to the nearest float: 16777217 is stored as 16777216.
      case PrimitiveType::Single:
        if constexpr (std::is_same_v<decltype(v), int32_t> || std::is_same_v<decltype(v), int64_t>)
          return Store(out, float(v)), true;
        return false;
      case PrimitiveType::Double:
        if constexpr (std::is_same_v<decltype(v), int32_t> || std::is_same_v<decltype(v), int64_t> ||
                      std::is_same_v<decltype(v), float>)
          return Store(out, double(v)), true;
        return false;
      default: return false;
    }
  };
  switch (*source) {
    case PrimitiveType::Byte: return widen(std::get<uint8_t>(value));
    case PrimitiveType::Int32: return widen(std::get<int32_t>(value));
    case PrimitiveType::Int64: return widen(std::get<int64_t>(value));
    case PrimitiveType::Single: return widen(std::get<float>(value));
    default: return false;
  }
}

// Reads the number that saving writes for an enumeration value without a name, and returns it as
// the raw bits of the enumeration's size.
std::optional<uint64_t> ParseEnumNumber(std::string_view text, const SavedEnumType& type) {
  const size_t bits = type.size * 8;
  if (type.isSigned) {
    int64_t v = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    // The end must be reached as well, or "12abc" would pass as 12.
    if (ec != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
    if (bits < 64) {
      // For one byte the limit is 128, so -128 to 127 are accepted.
      const int64_t limit = int64_t(1) << (bits - 1);
      if (v < -limit || v >= limit) return std::nullopt;
    }
    // Cut to the width of the type, so that -2 in one byte becomes 0xFE, the same raw form LoadRaw
    // yields.
    return bits < 64 ? uint64_t(v) & ((uint64_t(1) << bits) - 1) : uint64_t(v);
  }
  uint64_t v = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (ec != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
  // One byte takes 0 to 255, and 256 is refused; for 64 bits the parser's own range check is
  // enough, and the shift would be undefined.
  if (bits < 64 && v >= (uint64_t(1) << bits)) return std::nullopt;
  return v;
}

// Writes one value into out, which must be as large as the type, calling itself for the fields of
// structures. False means a logged mismatch, after which out may be partly written, so the callers
// loading a world clear it. MigrationError is thrown for a name that the current types or the
// saved map lack, and it ends the whole conversion.
bool Convert(const UnversionedValue& value, const CurrentType& type, std::span<std::byte> out) {
  switch (type.kind) {
    case SavedTypeKind::Primitive: {
      if (StorePrimitive(value, type.primitive, out)) return true;
      if (auto source = value.primitiveType())
        Log::Error("primitive " + value.ToString() + " saved as " + std::string(PrimitiveFullName(*source)) +
                   " cant be converted to " + type.fullName);
      else
        Log::Error("Cant version " + value.ToString() + ", type = " + type.fullName);
      return false;
    }
    case SavedTypeKind::Enum: {
      const std::string* text = value.AsText();
      if (!text) {
        Log::Error("Cant version " + value.ToString() + ", type = " + type.fullName);
        return false;
      }
      const SavedEnumType& e = *type.enumType;
      std::optional<uint64_t> raw;
      // Names are tried before numbers, so text that is both is taken as a name.
      if (const SavedEnumValue* named = e.FindByName(*text)) raw = named->raw;
      else raw = ParseEnumNumber(*text, e);
      if (!raw) throw MigrationError("value " + *text + " does not exist in enum " + type.fullName);
      StoreRaw(out, *raw, e.size);
      return true;
    }
    case SavedTypeKind::Struct: {
      const UnversionedMap* map = value.AsMap();
      if (!map) {
        Log::Error("Cant version " + value.ToString() + ", type = " + type.fullName);
        return false;
      }
      const SavedStructType& s = *type.structType;
      bool ok = true;
      // The current fields lead, not the saved ones: entries of the map that no longer have a
      // field are passed over silently at this level.
      for (size_t i = 0; i < s.fields.size(); ++i) {
        const SavedField& field = s.fields[i];
        const UnversionedValue* entry = map->Find(field.name);
        if (!entry) throw MigrationError("field " + field.name + " does not exist in struct " + s.fullName);
        const CurrentType* fieldType = type.fieldTypes[i];
        if (!fieldType)
          throw MigrationError("type of field " + field.name + " of " + s.fullName + " does not exist in current version");
        // Convert stands left of && so that it still runs after an earlier failure, and every bad
        // field gets its own log line.
        ok = Convert(*entry, *fieldType, out.subspan(field.offset, field.size)) && ok;
      }
      return ok;
    }
    case SavedTypeKind::Other: break;
  }
  Log::Error("Cant version " + value.ToString() + ", type = " + type.fullName);
  return false;
}

const SavedTypeCatalogue& Catalogue() { return SavedTypeCatalogue::Current(); }

/// Finds current types by name, remembering the names it saw: the entities of an image read from
/// a file share the name objects of their descriptions, so most lookups are a pointer compare.
class TypeLookup {
 public:
  explicit TypeLookup(const Types& types) : types_(types) {}
  const CurrentType* Find(const SharedString& name) {
    // The address of the string serves as the key, so the image must stay alive and unchanged
    // while the lookup is used. Equal names in different string objects merely take the slower way
    // through the map.
    const std::string* key = &name.str();
    for (const auto& [seen, type] : seen_)
      if (seen == key) return type;
    auto it = types_.byName.find(name.str());
    const CurrentType* type = it == types_.byName.end() ? nullptr : &it->second;
    // Misses are remembered too, as null. The cap keeps the linear search short; names beyond it
    // go to the hash map each time.
    if (seen_.size() < 64) seen_.emplace_back(key, type);
    return type;
  }

 private:
  const Types& types_;
  std::vector<std::pair<const std::string*, const CurrentType*>> seen_;
};

}  // namespace

void UnversioningConverter::UpdateCurrentTypes() {
  Types& types = TheTypes();
  const SavedTypeCatalogue& catalogue = Catalogue();
  types.catalogue = &catalogue;
  // This ends the life of every CurrentType pointer handed out before, including those from
  // GetType.
  types.byName.clear();
  for (const SavedStructType* s : catalogue.allStructTypes()) {
    CurrentType& t = types.byName[s->fullName];
    t.kind = SavedTypeKind::Struct;
    t.structType = s;
    t.fullName = s->fullName;
  }
  for (const SavedEnumType* e : catalogue.enumTypes()) {
    CurrentType& t = types.byName[e->fullName];
    t.kind = SavedTypeKind::Enum;
    t.enumType = e;
    t.fullName = e->fullName;
  }
  for (PrimitiveType p : kAllowedPrimitiveTypes) {
    CurrentType& t = types.byName[std::string(PrimitiveFullName(p))];
    t.kind = SavedTypeKind::Primitive;
    t.primitive = p;
    t.fullName = PrimitiveFullName(p);
  }
  // Fields are linked in a second pass because a structure may contain types that are entered
  // after it.
  for (auto& [name, t] : types.byName) {
    if (t.kind != SavedTypeKind::Struct) continue;
    t.fieldTypes.clear();
    // One pointer is added per field, null for an unknown type, so that fieldTypes[i] belongs to
    // fields[i]. The null is reported when such a field is converted.
    for (const SavedField& f : t.structType->fields) {
      auto it = types.byName.find(catalogue.FullNameOf(f.type));
      t.fieldTypes.push_back(it == types.byName.end() ? nullptr : &it->second);
    }
  }
}

const UnversioningConverter::CurrentType* UnversioningConverter::GetType(std::string_view fullName) {
  Types& types = TheTypes();
  // Compares addresses, so a change inside the same catalogue object is not noticed here; that
  // needs a call to UpdateCurrentTypes.
  if (types.catalogue != &Catalogue()) UpdateCurrentTypes();
  auto it = types.byName.find(std::string(fullName));
  return it == types.byName.end() ? nullptr : &it->second;
}

UnversionedWorldData UnversioningConverter::VersionedToUnversioned() {
  const SavedTypeCatalogue& catalogue = Catalogue();
  UnversionedWorldData image;
  image.meta = WorldMetaData::CreateCurrent();
  platform::ecs::EntityManager& m = ECSUtils::manager();
  const std::vector<Entity> all = m.GetAllEntities();
  image.entities.resize(all.size());
  // Entities are listed in ascending index, so an index finds its place in the image.
  std::vector<int32_t> slotOf(all.empty() ? 0 : size_t(all.back().index) + 1, -1);
  // With the indices 0, 2 and 5 the table becomes 0, -1, 1, -1, -1, 2.
  for (size_t i = 0; i < all.size(); ++i) slotOf[size_t(all[i].index)] = int32_t(i);

  // Type by type, in catalogue order, so that each entity's components come in that order.
  std::vector<std::vector<Entity>> holders;
  // A first pass counts the components of each entity so that each list is reserved once; the
  // holder lists are kept for the second pass, which saves asking the store again.
  std::vector<uint16_t> counts(all.size(), 0);
  for (const SavedStructType* type : catalogue.componentTypes()) {
    const platform::ecs::TypeIndex store = type->storeType;
    holders.push_back(m.GetEntitiesWith(std::span(&store, 1)));
    for (Entity e : holders.back()) ++counts[size_t(slotOf[size_t(e.index)])];
  }
  for (size_t i = 0; i < all.size(); ++i) image.entities[i].components.reserve(counts[i]);
  // Position t in holders belongs to position t in the catalogue's component types, since both
  // were filled in one order.
  for (size_t t = 0; t < holders.size(); ++t) {
    const SavedStructType* type = catalogue.componentTypes()[t];
    for (Entity e : holders[t]) {
      const std::byte* value = type->findComponent(m, e);
      if (!value) continue;
      image.entities[size_t(slotOf[size_t(e.index)])].components.emplace_back(type->fullName,
                                                                              FromVersionedToUnversioned(value, *type));
    }
  }
  for (const SavedStructType* type : catalogue.bufferItemTypes()) {
    const platform::ecs::TypeIndex store = type->storeType;
    for (Entity e : m.GetEntitiesWith(std::span(&store, 1))) {
      const std::vector<std::byte> bytes = m.GetBufferBytes(e, store);
      std::vector<UnversionedMap> elements;
      elements.reserve(bytes.size() / type->size);
      // Elements lie packed one after another, and a tail shorter than an element is left out: 20
      // bytes of 8-byte elements give two.
      for (size_t at = 0; at + type->size <= bytes.size(); at += type->size)
        elements.push_back(FromVersionedToUnversioned(bytes.data() + at, *type));
      // A buffer without elements is recorded as well, so the image can tell it from an absent
      // one.
      image.entities[size_t(slotOf[size_t(e.index)])].buffers.emplace_back(type->fullName, std::move(elements));
    }
  }
  return image;
}

UnversionedMap UnversioningConverter::FromVersionedToUnversioned(const std::byte* value, const SavedStructType& type) {
  UnversionedMap map;
  map.entries.reserve(type.fields.size());
  // Each field is read at its own offset, so padding never enters the image. Nested structures
  // come back here through the overload for type references.
  for (const SavedField& f : type.fields) map.Add(f.name, FromVersionedToUnversioned(value + f.offset, f.type));
  return map;
}

UnversionedValue UnversioningConverter::FromVersionedToUnversioned(const std::byte* value, const SavedTypeRef& type) {
  // Primitives are answered before the catalogue is fetched, as they do not need it.
  if (type.kind == SavedTypeKind::Primitive) return ReadPrimitiveField(value, type.primitive);
  const SavedTypeCatalogue& catalogue = Catalogue();
  switch (type.kind) {
    case SavedTypeKind::Primitive: break;
    case SavedTypeKind::Enum:
      if (const SavedEnumType* e = catalogue.FindEnum(type.type)) {
        const uint64_t raw = LoadRaw(value, e->size);
        if (const SavedEnumValue* named = e->FindByRaw(raw)) return named->name;
        // A value without a name is kept as its number: a signed one-byte 0xFE is written as "-2",
        // which ParseEnumNumber reads back to 0xFE.
        return e->isSigned ? std::to_string(SignExtend(raw, e->size)) : std::to_string(raw);
      }
      break;
    case SavedTypeKind::Struct:
      if (const SavedStructType* s = catalogue.FindStruct(type.type)) return FromVersionedToUnversioned(value, *s);
      break;
    case SavedTypeKind::Other: break;
  }
  // An unknown type yields an empty value and an error, and the rest of the image is still built.
  Log::Error("Cant unversion " + BytesText(value, type.size) + ", type = " + catalogue.FullNameOf(type));
  return {};
}

bool UnversioningConverter::UnversionedToVersioned(const UnversionedValue& value, std::string_view typeFullName,
                                                   std::span<std::byte> out) {
  // The lookup refreshes a stale index itself, so this overload can be called without preparation.
  const CurrentType* type = GetType(typeFullName);
  if (!type) throw MigrationError("type " + std::string(typeFullName) + " does not exist in current version");
  return Convert(value, *type, out);
}

bool UnversioningConverter::UnversionedToVersioned(const UnversionedWorldData& unversionedWorld) {
  // Must come before the lookup is made, which keeps pointers into the index.
  UpdateCurrentTypes();
  TypeLookup lookup(TheTypes());
  bool valid = true;
  // The old world is emptied before anything is converted, so a MigrationError further down leaves
  // the entities made up to that point.
  Serialization::ClearWorld();
  platform::ecs::EntityManager& m = ECSUtils::manager();
  // The store lists entities by index and reuses freed indices last-freed first, so the image's
  // order is kept by handing out the new handles sorted by index.
  std::vector<Entity> created(unversionedWorld.entities.size());
  for (Entity& e : created) e = m.CreateEntity();
  // If the indices 3 and then 7 were freed, they come back as 7, 3; sorted, the first saved entity
  // gets 3 and the second 7.
  std::sort(created.begin(), created.end(), [](Entity a, Entity b) { return a.index < b.index; });
  std::vector<std::byte> scratch;
  for (size_t n = 0; n < created.size(); ++n) {
    const UnversionedEntity& source = unversionedWorld.entities[n];
    const Entity e = created[n];
    for (const auto& [name, map] : source.components) {
      const CurrentType* found = lookup.Find(name);
      // The role is checked as well as the name: a type that has since become a buffer element
      // cannot be added as a component.
      if (!found || found->kind != SavedTypeKind::Struct || found->structType->role != SavedStructRole::Component) {
        Log::Error("componentType " + name + " does not exist in current version");
        valid = false;
        continue;
      }
      const CurrentType& type = *found;
      const SavedStructType& s = *type.structType;
      // An added or removed field shows here and costs just this component; a renamed one keeps
      // the count and is caught by the search by name below.
      if (map.size() != s.fields.size()) {
        Log::Error("componentType " + name + " fileds count changed " + "(" + std::to_string(s.fields.size()) +
                   " in curr version, " + std::to_string(map.size()) + " in save)");
        valid = false;
        continue;
      }
      // The block is reused, so it is cleared each time; otherwise skipped fields and padding
      // would show bytes of the component before.
      scratch.assign(s.size, std::byte{0});
      for (size_t i = 0; i < s.fields.size(); ++i) {
        const SavedField& field = s.fields[i];
        const UnversionedValue* entry = map.Find(field.name);
        // A missing field directly in a component is logged and left zero, unlike one in a nested
        // structure, for which Convert throws.
        if (!entry) {
          Log::Error("field " + field.name + " does not exist in component " + name);
          valid = false;
          continue;
        }
        const CurrentType* fieldType = type.fieldTypes[i];
        if (!fieldType)
          throw MigrationError("type of field " + field.name + " of " + name + " does not exist in current version");
        if (!Convert(*entry, *fieldType, std::span(scratch).subspan(field.offset, field.size))) {
          // A field that failed keeps zero, not half of a converted value.
          std::fill_n(scratch.begin() + std::ptrdiff_t(field.offset), field.size, std::byte{0});
          Log::Error("value " + entry->ToString() + " of field " + field.name + " of component " + name +
                     " cant be converted to versioned");
          valid = false;
        }
      }
      // The component is added even if some of its fields failed, with zeros in their place.
      s.addComponent(m, e, scratch.data());
    }
    for (const auto& [name, elements] : source.buffers) {
      const CurrentType* found = lookup.Find(name);
      if (!found || found->kind != SavedTypeKind::Struct || found->structType->role != SavedStructRole::BufferElement) {
        Log::Error("buffer " + name + " does not exist in current version");
        valid = false;
        continue;
      }
      const SavedStructType& s = *found->structType;
      // All elements share one block: with 16 bytes and three elements it has 48, and the element
      // at k = 2 starts at 32.
      scratch.assign(s.size * elements.size(), std::byte{0});
      for (size_t k = 0; k < elements.size(); ++k) {
        const std::span<std::byte> element = std::span(scratch).subspan(k * s.size, s.size);
        // A failed element is zeroed as a whole but keeps its place, so the positions of the
        // others do not shift.
        if (!Convert(elements[k], *found, element)) {
          std::fill(element.begin(), element.end(), std::byte{0});
          Log::Error("element " + std::to_string(k) + " of buffer " + name + " cant be converted to versioned");
          valid = false;
        }
      }
      // Set once, after the last element, and also for an empty list, so that an empty buffer
      // survives loading.
      m.SetBufferBytes(e, s.storeType, scratch);
    }
  }
  return valid;
}

std::string UnversioningConverter::ToString(const UnversionedValue& unversioned, int indent) {
  if (const UnversionedMap* map = unversioned.AsMap()) return ToString(*map, indent);
  return PrimitiveToString(unversioned);
}

// Prints one field per line, two spaces deeper than its braces, and passes the deeper level on to
// nested maps. The closing brace returns to the level of the opening one.
std::string UnversioningConverter::ToString(const UnversionedMap& unversioned, int indent) {
  static std::vector<std::string> indents;
  auto indentation = [](int depth) -> const std::string& {
    while (indents.size() <= size_t(depth)) indents.push_back(std::string(indents.size() * 2, ' '));
    return indents[size_t(depth)];
  };
  if (unversioned.empty()) return indentation(indent) + "{ }";
  std::string text = indentation(indent) + "{\n";
  for (size_t i = 0; i < unversioned.entries.size(); ++i) {
    const UnversionedField& f = unversioned.entries[i];
    // The comma is put before each field but the first, so none trails after the last.
    if (i > 0) text += ",\n";
    text += indentation(indent + 1) + f.name + ":" + ToString(f.value, indent + 1);
  }
  return text + "\n" + indentation(indent) + "}";
}

}  // namespace CorvaneTools::ECSGame
