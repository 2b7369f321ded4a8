#pragma once
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "CorvaneTools/ECSGame/Save/detail/IBinarySerializable.h"
#include "CorvaneTools/ECSGame/Save/detail/UnversionedEntity.h"
#include "CorvaneTools/ECSGame/Save/WorldMetaData.h"

namespace CorvaneTools::ECSGame {

/// The save image: the description of every saved type and the entities in store order.
class UnversionedWorldData : public IBinarySerializable {
 public:
  WorldMetaData meta;
  std::vector<UnversionedEntity> entities;

  /// Writes the version header and the image, replacing the file only once all of it is on disk.
  /// False, with an error logged that names the path and the cause, when anything fails; the
  /// previous file is then untouched.
  bool SaveVersionIndependant(const std::filesystem::path& path) const;
  /// The same, saying what failed in `error` instead of logging it.
  bool SaveVersionIndependant(const std::filesystem::path& path, std::string& error) const;
  /// The whole file: the version header, then Write. Throws SaveError for an inconsistent image.
  [[nodiscard]] std::vector<uint8_t> ToBytes() const;
  void Write(BinaryWriter& bw) const override;
  void Read(BinaryReader& br) override;

  /// None when the file cannot be opened or its header check fails. Throws SaveError, with the
  /// fault as its nested cause, for a file that does not read as an image.
  static std::optional<UnversionedWorldData> LoadVersionIndependant(const std::filesystem::path& path);
  /// The same for the bytes of a file. Throws the fault itself.
  static std::optional<UnversionedWorldData> FromBytes(std::vector<uint8_t> bytes);

  struct StartedRead {
    std::optional<BinaryReader> reader;
    int32_t version = -1;
  };
  /// The file's bytes positioned after the version header; (none, -1) when the file cannot be
  /// opened or the check value differs. Throws EndOfStreamError for a file shorter than the header.
  static StartedRead StartRead(const std::filesystem::path& path);
  /// -1 when the file is missing or unreadable.
  static int32_t GetVersionFromSave(const std::filesystem::path& path);

  bool operator==(const UnversionedWorldData& other) const {
    return meta == other.meta && entities == other.entities;
  }

 private:
  static StartedRead StartRead(BinaryReader reader);
};

}  // namespace CorvaneTools::ECSGame
