#include <gtest/gtest.h>

#include "CorvaneTools/ECSGame/Save/SaveError.h"
#include "CorvaneTools/ECSGame/Save/Serialization.h"
#include "CorvaneTools/ECSGame/Save/UnversionedJson.h"
#include "CorvaneTools/ECSGame/Save/UnversionedWorldData.h"
#include "CorvaneTools/ECSGame/Save/UnversioningConverter.h"
#include "SaveTestSupport.h"
#include "SaveWorlds.h"

namespace {

using namespace CorvaneTools::ECSGame;
using namespace save_tests;

class SaveConversion : public SaveFixture {
 protected:
  /// Saves the live world, empties it, loads it back; the image taken before saving.
  UnversionedWorldData SaveAndReload() {
    UnversionedWorldData before = UnversioningConverter::VersionedToUnversioned();
    EXPECT_TRUE(Serialization::SaveWorld());
    Serialization::ClearWorld();
    ECSUtils::CreateEntity(Ids{99});  // a leftover the load must replace
    EXPECT_TRUE(Serialization::TryLoadWorld(nullptr));
    return before;
  }

  /// Writes an image whose description is the current one changed by `edit`.
  void WriteOldImage(const std::function<void(WorldMetaData&)>& edit, std::vector<UnversionedEntity> entities) {
    UnversionedWorldData image;
    image.meta = WorldMetaData::CreateCurrent();
    edit(image.meta);
    image.entities = std::move(entities);
    ASSERT_TRUE(image.SaveVersionIndependant(Serialization::path()));
  }

