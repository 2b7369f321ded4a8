/*
 * Describes one saved structure as its full name and an ordered list of pairs, type name first and
 * field name second. CreateFromType builds it from the catalogue; Write and Read move it through
 * the stream in the same string order, so a change to one needs the same change in the other.
 */
#include "CorvaneTools/ECSGame/Save/detail/SerializedStructMetaData.h"

#include "CorvaneTools/ECSGame/Save/SavedTypeCatalogue.h"
#include "CorvaneTools/ECSGame/Save/SerializationUtils.h"
#include "platform/core/Log.h"

namespace CorvaneTools::ECSGame {

SerializedStructMetaData SerializedStructMetaData::CreateFromType(const SavedStructType& type,
                                                                  const SavedTypeCatalogue& catalogue) {
  SerializedStructMetaData meta;
  meta.fullName = type.fullName;
  meta.fields.reserve(type.fields.size());
  for (const SavedField& f : type.fields) meta.fields.emplace_back(catalogue.FullNameOf(f.type), f.name);
  return meta;
}

void SerializedStructMetaData::Write(BinaryWriter& bw) const {
  bw.WriteString(fullName);
  SerializationUtils::WriteList(fields, bw, [&](const std::pair<std::string, std::string>& field) {
    bw.WriteString(field.first);
    bw.WriteString(field.second);
  });
}

void SerializedStructMetaData::Read(BinaryReader& br) {
  fullName = br.ReadString();
  // Counting at least 2 bytes a pair bounds the count before the list reserves memory: with 10
  // bytes left, 6 pairs are refused.
  SerializationUtils::ReadList(fields, br, 2, [&] {
    // The type is read into a local first because C++ leaves the order of call arguments open; two
    // reads in one argument list could swap type and name.
    std::string type = br.ReadString();
    return std::pair<std::string, std::string>(std::move(type), br.ReadString());
  });
}

// The first field of that name wins; an unknown one gives an empty text.
std::string SerializedStructMetaData::GetFieldTypeFullName(std::string_view fieldName, bool logErrors) const {
  for (const auto& [type, name] : fields)
    if (name == fieldName) return type;
  if (logErrors)
    platform::Log::Error("cant find field " + std::string(fieldName) + " type, it does not exist in " + fullName);
  return "";
}

std::string SerializedStructMetaData::ToString() const {
  std::string text = fullName + " (fields:";
  if (fields.empty()) text += "NoItems";
  for (size_t i = 0; i < fields.size(); ++i) {
    if (i > 0) text += ", ";
    text += fields[i].first + " " + fields[i].second;
  }
  return text + ")";
}

}  // namespace CorvaneTools::ECSGame
