/*
 * Runs the game root inside an engine against a real save file and checks when the world is
 * written, read back or put aside. A test starts a game with StartGame, steps it with Frame and
 * ends it with QuitGame, then looks at the file on disk rather than at the live world. Several
 * games can run one after another in a test, and what passes between them is the save folder, the
 * active world and the hand-driven clock. Broken or incomplete saves must lead to a fresh world,
 * with the old file kept beside the new one.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>

#include "CorvaneTools/ECSGame/ECSUtils.h"
#include "CorvaneTools/ECSGame/Player/PlayerController.h"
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
  Keelhart::KeelhartRoot* StartGame() {
    // A step of 0.02 s makes 50 frames one second of game time, which the autosave test counts on.
    engine = std::make_unique<platform::Engine>(platform::EngineDef{0.02, nullptr, &utc});
    platform::Engine::BuildScope scope(*engine);
    return engine->CreateObject("Root")->AddComponent<Keelhart::KeelhartRoot>();
  }
  void QuitGame() {
    engine->Quit();
    engine.reset();
  }
  static int SavedShowTimes() {
    // Reads the file, not the running world, so a change shows up here after a save and not
    // before. The image is dereferenced directly, so a readable save must exist.
    const auto image = UnversionedWorldData::LoadVersionIndependant(Serialization::path());
    for (const UnversionedEntity& e : image->entities)
      if (const UnversionedMap* rate = e.FindComponent("Keelhart.RateUsData")) return std::get<int32_t>(*rate->Find("showTimes"));
    // Tells a save without the record apart from a record that holds 0.
    return -1;
  }
  static void SetShowTimes(int32_t n) {
    std::vector<Entity> found = ECSUtils::GetAllEntitiesWith<RateUsData>();
    if (found.empty()) found.push_back(ECSUtils::CreateEntity(RateUsData{}));
    ECSUtils::SetComponentData(found[0], RateUsData{n, 0});
  }

  // The engine gets the address of this clock, so it is declared first and therefore destroyed
  // after the engine.
  platform::ManualUtcClock utc{638'000'000'000'000'000};
  std::unique_ptr<platform::Engine> engine;
};

TEST_F(SaveWithRoot, FirstFrameAutosavePauseAndQuitSaveAndTheNextStartLoads) {
  Keelhart::KeelhartRoot* root = StartGame();
  EXPECT_TRUE(root->firstLaunch());
  EXPECT_FALSE(root->SaveExists());
  engine->Frame();
  EXPECT_TRUE(root->SaveExists());
  EXPECT_EQ(SavedShowTimes(), 0);  // a new world's fresh rate-us record

  // The first frame has already saved 0. After 58 s the file must still hold it, and 200 more
  // frames (4 s) carry the game past the one-minute mark, where the new value has to appear.
  SetShowTimes(1);
  for (int i = 0; i < 2900; ++i) engine->Frame();  // 58 s of game time
  EXPECT_EQ(SavedShowTimes(), 0);
  for (int i = 0; i < 200; ++i) engine->Frame();
  EXPECT_EQ(SavedShowTimes(), 1);

  SetShowTimes(2);
  engine->SetApplicationPaused(true);
  EXPECT_EQ(SavedShowTimes(), 2);
  engine->SetApplicationPaused(false);

  SetShowTimes(3);
  // Counted before the quit, to be compared with what the next start loads.
  const size_t entities = ECSUtils::manager().EntityCount();
  QuitGame();
  EXPECT_EQ(SavedShowTimes(), 3);

  // The second start gets an empty world, so whatever it finds there can't be left over from the
  // first game.
  platform::ecs::World next("next start");
  platform::ecs::World::SetActive(&next);
  root = StartGame();
  EXPECT_FALSE(root->firstLaunch());
  EXPECT_EQ(ECSUtils::GetSingleComponentData<RateUsData>().showTimes, 3);
  EXPECT_EQ(ECSUtils::manager().EntityCount(), entities);
  // The game's own default world comes back whole: every entity, in order, with equal values.
  const auto saved = UnversionedWorldData::LoadVersionIndependant(Serialization::path());
  ASSERT_TRUE(saved && !saved->entities.empty());
  // Converts the live world back to the saved form, so both sides compare as plain entity lists.
  EXPECT_EQ(UnversioningConverter::VersionedToUnversioned().entities, saved->entities);
  QuitGame();
  // The local world dies at the end of this test, so the fixture's own world has to be active
  // again before that.
  platform::ecs::World::SetActive(&world);
}

TEST_F(SaveWithRoot, ABrokenSaveIsKeptAsideBeforeTheFirstAutosave) {
  const std::vector<uint8_t> broken{1, 0, 0, 0, 1, 0, 0, 0, 9};
  WriteBytes(Serialization::path(), broken);
  save_tests::LogCapture log;
  Keelhart::KeelhartRoot* root = StartGame();
  EXPECT_TRUE(root->firstLaunch());
  EXPECT_TRUE(Serialization::migrationFailing);
  EXPECT_FALSE(log.Errors().empty());
  // Exactly one: the failed load must neither leave a second copy behind nor keep the fresh world
  // from getting its own.
  EXPECT_EQ(ECSUtils::GetAllEntitiesWith<GameTimeData>().size(), 1u);
  engine->Frame();  // the first autosave
  QuitGame();

  // The fresh save is the default world; the old file sits beside it, whole, and still says why.
  EXPECT_TRUE(UnversionedWorldData::LoadVersionIndependant(Serialization::path()));
  const std::vector<std::filesystem::path> kept = Serialization::BrokenSaves();
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(kept[0].parent_path(), Serialization::path().parent_path());
  EXPECT_EQ(kept[0].filename().string().rfind("SaveWorld.dat.broken-", 0), 0u);
  EXPECT_EQ(ReadBytes(kept[0]), broken);
  EXPECT_TRUE(log.Has({"kept as " + kept[0].string(), "starts fresh"}));
  // A second capture, so the error looked for below comes from reading the kept file and not from
  // the start above.
  save_tests::LogCapture check;
  EXPECT_FALSE(Serialization::TryLoadWorldFrom(kept[0], nullptr));
  EXPECT_TRUE(check.AnyErrorContains("Unable to read beyond the end of the stream"));
}

TEST_F(SaveWithRoot, OnlyTheNewestBrokenSavesAreKept) {
  std::vector<std::vector<uint8_t>> written;
  for (uint8_t n = 0; n < 5; ++n) {
    // The last byte differs in each round and tells the files apart afterwards.
    written.push_back({1, 0, 0, 0, 1, 0, 0, 0, n});
    WriteBytes(Serialization::path(), written.back());
    // Two in the same second get names of their own.
    if (n != 1) utc.AdvanceSeconds(1);
    StartGame();
    QuitGame();
  }
  const std::vector<std::filesystem::path> kept = Serialization::BrokenSaves();
  ASSERT_EQ(kept.size(), size_t(Serialization::kKeptBrokenSaves));
  // Kept files are expected oldest first and matched to the tail of the written ones. If three of
  // the five were kept, the first would be written[2].
  for (size_t i = 0; i < kept.size(); ++i) EXPECT_EQ(ReadBytes(kept[i]), written[written.size() - kept.size() + i]);
}

TEST_F(SaveWithRoot, ASaveWithoutAControllersSingletonCountsAsFailed) {
  struct Case {
    const char* missing;
    std::function<void()> remove;
  };
  const std::vector<Case> cases{
      {"CorvaneTools.ECSGame.GameTimeData",
       [] { ECSUtils::manager().DestroyEntity(ECSUtils::GetSingleEntity<GameTimeData>()); }},
      {"CorvaneTools.ECSGame.Player.IsPlayer",
       [] { ECSUtils::manager().DestroyEntity(ECSUtils::GetSingleEntity<CorvaneTools::ECSGame::Player::IsPlayer>()); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.missing);
    // The case before this one left a broken save, and the count further down expects just the one
    // made here.
    for (const auto& p : Serialization::BrokenSaves()) std::filesystem::remove(p);
    StartGame();
    c.remove();
    // Writes a file that is well formed but lacks the entity, so the next start fails on content
    // and not on reading.
    ASSERT_TRUE(Serialization::SaveWorld());
    QuitGame();

    save_tests::LogCapture log;
    Keelhart::KeelhartRoot* root = StartGame();
    EXPECT_TRUE(root->firstLaunch());
    EXPECT_TRUE(log.Has({"save is invaid", c.missing}));
    // The game runs: every controller, the views and the autosave get their turn without errors.
    const size_t errorsAtStart = log.Errors().size();
    for (int i = 0; i < 10; ++i) engine->Frame();
    EXPECT_EQ(log.Errors().size(), errorsAtStart) << ::testing::PrintToString(log.Errors());
    EXPECT_EQ(ECSUtils::GetAllEntitiesWith<GameTimeData>().size(), 1u);
    QuitGame();
    ASSERT_EQ(Serialization::BrokenSaves().size(), 1u);
    // The next start loads the fresh save.
    root = StartGame();
    EXPECT_FALSE(root->firstLaunch());
    QuitGame();
  }
}

}  // namespace
