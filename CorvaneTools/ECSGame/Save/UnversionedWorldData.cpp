/*
 * Moves the whole save image between memory and a file: a version header, the type descriptions,
 * then the entities. Saving builds all bytes in memory before the file is replaced. Loading checks
 * the header first, then reads the descriptions, because the entities can only be decoded with the
 * layout made from them.
 */
#include "CorvaneTools/ECSGame/Save/UnversionedWorldData.h"

#include <cerrno>
#include <exception>

#include "CorvaneTools/ECSGame/Save/AtomicFile.h"
#include "CorvaneTools/ECSGame/Save/detail/MetaLayout.h"
#include "CorvaneTools/ECSGame/Save/SaveError.h"
#include "platform/core/Log.h"

namespace CorvaneTools::ECSGame {

bool UnversionedWorldData::SaveVersionIndependant(const std::filesystem::path& path) const {
  std::string error;
  if (SaveVersionIndependant(path, error)) return true;
  platform::Log::Error("Cannot save the world to " + path.string() + ": " + error);
  return false;
}

// An inconsistent image fails in ToBytes, before the file is touched.
bool UnversionedWorldData::SaveVersionIndependant(const std::filesystem::path& path, std::string& error) const {
  std::vector<uint8_t> bytes;
  try {
    bytes = ToBytes();
  } catch (const std::exception& e) {
    error = e.what();
    return false;
  }
  return AtomicFile::Replace(path, bytes, error);
}

std::vector<uint8_t> UnversionedWorldData::ToBytes() const {
  BinaryWriter bw;
  // Saves of this program take some 60 bytes an entity; growing the buffer is the larger cost.
  bw.Reserve(4096 + entities.size() * 96);
  // The header goes first and outside Write, since StartRead consumes it before Read begins.
  meta.WriteVersion(bw);
  Write(bw);
  return bw.TakeBytes();
}

void UnversionedWorldData::Write(BinaryWriter& bw) const {
  meta.Write(bw);
  // One layout serves all entities, which avoids resolving the names again for each.
  const MetaLayout layout(meta);
  if (entities.size() > size_t(INT32_MAX)) throw SaveError("the image has too many entities");
  bw.WriteInt32(int32_t(entities.size()));
  for (const UnversionedEntity& e : entities) e.Write(bw, layout);
}

void UnversionedWorldData::Read(BinaryReader& br) {
  meta.Read(br);
  // Made only after the descriptions are read, as it refers into them.
  const MetaLayout layout(meta);
  entities.clear();
  // An entity with nothing in it still takes 8 bytes, its two counts. In memory it can take more,
  // so the list is charged to the reader's budget before it is reserved.
  const int32_t count = br.ReadCount(8, "entities");
  br.Charge(size_t(count), sizeof(UnversionedEntity), "the entity list");
  entities.reserve(size_t(count));
  for (int32_t i = 0; i < count; ++i) entities.emplace_back().Read(br, layout);
}

UnversionedWorldData::StartedRead UnversionedWorldData::StartRead(BinaryReader reader) {
  StartedRead started;
  started.version = WorldMetaData::ReadVersion(reader);
  // A stored version of -1 is treated like a failed check.
  if (started.version == -1) return {};
  started.reader.emplace(std::move(reader));
  return started;
}

// The cause of a failed read is dropped here; callers see only the missing reader.
UnversionedWorldData::StartedRead UnversionedWorldData::StartRead(const std::filesystem::path& path) {
  std::string error;
  std::optional<std::vector<uint8_t>> bytes = AtomicFile::ReadAll(path, error);
  if (!bytes) return {};
  return StartRead(BinaryReader(std::move(*bytes)));
}

std::optional<UnversionedWorldData> UnversionedWorldData::FromBytes(std::vector<uint8_t> bytes) {
  StartedRead started = StartRead(BinaryReader(std::move(bytes)));
  if (!started.reader) return std::nullopt;
  UnversionedWorldData image;
  // The version comes from the header, because Read does not set it.
  image.meta.version = started.version;
  image.Read(*started.reader);
  return image;
}

std::optional<UnversionedWorldData> UnversionedWorldData::LoadVersionIndependant(const std::filesystem::path& path) {
  std::string error;
  int cause = 0;
  std::optional<std::vector<uint8_t>> bytes = AtomicFile::ReadAll(path, error, AtomicFile::kMaxReadBytes, &cause);
  if (!bytes) {
    // A missing file is no fault, but one that is there and cannot be read is.
    if (cause != ENOENT) platform::Log::Error(error);
    return std::nullopt;
  }
  try {
    return FromBytes(std::move(*bytes));
  } catch (const std::exception&) {
    // Adds the path and keeps the original fault nested inside; this works only within the
    // handler.
    std::throw_with_nested(SaveError("save file " + path.string() + " cannot be read"));
  }
}

// Decodes just the header, so a file with a damaged body still reports its version.
int32_t UnversionedWorldData::GetVersionFromSave(const std::filesystem::path& path) {
  try {
    return StartRead(path).version;
  } catch (const SaveError&) {
    return -1;
  }
}

}  // namespace CorvaneTools::ECSGame
