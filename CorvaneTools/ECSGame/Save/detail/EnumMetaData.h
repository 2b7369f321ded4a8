#pragma once
#include <string>
#include <vector>

#include "CorvaneTools/ECSGame/Save/detail/IBinarySerializable.h"

namespace CorvaneTools::ECSGame {

struct SavedEnumType;

/// The description of one saved enumeration: its full name and its value names in value order.
class EnumMetaData : public IBinarySerializable {
 public:
  static constexpr size_t kMinBytes = 5;

  std::string fullName;
  std::vector<std::string> values;

  EnumMetaData() = default;
  EnumMetaData(std::string fullName, std::vector<std::string> values)
      : fullName(std::move(fullName)), values(std::move(values)) {}

  static EnumMetaData CreateFromType(const SavedEnumType& type);

  void Write(BinaryWriter& bw) const override;
  void Read(BinaryReader& br) override;

  /// Same number of values and every name of `other` among these; order and full names are ignored.
  [[nodiscard]] bool SameAs(const EnumMetaData& other) const;
  static void GetDiffs(const EnumMetaData& oldEnum, const EnumMetaData& newEnum, std::vector<std::string>& addedValues,
                       std::vector<std::string>& removedValues);
  /// "Name (values:a, b)"
  [[nodiscard]] std::string ToString() const;
  /// The names joined with ", ", or "NoItems".
  [[nodiscard]] std::string PrintValues() const;

  bool operator==(const EnumMetaData& other) const { return fullName == other.fullName && values == other.values; }
};

}  // namespace CorvaneTools::ECSGame
