/*
 * Describes the saved types as four lists plus a version, and turns that description into bytes or
 * text and back. CreateFrom fills the lists from a catalogue, and the Get functions search them by
 * full name. The version header and the lists are written by separate calls, so EncodeToString and
 * DecodeFromString have to make them in the same order, header first.
 */
#include "CorvaneTools/ECSGame/Save/WorldMetaData.h"

#include "CorvaneTools/ECSGame/Save/DataVersion.h"
#include "CorvaneTools/ECSGame/Save/SavedTypeCatalogue.h"
#include "CorvaneTools/ECSGame/Save/SerializationUtils.h"

namespace CorvaneTools::ECSGame {
namespace {

// Linear search in which the first match wins. The pointer refers into the list itself, so it
// lasts only until that list changes.
template <class T>
const T* FindByName(const std::vector<T>& list, std::string_view fullName) {
  for (const T& item : list)
    if (item.fullName == fullName) return &item;
  return nullptr;
}

}  // namespace

WorldMetaData WorldMetaData::CreateCurrent() {
  return CreateFrom(SavedTypeCatalogue::Current(), DataVersion::instance().versionInd());
}

// The lists keep the catalogue's order. Equality compares them element by element, so the same
// types in another order make an unequal description.
WorldMetaData WorldMetaData::CreateFrom(const SavedTypeCatalogue& catalogue, int32_t version) {
  WorldMetaData meta;
  meta.version = version;
  for (const SavedStructType* t : catalogue.componentTypes())
    meta.components.push_back(SerializedStructMetaData::CreateFromType(*t, catalogue));
  for (const SavedStructType* t : catalogue.serializedStructs())
    meta.serializedStructs.push_back(SerializedStructMetaData::CreateFromType(*t, catalogue));
  for (const SavedStructType* t : catalogue.bufferItemTypes())
    meta.buffers.push_back(SerializedStructMetaData::CreateFromType(*t, catalogue));
  for (const SavedEnumType* e : catalogue.enumTypes()) meta.enums.push_back(EnumMetaData::CreateFromType(*e));
  return meta;
}

void WorldMetaData::WriteVersion(BinaryWriter& bw) const {
  bw.WriteInt32(version);
  bw.WriteInt32(version);
}

// Both copies are read before the comparison, which leaves the reader at the first list either
// way. For example, 7 and 7 give 7, while 7 and 9 give -1.
int32_t WorldMetaData::ReadVersion(BinaryReader& br) {
  const int32_t first = br.ReadInt32();
  const int32_t check = br.ReadInt32();
  return first == check ? first : -1;
}

void WorldMetaData::Write(BinaryWriter& bw) const {
  SerializationUtils::WriteList(components, bw);
  SerializationUtils::WriteList(serializedStructs, bw);
  SerializationUtils::WriteList(buffers, bw);
  SerializationUtils::WriteList(enums, bw);
}

// The order must mirror Write, since nothing here marks where one list ends and the next begins.
void WorldMetaData::Read(BinaryReader& br) {
  SerializationUtils::ReadList(components, br);
  SerializationUtils::ReadList(serializedStructs, br);
  SerializationUtils::ReadList(buffers, br);
  SerializationUtils::ReadList(enums, br);
}

const SerializedStructMetaData* WorldMetaData::GetComponentMeta(std::string_view fullName) const {
  return FindByName(components, fullName);
}
const SerializedStructMetaData* WorldMetaData::GetBufferMeta(std::string_view fullName) const {
  return FindByName(buffers, fullName);
}
const SerializedStructMetaData* WorldMetaData::GetSerializedStructMeta(std::string_view fullName) const {
  return FindByName(serializedStructs, fullName);
}
const EnumMetaData* WorldMetaData::GetEnumMeta(std::string_view fullName) const { return FindByName(enums, fullName); }

const SerializedStructMetaData* WorldMetaData::GetAnyStructMeta(std::string_view fullName) const {
  if (auto* meta = GetComponentMeta(fullName)) return meta;
  if (auto* meta = GetBufferMeta(fullName)) return meta;
  return GetSerializedStructMeta(fullName);
}

std::string WorldMetaData::EncodeToString() const {
  BinaryWriter bw;
  WriteVersion(bw);
  Write(bw);
  return SerializationUtils::EncodeToString(bw.bytes());
}

std::optional<WorldMetaData> WorldMetaData::DecodeFromString(std::string_view text) {
  std::optional<std::vector<uint8_t>> bytes = SerializationUtils::DecodeFromString(text);
  if (!bytes) return std::nullopt;
  BinaryReader br(std::move(*bytes));
  WorldMetaData meta;
  // A version of -1 does not stop the read; the lists are still filled, so a caller has to look at
  // the version itself.
  meta.version = ReadVersion(br);
  meta.Read(br);
  return meta;
}

}  // namespace CorvaneTools::ECSGame
