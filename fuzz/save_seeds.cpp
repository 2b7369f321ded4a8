// Writes the seed corpus of fuzz_save into the folder given: saves of worlds made in code, one
// written with an older description, and a few broken ones.
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "CorvaneTools/ECSGame/DurableProcess.h"
#include "CorvaneTools/ECSGame/ECSUtils.h"
#include "CorvaneTools/ECSGame/GameTime.h"
#include "CorvaneTools/ECSGame/Ids.h"
#include "CorvaneTools/ECSGame/Locations/Level.h"
#include "CorvaneTools/ECSGame/Player/Money/MoneySoaking.h"
#include "CorvaneTools/ECSGame/Player/PlayerController.h"
#include "CorvaneTools/ECSGame/Save/UnversionedWorldData.h"
#include "CorvaneTools/ECSGame/Save/UnversioningConverter.h"
#include "CorvaneTools/ECSGame/Skins/SkinsData.h"
#include "game/rateus/RateUsData.h"
#include "game/save/KeelhartSavedTypes.h"
#include "platform/ecs/World.h"

using namespace CorvaneTools::ECSGame;

namespace {

// Binary mode keeps every byte as given on platforms that translate line ends, and truncation lets
// a second run replace a longer old file without leaving its tail behind.
void Write(const std::filesystem::path& file, const std::vector<uint8_t>& bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: fuzz_save_seeds FOLDER\n";
    return 2;
  }
  const std::filesystem::path folder = argv[1];
  std::filesystem::create_directories(folder);
  Keelhart::RegisterKeelhartSavedTypes();
  platform::ecs::World world("seeds");
  // VersionedToUnversioned and the ECSUtils calls below take no world, so the world must be the
  // active one before the first of them runs.
  platform::ecs::World::SetActive(&world);

  // All the world seeds come from this one world, which only grows: nothing is removed between
  // writes, so each later save also holds the entities of the earlier ones.
  Write(folder / "empty-world.dat", UnversioningConverter::VersionedToUnversioned().ToBytes());

  using namespace Player::Money;
  ECSUtils::CreateEntity(Player::IsPlayer{}, PlayerMoney{1234.5, 2.25, 0.5f});
  ECSUtils::CreateEntity(GameTimeData{-1, 0, 0});
  Write(folder / "default-world.dat", UnversioningConverter::VersionedToUnversioned().ToBytes());

  ECSUtils::CreateEntity(Ids{7});
  ECSUtils::CreateEntity(Level{Level::State::win, 12});
  const Entity skins = ECSUtils::CreateEntity(MoneySkin{}, SkinsData{2});
  for (bool locked : {false, true}) ECSUtils::AddBuffer<Skin>(skins).Add(Skin{locked});
  ECSUtils::CreateEntity(MoneySoaking{MoneySoaking::State::AddingMoney, CurrencyType::Hard, 99.5, 4, true},
                         DurableProcess::Create(3, 1.5f, true));
  // Text beyond ASCII on purpose: the a-umlaut is one UTF-16 unit and the ship is a surrogate
  // pair, so these 9 characters take 10 units.
  ECSUtils::SetString(ECSUtils::CreateEntity(Id{6}), u"Kapit\u00E4n \U0001F6A2");
  ECSUtils::CreateEntity(Keelhart::RateUsData{2, 77.25f});
  // Kept as an image, not only as bytes, because the older description and the cut file are both
  // derived from it.
  UnversionedWorldData rich = UnversioningConverter::VersionedToUnversioned();
  Write(folder / "rich-world.dat", rich.ToBytes());

  // An older description: two fields swapped, an enum value since removed, a widened field.
  UnversionedWorldData old = rich;
  for (auto& c : old.meta.components) {
    if (c.fullName == "CorvaneTools.ECSGame.Level") std::swap(c.fields[0], c.fields[1]);
    // Half of a step: the loop over the entities below stores the 7 as int32_t, so that value and
    // description agree on the type.
    if (c.fullName == "CorvaneTools.ECSGame.Ids") c.fields[0].first = "System.Int32";
  }
  old.meta.enums[0].values.push_back("paused");
  for (auto& e : old.entities)
    if (UnversionedMap* ids = e.FindComponent("CorvaneTools.ECSGame.Ids")) ids->entries[0].value = int32_t(7);
  old.meta.version = 0;
  Write(folder / "older-description.dat", old.ToBytes());

  std::vector<uint8_t> cut = rich.ToBytes();
  // Multiplied before dividing, so rounding happens once: 100 bytes are cut to 66.
  cut.resize(cut.size() * 2 / 3);
  Write(folder / "cut.dat", cut);
  Write(folder / "header-mismatch.dat", {1, 0, 0, 0, 2, 0, 0, 0});
  // The world is a local of main, so the active pointer is cleared before the world is destroyed.
  platform::ecs::World::SetActive(nullptr);
  return 0;
}