  static UnversionedEntity EntityWith(std::string type, UnversionedMap value) {
    UnversionedEntity e;
    e.components.emplace_back(std::move(type), std::move(value));
    return e;
  }
  static UnversionedValue SomeValueOf(const std::string& type) {
    if (type == "System.Double") return 1.0;
    if (type == "System.Single") return 1.0f;
    if (type == "System.Int64") return int64_t(1);
    if (type == "System.Int32") return int32_t(1);
    if (type == "System.Boolean") return true;
    return std::string("playing");
  }
  static UnversionedMap Map(std::vector<UnversionedField> fields) { return UnversionedMap{std::move(fields)}; }
  static SerializedStructMetaData& Component(WorldMetaData& meta, const std::string& name) {
    for (auto& c : meta.components)
      if (c.fullName == name) return c;
    throw std::logic_error("no " + name);
  }
};

TEST_F(SaveConversion, RichWorldComesBackInOrderWithEqualValues) {
  BuildRichWorld();
  const UnversionedWorldData before = SaveAndReload();
  ASSERT_EQ(before.entities.size(), 11u);
  EXPECT_EQ(UnversioningConverter::VersionedToUnversioned(), before);

  // Spot checks through the typed store.
  const auto& m = ECSUtils::manager();
  const std::vector<Entity> all = m.GetAllEntities();
  ASSERT_EQ(all.size(), 11u);
  EXPECT_EQ(ECSUtils::GetComponentData<Level>(all[2]).state, Level::State::win);
  EXPECT_EQ(ECSUtils::GetString(all[6]), u"Kapit\u00E4n \U0001F6A2 \u2693 \U0001F30A");
  EXPECT_EQ(ECSUtils::GetBuffer<Skin>(all[3]).Length(), 3);
  EXPECT_TRUE(ECSUtils::GetBuffer<Skin>(all[3])[2].locked);
  const DurableProcess soak = ECSUtils::GetComponentData<DurableProcess>(all[5]);
  EXPECT_FLOAT_EQ(soak.speed(), 2);
  EXPECT_TRUE(soak.paused && soak.ticksOffline);
  EXPECT_EQ(ECSUtils::GetComponentData<Player::Money::MoneySoaking>(all[5]).currency,
            Player::Money::CurrencyType::Hard);
  // Without saved components an entity still comes back, empty.
  EXPECT_TRUE(m.GetComponentTypes(all[7]).empty());
  EXPECT_TRUE(m.GetComponentTypes(all[8]).empty());
}

TEST_F(SaveConversion, DefaultAndEmptyWorldsRoundTrip) {
  EXPECT_TRUE(Serialization::SaveWorld());
  // Header, four description lists and an entity count of zero.
  const std::vector<uint8_t> bytes = ReadBytes(Serialization::path());
  EXPECT_EQ(std::vector<uint8_t>(bytes.end() - 4, bytes.end()), std::vector<uint8_t>(4, 0));
  EXPECT_TRUE(Serialization::TryLoadWorld(nullptr));
  EXPECT_EQ(ECSUtils::manager().EntityCount(), 0u);

  // The defaults the controllers make are plain components and come back the same way.
  ECSUtils::CreateEntity(Player::IsPlayer{}, Player::Money::PlayerMoney{});
  ECSUtils::CreateEntity(GameTimeData{-1, 0, 0});
  const UnversionedWorldData before = SaveAndReload();
  EXPECT_EQ(UnversioningConverter::VersionedToUnversioned(), before);
}

TEST_F(SaveConversion, EnumValuesWithoutANameTravelAsTheirNumber) {
  ECSUtils::CreateEntity(Level{static_cast<Level::State>(7), 1});
  const UnversionedWorldData before = SaveAndReload();
  EXPECT_EQ(*before.entities[0].components[0].second.Find("state"), UnversionedValue(std::string("7")));
  EXPECT_EQ(static_cast<int>(ECSUtils::GetSingleComponentData<Level>().state), 7);
}

TEST_F(SaveConversion, DiagnosticTextIndentsNestedMaps) {
  const UnversionedMap inner = Map({{"x", 1.5f}, {"ok", true}});
  const UnversionedMap outer = Map({{"state", std::string("win")}, {"inner", inner}, {"empty", UnversionedMap{}}});
  EXPECT_EQ(UnversioningConverter::ToString(outer, 0),
            "{\n  state:win,\n  inner:  {\n    x:1.5,\n    ok:True\n  },\n  empty:  { }\n}");
  EXPECT_EQ(UnversioningConverter::ToString(UnversionedValue(int64_t(-3)), 4), "-3");
}

TEST_F(SaveConversion, ReorderedFieldsAndEnumValuesStillMatchByName) {
  WriteOldImage(
      [](WorldMetaData& meta) {
        auto& fields = Component(meta, "CorvaneTools.ECSGame.ProgressSkin").fields;
        std::swap(fields[0], fields[1]);
        std::reverse(meta.components.begin(), meta.components.end());
        // An old enumeration with a value since removed and in another order.
        meta.enums[0].values = {"lose", "paused", "win", "playing", "inMenu"};
      },
      {EntityWith("CorvaneTools.ECSGame.ProgressSkin", Map({{"skinIndToUnlock", int32_t(3)}, {"percentsProgress", int32_t(40)}})),
       EntityWith("CorvaneTools.ECSGame.Level", Map({{"state", std::string("lose")}, {"levelsPlayed", int32_t(2)}}))});
  LogCapture log;
  ASSERT_TRUE(Serialization::TryLoadWorld(nullptr)) << ::testing::PrintToString(log.Errors());
  const auto all = ECSUtils::manager().GetAllEntities();
  const ProgressSkin skin = ECSUtils::GetComponentData<ProgressSkin>(all[0]);
  EXPECT_EQ(skin.percentsProgress, 40);
  EXPECT_EQ(skin.skinIndToUnlock, 3);
  EXPECT_EQ(ECSUtils::GetComponentData<Level>(all[1]).state, Level::State::lose);
}

TEST_F(SaveConversion, WideningPromotionsLoadAndOtherTypeChangesFail) {
  struct Case {
    const char* component;
    const char* field;
    UnversionedValue saved;
    bool loads;
    UnversionedValue loaded = {};  // as the live field holds it, in the field's own width
  };
  const char* money = "CorvaneTools.ECSGame.Player.Money.PlayerMoney";
  const std::vector<Case> cases{
      {"CorvaneTools.ECSGame.Ids", "maxUsedId", int32_t(-70000), true, int64_t(-70000)},  // Int32 -> Int64
      {"CorvaneTools.ECSGame.Ids", "maxUsedId", uint8_t(200), true, int64_t(200)},        // Byte -> Int64
      {"CorvaneTools.ECSGame.Level", "levelsPlayed", uint8_t(250), true, int32_t(250)},   // Byte -> Int32
      {"Keelhart.RateUsData", "lastShownTime", int64_t(1) << 40, true, float(int64_t(1) << 40)},  // Int64 -> Single
      {"Keelhart.RateUsData", "lastShownTime", int32_t(-12), true, -12.0f},               // Int32 -> Single
      {money, "amount", int32_t(123456), true, 123456.0},                                 // Int32 -> Double
      {money, "amount", int64_t(1) << 53, true, double(int64_t(1) << 53)},                // Int64 -> Double
      {money, "income", 0.1f, true, double(0.1f)},                                        // Single -> Double
      {money, "remainingToUpdate", 2.5, false},                                           // Double -> Single
      {"CorvaneTools.ECSGame.Level", "levelsPlayed", int64_t(5), false},                  // Int64 -> Int32
      {"CorvaneTools.ECSGame.Level", "levelsPlayed", true, false},                        // Boolean -> Int32
      {"CorvaneTools.ECSGame.Level", "levelsPlayed", std::string("win"), false},          // enum -> Int32
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.component) + "." + c.field + " saved as " + c.saved.ToString());
    UnversionedMap value;
    WriteOldImage(
        [&](WorldMetaData& meta) {
          for (auto& [type, name] : Component(meta, c.component).fields) {
            if (name == c.field)
              type = c.saved.AsText() ? "CorvaneTools.ECSGame.Level+State"
                                      : std::string(PrimitiveFullName(*c.saved.primitiveType()));
            value.Add(name, name == c.field ? c.saved : SomeValueOf(type));
          }
        },
        {});
    UnversionedWorldData image = *UnversionedWorldData::LoadVersionIndependant(Serialization::path());
    image.entities = {EntityWith(c.component, value)};
    ASSERT_TRUE(image.SaveVersionIndependant(Serialization::path()));

