// Saving and loading the world: the default world and 10,000 entities with three components
// each, through the file (with its flush to disk) and in memory, beside the same world written
// and parsed as JSON text with nlohmann-json.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>

#include "CorvaneTools/ECSGame/DurableProcess.h"
#include "CorvaneTools/ECSGame/ECSUtils.h"
#include "CorvaneTools/ECSGame/Ids.h"
#include "CorvaneTools/ECSGame/Player/Money/PlayerMoneyController.h"
#include "CorvaneTools/ECSGame/Save/AtomicFile.h"
#include "CorvaneTools/ECSGame/Save/Serialization.h"
#include "CorvaneTools/ECSGame/Save/UnversionedJson.h"
#include "CorvaneTools/ECSGame/Save/UnversionedWorldData.h"
#include "CorvaneTools/ECSGame/Save/UnversioningConverter.h"
#include "game/root/KeelhartRoot.h"
#include "game/save/KeelhartSavedTypes.h"
#include "platform/core/Application.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/ecs/World.h"

namespace {

using namespace CorvaneTools::ECSGame;

// Times saving and restoring an entity world by three routes: the save file, the same data as
// bytes in memory, and JSON text in memory or in a file. Each benchmark body builds a BenchWorld,
// which fills a world and makes it the active one, since the save and load calls are given no
// world. Both in-memory loads end in UnversionedToVersioned; they differ in whether the image
// comes from FromBytes or from ImageFromJson. The captures at the end run each body under a name
// with a flag that picks the world, and the JSON routes run only on the large one.
constexpr int kEntities = 10000;

/// A world made active with a data folder of its own; the default one is what the game's root
/// makes at its first start.
struct BenchWorld {
  platform::ecs::World world{"bench"};
  std::filesystem::path dir;
  // Stays null unless the default world is asked for.
  std::unique_ptr<platform::Engine> engine;

