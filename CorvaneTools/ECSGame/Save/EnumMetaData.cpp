/*
 * Describes an enumeration by its full name and its value names alone, the numbers being left out.
 * CreateFromType fills the description from a program type, while Write and Read move it through a
 * save, name first. SameAs and GetDiffs then compare two such descriptions by value name.
 */
#include "CorvaneTools/ECSGame/Save/detail/EnumMetaData.h"

#include <algorithm>

#include "CorvaneTools/ECSGame/Save/SavedTypeList.h"
#include "CorvaneTools/ECSGame/Save/SerializationUtils.h"

namespace CorvaneTools::ECSGame {

EnumMetaData EnumMetaData::CreateFromType(const SavedEnumType& type) {
  EnumMetaData meta;
  meta.fullName = type.fullName;
  for (const SavedEnumValue& v : type.values) meta.values.push_back(v.name);
  return meta;
}

void EnumMetaData::Write(BinaryWriter& bw) const {
  bw.WriteString(fullName);
  SerializationUtils::WriteList(values, bw, [&](const std::string& value) { bw.WriteString(value); });
}

void EnumMetaData::Read(BinaryReader& br) {
  fullName = br.ReadString();
  // An item takes at least 1 byte, because even an empty text stores its length.
  SerializationUtils::ReadList(values, br, 1, [&] { return br.ReadString(); });
}

// The order of the values is ignored, and so is fullName.
bool EnumMetaData::SameAs(const EnumMetaData& other) const {
  if (values.size() != other.values.size()) return false;
  return std::all_of(other.values.begin(), other.values.end(),
                     [&](const std::string& v) { return std::find(values.begin(), values.end(), v) != values.end(); });
}

// Starts from all the new names and strikes out those the old enumeration has. With old A, B and
// new B, C, A goes to removedValues, B is erased and addedValues ends as C.
void EnumMetaData::GetDiffs(const EnumMetaData& oldEnum, const EnumMetaData& newEnum,
                            std::vector<std::string>& addedValues, std::vector<std::string>& removedValues) {
  addedValues = newEnum.values;
  removedValues.clear();
  for (const std::string& v : oldEnum.values) {
    auto it = std::find(addedValues.begin(), addedValues.end(), v);
    if (it != addedValues.end())
      addedValues.erase(it);
    else
      removedValues.push_back(v);
  }
}

std::string EnumMetaData::ToString() const { return fullName + " (values:" + PrintValues() + ")"; }

std::string EnumMetaData::PrintValues() const {
  if (values.empty()) return "NoItems";
  std::string text;
  for (size_t i = 0; i < values.size(); ++i) {
    if (i > 0) text += ", ";
    text += values[i];
  }
  return text;
}

}  // namespace CorvaneTools::ECSGame