    LogCapture log;
    EXPECT_EQ(Serialization::TryLoadWorld(nullptr), c.loads) << ::testing::PrintToString(log.Errors());
    if (c.loads) {
      const UnversionedWorldData live = UnversioningConverter::VersionedToUnversioned();
      ASSERT_EQ(live.entities.size(), 1u);
      const UnversionedValue* value = live.entities[0].components[0].second.Find(c.field);
      ASSERT_NE(value, nullptr);
      EXPECT_EQ(*value, c.loaded) << value->ToString();
      continue;
    }
    EXPECT_TRUE(log.AnyErrorContains("value " + c.saved.ToString() + " of field " + c.field + " of component " +
                                     c.component + " cant be converted to versioned"));
    EXPECT_TRUE(log.AnyErrorContains("save is invaid, UnversionedToVersioned failed"));
  }
  // The widened values themselves.
  Serialization::ClearWorld();
  WriteOldImage([](WorldMetaData& meta) { Component(meta, "CorvaneTools.ECSGame.Ids").fields[0].first = "System.Int32"; },
                {EntityWith("CorvaneTools.ECSGame.Ids", Map({{"maxUsedId", int32_t(-70000)}}))});
  ASSERT_TRUE(Serialization::TryLoadWorld(nullptr));
  EXPECT_EQ(ECSUtils::GetSingleComponentData<Ids>().maxUsedId, -70000);
}