  explicit BenchWorld(bool defaultWorld) {
    // Runs for every BenchWorld, so registration has to tolerate being repeated within one
    // process.
    Keelhart::RegisterKeelhartSavedTypes();
    platform::Log::SetConsoleEnabled(false);
    // The process id keeps two runs at the same time apart. Within one process every BenchWorld
    // uses the same folder, so only one may exist at a time: the constructor and destructor both
    // delete it.
    dir = std::filesystem::temp_directory_path() / ("kh-bench-save-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    // Set before the root is created, so the root starts from the empty folder made above.
    platform::Application::SetPersistentDataPath(dir);
    platform::ecs::World::SetActive(&world);
    if (defaultWorld) {
      engine = std::make_unique<platform::Engine>(platform::EngineDef{0.02, nullptr, nullptr});
      // A named local, so the scope stays open until the object and its root component have been
      // made.
      platform::Engine::BuildScope scope(*engine);
      engine->CreateObject("Root")->AddComponent<Keelhart::KeelhartRoot>();
    } else {
      for (int i = 0; i < kEntities; ++i) {
        // Ids start at 1, and the values vary with i: i = 3 gives id 4, 0.003 and, in the
        // component added next, 4.5.
        const Entity e = ECSUtils::CreateEntity(Id{i + 1}, DurableProcess::Create(10, float(i) * 0.001f));
        ECSUtils::AddComponent(e, Player::Money::PlayerMoney{double(i) * 1.5, 0.25, 0.5f});
      }
    }
  }
  ~BenchWorld() {
    // The engine goes first, while the world is still active and the folder still exists. Left to
    // member destruction, it would go only after this body had removed both.
    engine.reset();
    platform::ecs::World::SetActive(nullptr);
    std::filesystem::remove_all(dir);
  }
};

// Declared ahead because the two functions call each other: a struct's field may itself be a
// struct.
UnversionedValue FromJson(const nlohmann::json& j, const std::string& type, const WorldMetaData& meta);

// Walks the described fields and looks each up by name, so the order of keys in the JSON does not
// matter and extra keys are ignored. A missing key makes at() throw.
UnversionedMap MapFromJson(const nlohmann::json& j, const SerializedStructMetaData& s, const WorldMetaData& meta) {
  UnversionedMap map;
  for (const auto& [type, name] : s.fields) map.Add(name, FromJson(j.at(name), type, meta));
  return map;
}

// The description decides how a value is read: first as a struct, then as an enum held as a
// string, then as a primitive. A type that is neither struct nor enum must therefore be the full
// name of a primitive.
UnversionedValue FromJson(const nlohmann::json& j, const std::string& type, const WorldMetaData& meta) {
  if (const SerializedStructMetaData* s = meta.GetAnyStructMeta(type)) return MapFromJson(j, *s, meta);
  if (meta.IsEnum(type)) return j.get<std::string>();
  switch (*PrimitiveFromFullName(type)) {
    // Each case asks for the exact C++ type, because a JSON number does not say whether it was a
    // float, a double or an integer of some width.
    case PrimitiveType::Boolean: return j.get<bool>();
    case PrimitiveType::Byte: return j.get<uint8_t>();
    case PrimitiveType::Double: return j.get<double>();
    case PrimitiveType::Single: return j.get<float>();
    case PrimitiveType::Int32: return j.get<int32_t>();
    case PrimitiveType::Int64: return j.get<int64_t>();
    default: return j.get<std::string>();
  }
}

/// The JSON form back into an image, typed by the current description.
UnversionedWorldData ImageFromJson(const nlohmann::json& entities) {
  UnversionedWorldData image;
  // Must be set before the loop, which looks up every component and buffer description in it.
  image.meta = WorldMetaData::CreateCurrent();
  image.entities.reserve(entities.size());
  for (const nlohmann::json& e : entities) {
    // The reference stays valid for this pass, as the next entity is only added once this one is
    // filled.
    UnversionedEntity& entity = image.entities.emplace_back();
    for (const auto& [name, value] : e.at("components").items())
      entity.components.emplace_back(name, MapFromJson(value, *image.meta.GetComponentMeta(name), image.meta));
    // A buffer is a list of elements, and each element becomes a map read with the same buffer
    // description.
    for (const auto& [name, list] : e.at("buffers").items()) {
      std::vector<UnversionedMap> elements;
      for (const nlohmann::json& element : list) elements.push_back(MapFromJson(element, *image.meta.GetBufferMeta(name), image.meta));
      entity.buffers.emplace_back(name, std::move(elements));
    }
  }
  return image;
}

void SaveToFile(benchmark::State& state, bool defaultWorld) {
  BenchWorld bench(defaultWorld);
  for (auto _ : state) benchmark::DoNotOptimize(Serialization::SaveWorld());
  // Read after the loop, so it is the size of the last save.
  state.counters["bytes"] = double(std::filesystem::file_size(Serialization::path()));
}

void LoadFromFile(benchmark::State& state, bool defaultWorld) {
  BenchWorld bench(defaultWorld);
  // Puts the file in place before timing, so the loop measures loading only.
  Serialization::SaveWorld();
  for (auto _ : state) benchmark::DoNotOptimize(Serialization::TryLoadWorld(nullptr));
  // Counted after the last load: if a load added to the world instead of replacing it, this would
  // grow with the iterations.
  state.counters["entities"] = double(ECSUtils::manager().EntityCount());
}

void SaveInMemory(benchmark::State& state, bool defaultWorld) {
  BenchWorld bench(defaultWorld);
  // Covers both halves of a save without the disk: taking the image from the live world and
  // encoding it.
  for (auto _ : state) benchmark::DoNotOptimize(UnversioningConverter::VersionedToUnversioned().ToBytes());
}

void LoadInMemory(benchmark::State& state, bool defaultWorld) {
  BenchWorld bench(defaultWorld);
  const std::vector<uint8_t> bytes = UnversioningConverter::VersionedToUnversioned().ToBytes();
  // Decoding and applying are both timed, each time into the world the previous iteration left.
  for (auto _ : state) benchmark::DoNotOptimize(UnversioningConverter::UnversionedToVersioned(*UnversionedWorldData::FromBytes(bytes)));
}

void SaveJson(benchmark::State& state, bool defaultWorld) {
  BenchWorld bench(defaultWorld);
  size_t size = 0;
  for (auto _ : state) {
    // dump() without an indent writes compact text, so the byte count below includes no layout
    // whitespace.
    const std::string text = UnversionedJson::LiveWorldToJson().dump();
    size = text.size();
    benchmark::DoNotOptimize(text.data());
  }
  state.counters["bytes"] = double(size);
}

void LoadJson(benchmark::State& state, bool defaultWorld) {
  BenchWorld bench(defaultWorld);
  const std::string text = UnversionedJson::LiveWorldToJson().dump();
  for (auto _ : state)
    benchmark::DoNotOptimize(UnversioningConverter::UnversionedToVersioned(ImageFromJson(nlohmann::json::parse(text))));
}

/// The JSON text through a file, replaced the same way as the save.
void SaveJsonToFile(benchmark::State& state, bool defaultWorld) {
  BenchWorld bench(defaultWorld);
  const std::filesystem::path file = bench.dir / "SaveWorld.json";
  for (auto _ : state) {
    const std::string text = UnversionedJson::LiveWorldToJson().dump();
    std::string error;
    // Passes the text's own bytes without copying them first; text lives until the end of the
    // iteration, beyond the call.
    benchmark::DoNotOptimize(AtomicFile::Replace(file, {reinterpret_cast<const uint8_t*>(text.data()), text.size()}, error));
  }
}

void LoadJsonFromFile(benchmark::State& state, bool defaultWorld) {
  BenchWorld bench(defaultWorld);
  const std::filesystem::path file = bench.dir / "SaveWorld.json";
  const std::string text = UnversionedJson::LiveWorldToJson().dump();
  std::string error;
  AtomicFile::Replace(file, {reinterpret_cast<const uint8_t*>(text.data()), text.size()}, error);
  for (auto _ : state) {
    // The read is inside the loop, so each iteration pays for the file, the parse, the image and
    // the conversion.
    const std::vector<uint8_t> bytes = *AtomicFile::ReadAll(file, error);
    benchmark::DoNotOptimize(UnversioningConverter::UnversionedToVersioned(ImageFromJson(nlohmann::json::parse(bytes))));
  }
}

// Registers the body under its name plus DefaultWorld and passes true as defaultWorld; results are
// shown in milliseconds.
BENCHMARK_CAPTURE(SaveToFile, DefaultWorld, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(LoadFromFile, DefaultWorld, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(SaveInMemory, DefaultWorld, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(LoadInMemory, DefaultWorld, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(SaveToFile, Entities10k, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(LoadFromFile, Entities10k, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(SaveInMemory, Entities10k, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(LoadInMemory, Entities10k, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(SaveJson, Entities10k, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(LoadJson, Entities10k, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(SaveJsonToFile, Entities10k, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(LoadJsonFromFile, Entities10k, false)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
