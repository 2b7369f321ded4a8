#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "CorvaneTools/ECSGame/Save/detail/EnumMetaData.h"
#include "CorvaneTools/ECSGame/Save/detail/IBinarySerializable.h"
#include "CorvaneTools/ECSGame/Save/detail/SerializedStructMetaData.h"

namespace CorvaneTools::ECSGame {

class SavedTypeCatalogue;

/// The description of every saved type that a save file carries with its data.
class WorldMetaData : public IBinarySerializable {
 public:
  /// The data version of the program that made it; -1 after a failed header check.
  int32_t version = 0;
  std::vector<SerializedStructMetaData> components;
  std::vector<SerializedStructMetaData> serializedStructs;
  std::vector<SerializedStructMetaData> buffers;
  std::vector<EnumMetaData> enums;

  /// The description of the running program, version DataVersion.versionInd.
  static WorldMetaData CreateCurrent();
  /// The description of a catalogue, with the given version.
  static WorldMetaData CreateFrom(const SavedTypeCatalogue& catalogue, int32_t version);

  /// The version twice; the second copy is the check value.
  void WriteVersion(BinaryWriter& bw) const;
  /// The version when both copies agree, else -1.
  static int32_t ReadVersion(BinaryReader& br);
  /// The four lists; the version is not part of it.
  void Write(BinaryWriter& bw) const override;
  void Read(BinaryReader& br) override;

  [[nodiscard]] const SerializedStructMetaData* GetComponentMeta(std::string_view fullName) const;
  [[nodiscard]] const SerializedStructMetaData* GetBufferMeta(std::string_view fullName) const;
  [[nodiscard]] const SerializedStructMetaData* GetSerializedStructMeta(std::string_view fullName) const;
  [[nodiscard]] const EnumMetaData* GetEnumMeta(std::string_view fullName) const;
  /// A component, else a buffer element, else a serialized structure of that name.
  [[nodiscard]] const SerializedStructMetaData* GetAnyStructMeta(std::string_view fullName) const;
  [[nodiscard]] bool IsComponent(std::string_view name) const { return GetComponentMeta(name) != nullptr; }
  [[nodiscard]] bool IsBuffer(std::string_view name) const { return GetBufferMeta(name) != nullptr; }
  [[nodiscard]] bool IsSerializedStruct(std::string_view name) const { return GetSerializedStructMeta(name) != nullptr; }
  [[nodiscard]] bool IsEnum(std::string_view name) const { return GetEnumMeta(name) != nullptr; }

  /// The version header and the lists as standard Base64.
  [[nodiscard]] std::string EncodeToString() const;
  /// None for an empty text; version -1 when the header check fails. Throws SaveError for text
  /// that is not Base64 or bytes that are not a description.
  static std::optional<WorldMetaData> DecodeFromString(std::string_view text);

  bool operator==(const WorldMetaData& other) const {
    return version == other.version && components == other.components &&
           serializedStructs == other.serializedStructs && buffers == other.buffers && enums == other.enums;
  }
};

}  // namespace CorvaneTools::ECSGame
