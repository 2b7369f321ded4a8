// Reads untrusted bytes as a save file and converts the image into the live world. Anything but a
// SaveError escaping, a crash, a sanitizer report or a write-back that does not read the same is
// a finding.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "CorvaneTools/ECSGame/Save/SaveError.h"
#include "CorvaneTools/ECSGame/Save/UnversionedWorldData.h"
#include "CorvaneTools/ECSGame/Save/UnversioningConverter.h"
#include "game/save/KeelhartSavedTypes.h"
#include "platform/core/Log.h"
#include "platform/ecs/World.h"

using namespace CorvaneTools::ECSGame;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static platform::ecs::World* world = [] {
    Keelhart::RegisterKeelhartSavedTypes();
    platform::Log::SetConsoleEnabled(false);
    auto* w = new platform::ecs::World("fuzz");
    platform::ecs::World::SetActive(w);
    return w;
  }();
  (void)world;

  std::optional<UnversionedWorldData> image;
  try {
    image = UnversionedWorldData::FromBytes(std::vector<uint8_t>(data, data + size));
  } catch (const SaveError&) {
    return 0;
  }
  if (!image) return 0;

  // What was read writes back to bytes that read back to the same bytes again.
  try {
    const std::vector<uint8_t> once = image->ToBytes();
    const std::vector<uint8_t> twice = UnversionedWorldData::FromBytes(once)->ToBytes();
    if (once != twice) __builtin_trap();
  } catch (const SaveError&) {
  }

  try {
    (void)UnversioningConverter::UnversionedToVersioned(*image);
  } catch (const SaveError&) {
  }
  return 0;
}
