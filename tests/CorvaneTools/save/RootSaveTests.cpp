#include <gtest/gtest.h>

#include <memory>

#include "CorvaneTools/ECSGame/ECSUtils.h"
#include "CorvaneTools/ECSGame/Save/Serialization.h"
#include "CorvaneTools/ECSGame/Save/UnversionedWorldData.h"
#include "CorvaneTools/ECSGame/Save/UnversioningConverter.h"
#include "SaveTestSupport.h"
#include "game/rateus/RateUsData.h"
#include "game/root/KeelhartRoot.h"
#include "platform/core/Clock.h"
#include "platform/core/Engine.h"

namespace {

using namespace CorvaneTools::ECSGame;
using Keelhart::RateUsData;

class SaveWithRoot : public save_tests::SaveFixture {
 protected:
  // Call QuitGame before starting again: assigning a new engine destroys the previous one without
  // going through Quit.
  Keelhart::KeelhartRoot* StartGame() {
    engine = std::make_unique<platform::Engine>(platform::EngineDef{0.02, nullptr, &utc});
    platform::Engine::BuildScope scope(*engine);
    return engine->CreateObject("Root")->AddComponent<Keelhart::KeelhartRoot>();
  }
  void QuitGame() {
    // Quit needs a living engine and triggers the final save, so it has to come before the reset.
    engine->Quit();
    engine.reset();
  }
  // Reads the file, not the live world, so it shows what was really saved. A save must already
  // exist; -1 means that no entity in it has the record.
  static int SavedShowTimes() {
    const auto image = UnversionedWorldData::LoadVersionIndependant(Serialization::path());
    for (const UnversionedEntity& e : image->entities)
      if (const UnversionedMap* rate = e.FindComponent("Keelhart.RateUsData")) return std::get<int32_t>(*rate->Find("showTimes"));
    return -1;
  }
  static void SetShowTimes(int32_t n) {
    std::vector<Entity> found = ECSUtils::GetAllEntitiesWith<RateUsData>();
    // An existing record is reused so that the world keeps a single one, which
    // GetSingleComponentData relies on later.
    if (found.empty()) found.push_back(ECSUtils::CreateEntity(RateUsData{}));
    ECSUtils::SetComponentData(found[0], RateUsData{n, 0});
  }

  // Declared before engine because the engine holds a pointer to it: members are destroyed in
  // reverse order, so the clock goes last.
  platform::ManualUtcClock utc{638'000'000'000'000'000};
  std::unique_ptr<platform::Engine> engine;
};

TEST_F(SaveWithRoot, FirstFrameAutosavePauseAndQuitSaveAndTheNextStartLoads) {
  Keelhart::KeelhartRoot* root = StartGame();
  EXPECT_TRUE(root->firstLaunch());
  EXPECT_FALSE(root->SaveExists());
  engine->Frame();
  EXPECT_TRUE(root->SaveExists());
  EXPECT_EQ(SavedShowTimes(), -1);

  SetShowTimes(1);
  for (int i = 0; i < 2900; ++i) engine->Frame();  // 58 s of game time
  EXPECT_EQ(SavedShowTimes(), -1);
  for (int i = 0; i < 200; ++i) engine->Frame();
  EXPECT_EQ(SavedShowTimes(), 1);

  SetShowTimes(2);
  engine->SetApplicationPaused(true);
  EXPECT_EQ(SavedShowTimes(), 2);
  engine->SetApplicationPaused(false);

  SetShowTimes(3);
  const size_t entities = ECSUtils::manager().EntityCount();
  QuitGame();
  EXPECT_EQ(SavedShowTimes(), 3);

  platform::ecs::World next("next start");
  platform::ecs::World::SetActive(&next);
  root = StartGame();
  EXPECT_FALSE(root->firstLaunch());
  EXPECT_EQ(ECSUtils::GetSingleComponentData<RateUsData>().showTimes, 3);
  EXPECT_EQ(ECSUtils::manager().EntityCount(), entities);
  // The game's own default world comes back whole: every entity, in order, with equal values.
  const auto saved = UnversionedWorldData::LoadVersionIndependant(Serialization::path());
  ASSERT_TRUE(saved && !saved->entities.empty());
  EXPECT_EQ(UnversioningConverter::VersionedToUnversioned().entities, saved->entities);
  QuitGame();
  platform::ecs::World::SetActive(&world);
}

TEST_F(SaveWithRoot, ABrokenSaveStartsWithDefaults) {
  WriteBytes(Serialization::path(), {1, 0, 0, 0, 1, 0, 0, 0, 9});
  save_tests::LogCapture log;
  Keelhart::KeelhartRoot* root = StartGame();
  EXPECT_TRUE(root->firstLaunch());
  EXPECT_TRUE(Serialization::migrationFailing);
  EXPECT_FALSE(log.Errors().empty());
  EXPECT_EQ(ECSUtils::GetAllEntitiesWith<GameTimeData>().size(), 1u);
  QuitGame();
}

}  // namespace
