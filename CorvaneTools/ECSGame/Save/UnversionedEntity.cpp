#include "CorvaneTools/ECSGame/Save/UnversionedEntity.h"

#include <algorithm>
#include <climits>

#include "CorvaneTools/ECSGame/Save/MetaLayout.h"
#include "CorvaneTools/ECSGame/Save/SaveError.h"

namespace CorvaneTools::ECSGame {
namespace {

bool EndsWith(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

template <class Entries>
auto FindEntry(Entries& entries, std::string_view fullName) -> decltype(&entries.front().second) {
  for (auto& [name, value] : entries)
    if (name == fullName) return &value;
  return nullptr;
}

template <class Entries>
[[noreturn]] void ThrowUndescribed(const Entries& entries, const MetaLayout& layout, int32_t first, int32_t count,
                                   const char* kind) {
  for (size_t i = 0; i < entries.size(); ++i) {
    const std::string& name = entries[i].first;
    for (size_t j = 0; j < i; ++j)
      if (entries[j].first == name) throw SaveError(std::string("an entity holds ") + kind + " " + name + " twice");
    bool described = false;
    for (int32_t k = first; k < first + count && !described; ++k) described = layout.at(k).meta->fullName == name;
    if (!described)
      throw SaveError(std::string(kind) + " " + name + " of an entity has no description in the save's metadata");
  }
  throw SaveError(std::string("the ") + kind + "s of an entity do not match the save's metadata");
}

}  // namespace

void UnversionedEntity::Write(BinaryWriter& bw, const WorldMetaData& meta) const { Write(bw, MetaLayout(meta)); }

void UnversionedEntity::Write(BinaryWriter& bw, const MetaLayout& layout) const {
  bw.WriteInt32(int32_t(components.size()));
  size_t written = 0;
  for (int32_t i = 0; i < layout.componentCount(); ++i) {
    const MetaLayout::Struct& s = layout.component(i);
    if (s.canonical != i) continue;  // a repeated description name: the value goes under the first
    if (const UnversionedMap* value = FindComponent(s.meta->fullName)) {
      bw.WriteInt32(i);
      layout.WriteValue(*value, i, bw);
      ++written;
    }
  }
  // Otherwise the count written above would not match the records and the file would not read.
  if (written != components.size()) ThrowUndescribed(components, layout, 0, layout.componentCount(), "component");

  bw.WriteInt32(int32_t(buffers.size()));
  written = 0;
  for (int32_t i = 0; i < layout.bufferCount(); ++i) {
    const MetaLayout::Struct& s = layout.buffer(i);
    if (s.canonical != layout.bufferIndex(i)) continue;
    if (const std::vector<UnversionedMap>* elements = FindBuffer(s.meta->fullName)) {
      if (elements->size() > size_t(INT32_MAX)) throw SaveError("buffer " + s.meta->fullName + " is too long");
      bw.WriteInt32(i);
      bw.WriteInt32(int32_t(elements->size()));
      for (const UnversionedMap& element : *elements) layout.WriteValue(element, layout.bufferIndex(i), bw);
      ++written;
    }
  }
  if (written != buffers.size())
    ThrowUndescribed(buffers, layout, layout.componentCount(), layout.bufferCount(), "buffer");
}

void UnversionedEntity::Read(BinaryReader& br, const WorldMetaData& meta) { Read(br, MetaLayout(meta)); }

void UnversionedEntity::Read(BinaryReader& br, const MetaLayout& layout) {
  components.clear();
  buffers.clear();
  layout.BeginEntity();
  const int32_t componentCount = br.ReadCount(4, "components of an entity");
  components.reserve(size_t(std::min(componentCount, layout.componentCount())));
  for (int32_t c = 0; c < componentCount; ++c) {
    const size_t at = br.position();
    const int32_t index = br.ReadInt32();
    if (index < 0 || index >= layout.componentCount())
      throw SaveError("component index " + std::to_string(index) + " at byte " + std::to_string(at) +
                      " is outside the " + std::to_string(layout.componentCount()) + " component descriptions");
    const MetaLayout::Struct& s = layout.component(index);
    if (!layout.MarkSeen(s.canonical))
      throw SaveError("an entity holds component " + s.meta->fullName + " twice (byte " + std::to_string(at) + ")");
    components.emplace_back(s.meta->fullName, layout.ReadValue(index, br));
  }

  const int32_t bufferCount = br.ReadCount(8, "buffers of an entity");
  buffers.reserve(size_t(std::min(bufferCount, layout.bufferCount())));
  for (int32_t b = 0; b < bufferCount; ++b) {
    const size_t at = br.position();
    const int32_t index = br.ReadInt32();
    if (index < 0 || index >= layout.bufferCount())
      throw SaveError("buffer index " + std::to_string(index) + " at byte " + std::to_string(at) +
                      " is outside the " + std::to_string(layout.bufferCount()) + " buffer element descriptions");
    const MetaLayout::Struct& s = layout.buffer(index);
    const std::string& name = s.meta->fullName;
    if (!layout.MarkSeen(s.canonical))
      throw SaveError("an entity holds buffer " + name + " twice (byte " + std::to_string(at) + ")");
    const int32_t length = br.ReadCount(s.minBytes, "elements of buffer " + name);
    std::vector<UnversionedMap> elements;
    elements.reserve(size_t(length));
    for (int32_t k = 0; k < length; ++k) elements.push_back(layout.ReadValue(layout.bufferIndex(index), br));
    buffers.emplace_back(name, std::move(elements));
  }
}

void UnversionedEntity::WriteUnversioned(const UnversionedMap& value, const SerializedStructMetaData& valueMeta,
                                         BinaryWriter& bw, const WorldMetaData& meta) {
  WorldMetaData own = meta;
  own.serializedStructs.push_back(valueMeta);
  const MetaLayout layout(own);
  layout.WriteValue(value, int32_t(own.components.size() + own.buffers.size() + own.serializedStructs.size() - 1), bw);
}

UnversionedMap UnversionedEntity::ReadUnversioned(const SerializedStructMetaData& valueMeta, BinaryReader& br,
                                                  const WorldMetaData& meta) {
  WorldMetaData own = meta;
  own.serializedStructs.push_back(valueMeta);
  const MetaLayout layout(own);
  return layout.ReadValue(int32_t(own.components.size() + own.buffers.size() + own.serializedStructs.size() - 1), br);
}

bool UnversionedEntity::HasComponent(std::string_view componentName) const {
  for (const auto& [name, value] : components)
    if (EndsWith(name, componentName)) return true;
  return false;
}

bool UnversionedEntity::HasBuffer(std::string_view bufferName) const {
  for (const auto& [name, value] : buffers)
    if (EndsWith(name, bufferName)) return true;
  return false;
}

const UnversionedMap* UnversionedEntity::FindComponent(std::string_view fullName) const {
  return FindEntry(components, fullName);
}
UnversionedMap* UnversionedEntity::FindComponent(std::string_view fullName) { return FindEntry(components, fullName); }
const std::vector<UnversionedMap>* UnversionedEntity::FindBuffer(std::string_view fullName) const {
  return FindEntry(buffers, fullName);
}

}  // namespace CorvaneTools::ECSGame
