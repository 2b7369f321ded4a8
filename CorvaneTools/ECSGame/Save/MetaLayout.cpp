/*
 * Turns the descriptions in a WorldMetaData into one flat array, in which type names are resolved
 * once and nested structures are then followed by index. WriteValue and ReadValue walk that array
 * recursively to encode and decode values field by field, in the order of the description. The
 * array points into the WorldMetaData, which must outlive the layout and stay unchanged. The const
 * methods still change the marks in active_ and seen_, so one layout must not be used by two
 * threads at once.
 */
#include "CorvaneTools/ECSGame/Save/detail/MetaLayout.h"

#include <algorithm>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "CorvaneTools/ECSGame/Save/SaveError.h"
#include "CorvaneTools/ECSGame/Save/WorldMetaDataUtils.h"

namespace CorvaneTools::ECSGame {
namespace {

// The states of a structure during MinBytes; kVisiting means it is on the current path, so meeting
// it again is a cycle.
enum : uint8_t { kUnvisited = 0, kVisiting = 1, kDone = 2 };

std::string TypeLabel(const UnversionedValue& value) {
  if (auto p = value.primitiveType()) return std::string(PrimitiveFullName(*p));
  if (value.AsText()) return "a text";
  if (value.AsMap()) return "a structure";
  return "no value";
}

}  // namespace

MetaLayout::MetaLayout(const WorldMetaData& meta) {
  componentCount_ = int32_t(meta.components.size());
  bufferCount_ = int32_t(meta.buffers.size());
  structs_.reserve(meta.components.size() + meta.buffers.size() + meta.serializedStructs.size());
  // This order is relied on below: components come first, then buffers, then serialized
  // structures, so an index alone tells which list an entry came from.
  for (auto* list : {&meta.components, &meta.buffers, &meta.serializedStructs})
    for (const SerializedStructMetaData& s : *list) structs_.push_back({&s, s.fullName, {}, 0, -1, false});

  // A name resolves as GetAnyStructMeta does: the first component, else buffer, else serialized structure.
  std::unordered_map<std::string_view, int32_t> byName;
  for (int32_t i = 0; i < int32_t(structs_.size()); ++i) {
    const std::string& name = structs_[size_t(i)].meta->fullName;
    byName.try_emplace(name, i);
    // Entries that repeat a name within their list share the index of the first. If components 0
    // and 2 have the same name, both get canonical 0. Serialized structures always keep their own
    // index.
    if (i < componentCount_)
      structs_[size_t(i)].canonical = componentsByName_.try_emplace(name, i).first->second;
    else if (i < componentCount_ + bufferCount_)
      structs_[size_t(i)].canonical = buffersByName_.try_emplace(name, i).first->second;
    else
      structs_[size_t(i)].canonical = i;
  }
  std::unordered_set<std::string_view> enumNames;
  for (const EnumMetaData& e : meta.enums) enumNames.insert(e.fullName);

  for (Struct& s : structs_) {
    std::unordered_set<std::string_view> fieldNames;
    s.fields.reserve(s.meta->fields.size());
    for (const auto& [typeName, fieldName] : s.meta->fields) {
      Field f;
      f.name = fieldName;
      f.typeName = &typeName;
      // A repeated field name is only noted here; the layout is still built, and ReadValue throws
      // when it meets a value of this structure.
      if (!fieldNames.insert(fieldName).second) s.duplicateFieldNames = true;
      // Structures are tried before enumerations and primitives, so a described structure wins
      // over another type of the same name.
      if (auto it = byName.find(typeName); it != byName.end()) {
        f.kind = FieldKind::Struct;
        f.structIndex = it->second;
      } else if (enumNames.count(typeName)) {
        f.kind = FieldKind::Enum;
      } else if (auto p = WorldMetaDataUtils::GetPrimitiveType(typeName)) {
        f.kind = FieldKind::Primitive;
        f.primitive = *p;
      }
      s.fields.push_back(f);
    }
  }
  std::vector<uint8_t> state(structs_.size(), kUnvisited);
  // Runs after all the fields are resolved, since MinBytes follows structIndex into entries that
  // may come later in the array.
  for (int32_t i = 0; i < int32_t(structs_.size()); ++i) MinBytes(i, 0, state);
  active_.assign(structs_.size(), 0);
  seen_.assign(structs_.size(), 0);
}

// Sums the least bytes a value can take, keeping each result in minBytes. A structure of one Int32
// and one enumeration needs 4 + 1 = 5, and one that holds it twice needs 10. Parts that can't be
// counted add 0, so the result may be too low but not too high.
size_t MetaLayout::MinBytes(int32_t index, int depth, std::vector<uint8_t>& state) {
  Struct& s = structs_[size_t(index)];
  // A cycle or a chain deeper than readable counts as nothing: reading it fails anyway.
  if (state[size_t(index)] == kDone) return s.minBytes;
  if (state[size_t(index)] == kVisiting || depth > kMaxNesting) return 0;
  state[size_t(index)] = kVisiting;
  size_t total = 0;
  for (const Field& f : s.fields) {
    switch (f.kind) {
      case FieldKind::Struct: total += MinBytes(f.structIndex, depth + 1, state); break;
      // An enumeration is stored as its value's name, a text whose length takes at least one byte.
      case FieldKind::Enum: total += 1; break;
      case FieldKind::Primitive: total += PrimitiveMinBytes(f.primitive); break;
      case FieldKind::Unknown: break;
    }
  }
  s.minBytes = total;
  state[size_t(index)] = kDone;
  return total;
}

int32_t MetaLayout::FindComponent(std::string_view fullName) const {
  auto it = componentsByName_.find(fullName);
  return it == componentsByName_.end() ? -1 : it->second;
}

// Returns the position among the buffers, not in structs_: with 3 components, the buffer at index
// 4 gives 1. A missing name gives -1.
int32_t MetaLayout::FindBuffer(std::string_view fullName) const {
  auto it = buffersByName_.find(fullName);
  return it == buffersByName_.end() ? -1 : it->second - componentCount_;
}

// Forgets all marks at once by moving to a new epoch, without clearing seen_. When the counter
// wraps to 0 the old stamps are wiped, as they could otherwise match a later epoch.
void MetaLayout::BeginEntity() const {
  if (++epoch_ == 0) {
    std::fill(seen_.begin(), seen_.end(), 0);
    epoch_ = 1;
  }
}

// True the first time an index is marked since the last BeginEntity, false on a repeat.
bool MetaLayout::MarkSeen(int32_t index) const {
  if (seen_[size_t(index)] == epoch_) return false;
  seen_[size_t(index)] = epoch_;
  return true;
}

// Throws SaveError on the first field that is missing or of the wrong kind; the fields before it
// are then already in bw.
void MetaLayout::WriteValue(const UnversionedMap& value, int32_t structIndex, BinaryWriter& bw) const {
  const Struct& s = structs_[size_t(structIndex)];
  for (size_t i = 0; i < s.fields.size(); ++i) {
    const Field& f = s.fields[i];
    // Values made from the same description hold their fields in its order.
    const UnversionedValue* v = i < value.entries.size() && value.entries[i].name == f.name ? &value.entries[i].value
                                                                                               : value.Find(f.name);
    if (!v) throw SaveError("value of " + s.meta->fullName + " has no field " + f.name);
    switch (f.kind) {
      case FieldKind::Struct: {
        const UnversionedMap* nested = v->AsMap();
        if (!nested)
          throw SaveError("field " + f.name + " of " + s.meta->fullName + " holds " + TypeLabel(*v) +
                          ", its description says " + *f.typeName);
        WriteValue(*nested, f.structIndex, bw);
        break;
      }
      case FieldKind::Enum: {
        const std::string* text = v->AsText();
        if (!text)
          throw SaveError("field " + f.name + " of " + s.meta->fullName + " holds " + TypeLabel(*v) +
                          ", its description says the enumeration " + *f.typeName);
        bw.WriteString(*text);
        break;
      }
      case FieldKind::Primitive:
        // The reader decodes by the description, so a value of another type would corrupt the file.
        if (v->primitiveType() != f.primitive)
          throw SaveError("field " + f.name + " of " + s.meta->fullName + " holds " + TypeLabel(*v) +
                          ", its description says " + *f.typeName);
        WorldMetaDataUtils::WritePrimitive(bw, *v);
        break;
      case FieldKind::Unknown:
        throw SaveError("type " + *f.typeName + " of field " + f.name + " of " + s.meta->fullName +
                        " is not one of the primitive types");
    }
  }
}

UnversionedMap MetaLayout::ReadValue(int32_t structIndex, BinaryReader& br) const { return ReadValue(structIndex, br, 0); }

UnversionedMap MetaLayout::ReadValue(int32_t structIndex, BinaryReader& br, int depth) const {
  const Struct& s = structs_[size_t(structIndex)];
  // The flag is set only while a value of this structure is being read, so two sibling fields of
  // the same structure pass and only true nesting within itself throws.
  if (active_[size_t(structIndex)])
    throw SaveError("the description of " + s.meta->fullName + " contains itself");
  if (depth >= kMaxNesting)
    throw SaveError("structure values nest deeper than " + std::to_string(kMaxNesting) + " levels at " +
                    s.meta->fullName);
  if (s.duplicateFieldNames) throw SaveError("the description of " + s.meta->fullName + " names a field twice");
  // Clears the flag on exceptions too, so a failed read doesn't make later reads of this structure
  // look like a cycle.
  struct Activation {
    uint8_t& flag;
    explicit Activation(uint8_t& f) : flag(f) { flag = 1; }
    ~Activation() { flag = 0; }
  } activation(active_[size_t(structIndex)]);

  // Every value costs its fields' memory, even one that takes no bytes of the file.
  br.Charge(s.fields.size(), sizeof(UnversionedField), s.meta->fullName);
  UnversionedMap map;
  // Reserved only after the charge above, so a file that exceeds its budget fails before this
  // memory is taken.
  map.entries.reserve(s.fields.size());
  for (const Field& f : s.fields) {
    switch (f.kind) {
      case FieldKind::Struct: map.Add(f.name, ReadValue(f.structIndex, br, depth + 1)); break;
      case FieldKind::Enum: map.Add(f.name, br.ReadString()); break;
      case FieldKind::Primitive: map.Add(f.name, WorldMetaDataUtils::ReadPrimitive(br, f.primitive)); break;
      case FieldKind::Unknown: map.Add(f.name, WorldMetaDataUtils::ReadPrimitive(br, *f.typeName)); break;
    }
  }
  return map;
}

}  // namespace CorvaneTools::ECSGame
