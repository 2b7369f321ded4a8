#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "CorvaneTools/ECSGame/Save/BinaryStream.h"
#include "CorvaneTools/ECSGame/Save/detail/UnversionedValue.h"
#include "CorvaneTools/ECSGame/Save/WorldMetaData.h"

namespace CorvaneTools::ECSGame {

class MetaLayout;

/// One entity of the save image: its components and buffers by type full name, in insertion order.
class UnversionedEntity {
 public:
  std::vector<std::pair<SharedString, UnversionedMap>> components;
  std::vector<std::pair<SharedString, std::vector<UnversionedMap>>> buffers;

  /// The entity record: the components, then the buffers, each in the order of the description
  /// lists. Throws SaveError for a key without a description or a value that disagrees with it.
  void Write(BinaryWriter& bw, const WorldMetaData& meta) const;
  void Write(BinaryWriter& bw, const MetaLayout& layout) const;
  /// Empties both maps, then reads the record. Throws SaveError for an index outside a
  /// description list, a type held twice, or values that do not decode.
  void Read(BinaryReader& br, const WorldMetaData& meta);
  void Read(BinaryReader& br, const MetaLayout& layout);

  /// One structure value in the order of its description's fields.
  static void WriteUnversioned(const UnversionedMap& value, const SerializedStructMetaData& valueMeta, BinaryWriter& bw,
                               const WorldMetaData& meta);
  static UnversionedMap ReadUnversioned(const SerializedStructMetaData& valueMeta, BinaryReader& br,
                                        const WorldMetaData& meta);

  /// Whether some component key ends with the text, so that a short name matches a full name.
  [[nodiscard]] bool HasComponent(std::string_view componentName) const;
  [[nodiscard]] bool HasBuffer(std::string_view bufferName) const;
  [[nodiscard]] const UnversionedMap* FindComponent(std::string_view fullName) const;
  [[nodiscard]] UnversionedMap* FindComponent(std::string_view fullName);
  [[nodiscard]] const std::vector<UnversionedMap>* FindBuffer(std::string_view fullName) const;

  /// For hand-written migrations: calls `action` on the field's value when the entity has the
  /// component, the component has the field and the field holds a T; false otherwise.
  template <class T>
  bool Change(std::string_view componentFullName, std::string_view fieldName, const std::function<void(T&)>& action) {
    UnversionedMap* component = FindComponent(componentFullName);
    if (!component) return false;
    UnversionedValue* value = component->Find(fieldName);
    if (!value) return false;
    T* typed = std::get_if<T>(static_cast<UnversionedVariant*>(value));
    if (!typed) return false;
    action(*typed);
    return true;
  }

  bool operator==(const UnversionedEntity&) const = default;
};

}  // namespace CorvaneTools::ECSGame
