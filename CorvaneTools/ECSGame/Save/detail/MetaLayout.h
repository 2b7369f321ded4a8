#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "CorvaneTools/ECSGame/Save/BinaryStream.h"
#include "CorvaneTools/ECSGame/Save/detail/UnversionedValue.h"
#include "CorvaneTools/ECSGame/Save/WorldMetaData.h"

namespace CorvaneTools::ECSGame {

/// The structure descriptions of one image, resolved once so that reading and writing values does
/// not look names up field by field. It refers into the WorldMetaData it was made from, which must
/// outlive it and stay unchanged. Descriptions are numbered components first, then buffer
/// elements, then serialized structures.
class MetaLayout {
 public:
  /// Deeper nesting of structure values is refused as corrupt.
  static constexpr int kMaxNesting = 32;

  enum class FieldKind : uint8_t { Struct, Enum, Primitive, Unknown };
  struct Field {
    SharedString name;
    const std::string* typeName = nullptr;
    FieldKind kind = FieldKind::Unknown;
    PrimitiveType primitive = PrimitiveType::Boolean;
    int32_t structIndex = -1;
  };
  struct Struct {
    const SerializedStructMetaData* meta = nullptr;
    SharedString fullName;
    std::vector<Field> fields;
    /// A lower bound of the bytes one value takes, to bound counts by the bytes left.
    size_t minBytes = 0;
    /// The first description of the same name in the same list: the key an entity holds it under.
    int32_t canonical = -1;
    bool duplicateFieldNames = false;
  };

  explicit MetaLayout(const WorldMetaData& meta);

  [[nodiscard]] int32_t componentCount() const { return componentCount_; }
  [[nodiscard]] int32_t bufferCount() const { return bufferCount_; }
  [[nodiscard]] const Struct& component(int32_t i) const { return structs_[size_t(i)]; }
  [[nodiscard]] const Struct& buffer(int32_t i) const { return structs_[size_t(componentCount_ + i)]; }
  [[nodiscard]] int32_t bufferIndex(int32_t i) const { return componentCount_ + i; }
  [[nodiscard]] const Struct& at(int32_t index) const { return structs_[size_t(index)]; }
  /// The first component or buffer element description of that name, or -1.
  [[nodiscard]] int32_t FindComponent(std::string_view fullName) const;
  [[nodiscard]] int32_t FindBuffer(std::string_view fullName) const;

  /// Starts a new entity for MarkSeen.
  void BeginEntity() const;
  /// False when the description index was already marked since BeginEntity.
  [[nodiscard]] bool MarkSeen(int32_t index) const;

  /// Throws SaveError when the map lacks a described field or holds a value of another type.
  void WriteValue(const UnversionedMap& value, int32_t structIndex, BinaryWriter& bw) const;
  /// Throws SaveError (EndOfStreamError when cut off) for anything that is not such a value, or
  /// when the reader's budget cannot pay for the value's fields.
  [[nodiscard]] UnversionedMap ReadValue(int32_t structIndex, BinaryReader& br) const;

 private:
  size_t MinBytes(int32_t index, int depth, std::vector<uint8_t>& state);
  UnversionedMap ReadValue(int32_t structIndex, BinaryReader& br, int depth) const;

  std::vector<Struct> structs_;
  std::unordered_map<std::string_view, int32_t> componentsByName_;
  std::unordered_map<std::string_view, int32_t> buffersByName_;
  int32_t componentCount_ = 0;
  int32_t bufferCount_ = 0;
  // Descriptions being read, to tell a description that contains itself.
  mutable std::vector<uint8_t> active_;
  mutable std::vector<uint32_t> seen_;
  mutable uint32_t epoch_ = 0;
};

}  // namespace CorvaneTools::ECSGame
