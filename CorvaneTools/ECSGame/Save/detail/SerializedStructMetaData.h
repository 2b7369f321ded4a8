#pragma once
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "CorvaneTools/ECSGame/Save/detail/IBinarySerializable.h"

namespace CorvaneTools::ECSGame {

struct SavedStructType;
class SavedTypeCatalogue;

/// The description of one saved structure: its full name and its fields as
/// (field type full name, field name), in declaration order.
class SerializedStructMetaData : public IBinarySerializable {
 public:
  /// The fewest bytes a description takes in a file: an empty name and a zero count.
  static constexpr size_t kMinBytes = 5;

  std::string fullName;
  std::vector<std::pair<std::string, std::string>> fields;

  SerializedStructMetaData() = default;
  SerializedStructMetaData(std::string fullName, std::vector<std::pair<std::string, std::string>> fields)
      : fullName(std::move(fullName)), fields(std::move(fields)) {}

  static SerializedStructMetaData CreateFromType(const SavedStructType& type, const SavedTypeCatalogue& catalogue);

  void Write(BinaryWriter& bw) const override;
  void Read(BinaryReader& br) override;

  /// The type full name of that field; the empty text when there is none, logged when asked.
  [[nodiscard]] std::string GetFieldTypeFullName(std::string_view fieldName, bool logErrors) const;
  /// "Name (fields:System.Int32 a, System.Single b)"
  [[nodiscard]] std::string ToString() const;

  bool operator==(const SerializedStructMetaData& other) const {
    return fullName == other.fullName && fields == other.fields;
  }
};

}  // namespace CorvaneTools::ECSGame