TEST_F(SaveConversion, ReportedMismatchesAreAllLoggedAndFailTheLoad) {
  struct Case {
    std::function<void(WorldMetaData&)> edit;
    UnversionedEntity entity;
    std::vector<std::string> errors;
  };
  const std::vector<Case> cases{
      {[](WorldMetaData& meta) { Component(meta, "CorvaneTools.ECSGame.Ids").fields.push_back({"System.Int32", "old"}); },
       EntityWith("CorvaneTools.ECSGame.Ids", Map({{"maxUsedId", int64_t(1)}, {"old", int32_t(2)}})),
       {"componentType CorvaneTools.ECSGame.Ids fileds count changed (1 in curr version, 2 in save)"}},
      {[](WorldMetaData& meta) { meta.components.push_back({"CorvaneTools.ECSGame.Gone", {{"System.Int32", "a"}}}); },
       EntityWith("CorvaneTools.ECSGame.Gone", Map({{"a", int32_t(1)}})),
       {"componentType CorvaneTools.ECSGame.Gone does not exist in current version"}},
      {[](WorldMetaData& meta) { Component(meta, "CorvaneTools.ECSGame.Id").fields[0].second = "oldId"; },
       EntityWith("CorvaneTools.ECSGame.Id", Map({{"oldId", int64_t(1)}})),
       {"field id does not exist in component CorvaneTools.ECSGame.Id"}},
      {[](WorldMetaData& meta) { meta.buffers.push_back({"CorvaneTools.ECSGame.OldChar", {{"System.Int32", "c"}}}); },
       [] {
         UnversionedEntity e;
         e.buffers.emplace_back("CorvaneTools.ECSGame.OldChar", std::vector<UnversionedMap>{Map({{"c", int32_t(1)}})});
         return e;
       }(),
       {"buffer CorvaneTools.ECSGame.OldChar does not exist in current version"}},
  };
  for (const Case& c : cases) {
    WriteOldImage(c.edit, {c.entity, EntityWith("CorvaneTools.ECSGame.SkinsData", Map({{"activeSkinInd", int32_t(4)}}))});
    LogCapture log;
    EXPECT_FALSE(Serialization::TryLoadWorld(nullptr));
    EXPECT_TRUE(Serialization::migrationFailing);
    std::vector<std::string> expected = c.errors;
    expected.push_back("save is invaid, UnversionedToVersioned failed");
    EXPECT_EQ(log.Errors(), expected);
  }
}

TEST_F(SaveConversion, RaisedMismatchesStopTheLoadWithTheirStack) {
  struct Case {
    std::function<void(WorldMetaData&)> edit;
    UnversionedEntity entity;
    std::string error;
  };
  const std::vector<Case> cases{
      {[](WorldMetaData&) {},
       EntityWith("CorvaneTools.ECSGame.Level", Map({{"state", std::string("paused")}, {"levelsPlayed", int32_t(1)}})),
       "value paused does not exist in enum CorvaneTools.ECSGame.Level+State"},
      {[](WorldMetaData&) {},
       EntityWith("CorvaneTools.ECSGame.Level", Map({{"state", std::string("2")}, {"levelsPlayed", int32_t(1)}})),
       ""},
  };
  for (const Case& c : cases) {
    WriteOldImage(c.edit, {c.entity});
    LogCapture log;
    const bool loaded = Serialization::TryLoadWorld(nullptr);
    if (c.error.empty()) {
      // A decimal number is accepted for an enumeration value.
      EXPECT_TRUE(loaded) << ::testing::PrintToString(log.Errors());
      EXPECT_EQ(ECSUtils::GetSingleComponentData<Level>().state, Level::State::win);
      continue;
    }
    EXPECT_FALSE(loaded);
    EXPECT_TRUE(Serialization::migrationFailing);
    // The line starts with the real error and its stack; where it happened follows.
    ASSERT_EQ(log.Errors().size(), 1u) << ::testing::PrintToString(log.Errors());
    EXPECT_EQ(log.Errors()[0].rfind(c.error + " at ", 0), 0u) << log.Errors()[0];
    EXPECT_NE(log.Errors()[0].find("UnversionedToVersioned"), std::string::npos) << log.Errors()[0];
    EXPECT_NE(log.Errors()[0].find("while loading the save file " + Serialization::path().string()), std::string::npos);
  }
}

TEST_F(SaveConversion, LiveWorldJsonHasEntitiesByFullName) {
  BuildRichWorld();
  const nlohmann::json world = UnversionedJson::LiveWorldToJson();
  ASSERT_EQ(world.size(), 11u);
  EXPECT_EQ(world[0]["components"]["CorvaneTools.ECSGame.Player.Money.PlayerMoney"]["remainingToUpdate"], 0.5);
  EXPECT_EQ(world[2]["components"]["CorvaneTools.ECSGame.Level"]["state"], "win");
  EXPECT_EQ(world[3]["buffers"]["CorvaneTools.ECSGame.Skin"].size(), 3u);
  EXPECT_EQ(world[10]["components"]["Keelhart.RateUsData"]["lastShownTime"], 77.25);
  EXPECT_TRUE(world[7]["components"].empty());
}

}  // namespace
