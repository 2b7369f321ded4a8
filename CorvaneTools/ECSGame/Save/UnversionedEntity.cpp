/*
 * Reads and writes the record of one entity: a count and the components, then a count and the
 * buffers, each entry led by the index of its description. A MetaLayout turns names into those
 * indices and encodes the values, so the same metadata must be used on both sides. Writing sorts
 * entries by index, and both directions refuse an entity that holds one component or buffer twice.
 * The lookups at the end work on names alone and need no metadata.
 */
#include "CorvaneTools/ECSGame/Save/detail/UnversionedEntity.h"

#include <algorithm>
#include <boost/container/small_vector.hpp>
#include <climits>

#include "CorvaneTools/ECSGame/Save/detail/MetaLayout.h"
#include "CorvaneTools/ECSGame/Save/SaveError.h"

namespace CorvaneTools::ECSGame {
namespace {

bool EndsWith(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

// Returns a pointer into the list itself, const or not as the list is, so adding or removing
// entries can leave it dangling. The first exact match wins.
template <class Entries>
auto FindEntry(Entries& entries, std::string_view fullName) -> decltype(&entries.front().second) {
  for (auto& [name, value] : entries)
    if (name == fullName) return &value;
  return nullptr;
}

}  // namespace

// Builds a layout for this one call; for many entities, make one layout and pass it to the other
// overload.
void UnversionedEntity::Write(BinaryWriter& bw, const WorldMetaData& meta) const { Write(bw, MetaLayout(meta)); }

// A throw can come after part of the record has been written, so the writer's content is of no use
// after an exception.
void UnversionedEntity::Write(BinaryWriter& bw, const MetaLayout& layout) const {
  // Records go in description order, whatever the order of the maps.
  boost::container::small_vector<std::pair<int32_t, size_t>, 16> order;
  for (size_t i = 0; i < components.size(); ++i) {
    const int32_t index = layout.FindComponent(components[i].first);
    if (index < 0)
      throw SaveError("component " + components[i].first + " of an entity has no description in the save's metadata");
    order.emplace_back(index, i);
  }
  // Sorting by index puts repeats side by side, which the check against the previous entry relies
  // on. Components with indices 4, 1, 4 become (1,1), (4,0), (4,2), and the third one throws.
  std::sort(order.begin(), order.end());
  bw.WriteInt32(int32_t(components.size()));
  for (size_t k = 0; k < order.size(); ++k) {
    const auto [index, at] = order[k];
    if (k > 0 && order[k - 1].first == index)
      throw SaveError("an entity holds component " + components[at].first + " twice");
    bw.WriteInt32(index);
    layout.WriteValue(components[at].second, index, bw);
  }

  // From here the indices count within the buffer descriptions alone.
  order.clear();
  for (size_t i = 0; i < buffers.size(); ++i) {
    const int32_t index = layout.FindBuffer(buffers[i].first);
    if (index < 0)
      throw SaveError("buffer " + buffers[i].first + " of an entity has no description in the save's metadata");
    order.emplace_back(index, i);
  }
  std::sort(order.begin(), order.end());
  bw.WriteInt32(int32_t(buffers.size()));
  for (size_t k = 0; k < order.size(); ++k) {
    const auto [index, at] = order[k];
    const auto& [name, elements] = buffers[at];
    if (k > 0 && order[k - 1].first == index) throw SaveError("an entity holds buffer " + name + " twice");
    if (elements.size() > size_t(INT32_MAX)) throw SaveError("buffer " + name + " is too long");
    bw.WriteInt32(index);
    bw.WriteInt32(int32_t(elements.size()));
    // The file stores the index among buffers, but WriteValue wants the number across the whole
    // layout: with 3 components, buffer 1 is stored as 1 and encoded with description 4.
    for (const UnversionedMap& element : elements) layout.WriteValue(element, layout.bufferIndex(index), bw);
  }
}

void UnversionedEntity::Read(BinaryReader& br, const WorldMetaData& meta) { Read(br, MetaLayout(meta)); }

void UnversionedEntity::Read(BinaryReader& br, const MetaLayout& layout) {
  components.clear();
  buffers.clear();
  // Clears the marks of the previous entity; otherwise a component that both entities hold would
  // be refused as a repeat.
  layout.BeginEntity();
  // A component takes at least the 4 bytes of its index, even when its type has no fields.
  const int32_t componentCount = br.ReadCount(4, "components of an entity");
  // Repeats are refused, so an entity cannot end up with more components than there are
  // descriptions. A stored count of 1000 with 20 descriptions thus charges and reserves 20
  // entries, and the loop throws on the first bad or repeated index.
  br.Charge(size_t(std::min(componentCount, layout.componentCount())), sizeof(components[0]), "the components of an entity");
  components.reserve(size_t(std::min(componentCount, layout.componentCount())));
  for (int32_t c = 0; c < componentCount; ++c) {
    // Taken before the index is read, so that an error names the byte where the record starts.
    const size_t at = br.position();
    const int32_t index = br.ReadInt32();
    if (index < 0 || index >= layout.componentCount())
      throw SaveError("component index " + std::to_string(index) + " at byte " + std::to_string(at) +
                      " is outside the " + std::to_string(layout.componentCount()) + " component descriptions");
    const MetaLayout::Struct& s = layout.component(index);
    // Marks the canonical description, not the index read: two descriptions of the same name would
    // otherwise let the entity hold two entries under one name.
    if (!layout.MarkSeen(s.canonical))
      throw SaveError("an entity holds component " + s.meta->fullName + " twice (byte " + std::to_string(at) + ")");
    components.emplace_back(s.fullName, layout.ReadValue(index, br));
  }

  // An empty buffer still takes 8 bytes: its index and its element count.
  const int32_t bufferCount = br.ReadCount(8, "buffers of an entity");
  br.Charge(size_t(std::min(bufferCount, layout.bufferCount())), sizeof(buffers[0]), "the buffers of an entity");
  buffers.reserve(size_t(std::min(bufferCount, layout.bufferCount())));
  for (int32_t b = 0; b < bufferCount; ++b) {
    const size_t at = br.position();
    const int32_t index = br.ReadInt32();
    if (index < 0 || index >= layout.bufferCount())
      throw SaveError("buffer index " + std::to_string(index) + " at byte " + std::to_string(at) +
                      " is outside the " + std::to_string(layout.bufferCount()) + " buffer element descriptions");
    const MetaLayout::Struct& s = layout.buffer(index);
    const SharedString& name = s.fullName;
    if (!layout.MarkSeen(s.canonical))
      throw SaveError("an entity holds buffer " + name + " twice (byte " + std::to_string(at) + ")");
    // The smallest size of one element bounds the length by the bytes left.
    const int32_t length = br.ReadCount(s.minBytes, "elements of buffer " + name);
    // Elements of a type without fields take no bytes: their number is bounded only by the budget.
    br.Charge(size_t(length), sizeof(UnversionedMap), s.meta->fullName);
    std::vector<UnversionedMap> elements;
    elements.reserve(size_t(length));
    for (int32_t k = 0; k < length; ++k) elements.push_back(layout.ReadValue(layout.bufferIndex(index), br));
    buffers.emplace_back(name, std::move(elements));
  }
}

// Encodes a value whose description need not be in the metadata. The description is appended to a
// copy, which leaves the caller's metadata alone and must be complete before the layout is made,
// since the layout refers into it. Serialized structures are numbered last, so the new one has the
// highest number: 3 components, 2 buffers and 4 structures plus this one give 3 + 2 + 5 - 1 = 9.
void UnversionedEntity::WriteUnversioned(const UnversionedMap& value, const SerializedStructMetaData& valueMeta,
                                         BinaryWriter& bw, const WorldMetaData& meta) {
  WorldMetaData own = meta;
  own.serializedStructs.push_back(valueMeta);
  const MetaLayout layout(own);
  layout.WriteValue(value, int32_t(own.components.size() + own.buffers.size() + own.serializedStructs.size() - 1), bw);
}

// Appends and numbers the description as WriteUnversioned does, so the two read each other's bytes
// when given the same descriptions.
UnversionedMap UnversionedEntity::ReadUnversioned(const SerializedStructMetaData& valueMeta, BinaryReader& br,
                                                  const WorldMetaData& meta) {
  WorldMetaData own = meta;
  own.serializedStructs.push_back(valueMeta);
  const MetaLayout layout(own);
  return layout.ReadValue(int32_t(own.components.size() + own.buffers.size() + own.serializedStructs.size() - 1), br);
}

// Matches the end of the full name, so a short name will do, but "Position" also finds
// "Game.OldPosition", and an empty name matches whatever component comes first. FindComponent
// compares the whole name.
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
