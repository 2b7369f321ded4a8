/*
 * Checks the entity helpers against a real store: looking up single entities, component access,
 * queries, UTF-16 texts, ids and the default player entity. Each test builds its own entities
 * through ECSUtils or a controller and reads them back the same way. Several checks depend on the
 * steps before them, so the order inside a test matters.
 */
#include <gmock/gmock.h>

#include "CorvaneTools/ECSGame/DurableProcess.h"
#include "CorvaneTools/ECSGame/ECSUtils.h"
#include "CorvaneTools/ECSGame/GameTime.h"
#include "CorvaneTools/ECSGame/Ids.h"
#include "CorvaneTools/ECSGame/Player/PlayerController.h"
#include "RootFixture.h"

namespace testing_root {
namespace {

class EcsUtilsTest : public RootFixture {};

// The flag excuses a missing entity but not a second one: with two, both flag values must throw.
// The full message is compared, including the count.
TEST_F(EcsUtilsTest, GetSingleEntityCountsAndMessages) {
  EXPECT_TRUE(ECSUtils::GetSingleEntity<GameTimeData>(true).IsNull());
  try {
    (void)ECSUtils::GetSingleEntity<GameTimeData>(false);
    // FAIL() returns from the test, so a call that does not throw ends it here.
    FAIL() << "no error for none";
  } catch (const std::exception& e) {
    EXPECT_STREQ(e.what(), "GetSingleEntity<GameTimeData>() failed, its 0 entities actually");
  }
  Entity first = ECSUtils::CreateEntity(GameTimeData{5, 1, 2});
  EXPECT_EQ(ECSUtils::GetSingleEntity<GameTimeData>(false), first);
  EXPECT_EQ(ECSUtils::GetSingleComponentData<GameTimeData>().lastOnlineTimestamp, 5);
  ECSUtils::CreateEntity(GameTimeData{});
  for (bool canBeNull : {false, true}) {
    try {
      (void)ECSUtils::GetSingleEntity<GameTimeData>(canBeNull);
      FAIL() << "no error for two";
    } catch (const std::exception& e) {
      EXPECT_STREQ(e.what(), "GetSingleEntity<GameTimeData>() failed, its 2 entities actually");
    }
  }
}

TEST_F(EcsUtilsTest, ComponentOperations) {
  Entity e = ECSUtils::CreateEntity(Id{7}, Ids{3});
  EXPECT_TRUE(ECSUtils::HasComponent<Id>(e));
  ECSUtils::ModifyComponent<Ids>(e, [](Ids& ids) { ids.maxUsedId *= 2; });
  EXPECT_EQ(ECSUtils::GetComponentData<Ids>(e).maxUsedId, 6);

  // Starts with non-zero fields, so the zeros below prove that the failed call wrote to its
  // output.
  GameTimeData missing{1, 2, 3};
  EXPECT_FALSE(ECSUtils::TryGetComponent(e, missing));
  EXPECT_EQ(missing.lastOnlineTimestamp, 0);  // the all-zero value
  EXPECT_EQ(missing.totalOnlineTime, 0.0f);

  // Once the component is gone, the Try form reports false, while RemoveComponent() throws.
  EXPECT_TRUE(ECSUtils::TryRemoveComponent<Ids>(e));
  EXPECT_FALSE(ECSUtils::TryRemoveComponent<Ids>(e));
  EXPECT_THROW(ECSUtils::RemoveComponent<Ids>(e), std::exception);

  ECSUtils::AddComponent(e, DurableProcess::Create(10, 3));
  ECSUtils::SetString(e, std::u16string(u"ab"));
  // The copy is a new entity with equal components and text; cloning null gives null.
  Entity copy = ECSUtils::Clone(e);
  EXPECT_NE(copy, e);
  EXPECT_EQ(ECSUtils::GetComponentData<Id>(copy).id, 7);
  EXPECT_EQ(ECSUtils::GetComponentData<DurableProcess>(copy).elapsed, 3.0f);
  EXPECT_EQ(ECSUtils::GetString(copy), u"ab");
  EXPECT_TRUE(ECSUtils::Clone(Entity::Null()).IsNull());

  EXPECT_TRUE(ECSUtils::IsInProcess(e));
  // Elapsed 3 of 10 is still in process, while reaching 10 exactly is not. An entity without the
  // component is not in process either.
  ECSUtils::ModifyComponent<DurableProcess>(e, [](DurableProcess& p) { p.elapsed = 10; });
  EXPECT_FALSE(ECSUtils::IsInProcess(e));
  EXPECT_FALSE(ECSUtils::IsInProcess(ECSUtils::CreateEntity()));
}

TEST_F(EcsUtilsTest, QueriesFollowStoreOrder) {
  Entity a = ECSUtils::CreateEntity(Id{1});
  Entity b = ECSUtils::CreateEntity(Id{2});
  Entity c = ECSUtils::CreateEntity(Id{3});
  ECSUtils::RemoveEntity(b);
  Entity d = ECSUtils::CreateEntity(Id{4});  // may reuse b's index
  // The stray entity shows that the query replaces the vector's contents and does not append to
  // them.
  std::vector<Entity> items{Entity{99, 1}};
  ECSUtils::GetAllEntitiesWith<Id>(items);
  std::vector<Entity> expected{a, c, d};
  // If d took over b's index it comes before c, so the expected list is sorted by index and not by
  // creation.
  std::sort(expected.begin(), expected.end(), [](Entity x, Entity y) { return x.index < y.index; });
  EXPECT_EQ(items, expected);
  // The action may change the store: it walks a snapshot.
  int visited = 0;
  ECSUtils::ForEachEntityWith<Id>([&](Entity e) {
    ++visited;
    ECSUtils::RemoveEntity(e);
  });
  EXPECT_EQ(visited, 3);
  EXPECT_TRUE(ECSUtils::GetAllEntitiesWith<Id>().empty());
}

// Length and indexes count UTF-16 units: "ship " fills 0 to 4, and U+1F6A2 takes units 5 and 6 as
// D83D and DEA2. In UTF-8 the same character is four bytes.
TEST_F(EcsUtilsTest, TextsKeepUtf16CodeUnits) {
  Entity e = ECSUtils::CreateEntity();
  EXPECT_FALSE(ECSUtils::HasString(e));
  const std::u16string withPair = u"ship \U0001F6A2 tug";  // a surrogate pair in the middle
  ECSUtils::SetString(e, withPair);
  EXPECT_TRUE(ECSUtils::HasString(e));
  auto buffer = ECSUtils::GetBuffer<StringChar>(e);
  ASSERT_EQ(buffer.Length(), static_cast<int>(withPair.size()));
  EXPECT_EQ(buffer[5].charInt, 0xD83D);
  EXPECT_EQ(buffer[6].charInt, 0xDEA2);
  EXPECT_EQ(ECSUtils::GetString(e), withPair);
  EXPECT_EQ(ECSUtils::GetStringUtf8(e), "ship \xF0\x9F\x9A\xA2 tug");
  ECSUtils::SetString(e, std::string("x"));
  EXPECT_EQ(ECSUtils::GetString(e), u"x");
  ECSUtils::SetString(e, std::u16string());
  EXPECT_EQ(ECSUtils::GetString(e), u"");
  // The buffer was fetched before the later writes, yet it must show the text as it is now, which
  // is empty.
  EXPECT_EQ(ECSUtils::Count<StringChar>(buffer, [](const StringChar&) { return true; }), 0);
}

TEST_F(EcsUtilsTest, IdsStartAtOneAndFindTheirEntity) {
  IdsController ids;
  // Creating the controller alone adds no Ids entity; one is there after CreateId().
  EXPECT_EQ(ECSUtils::GetSingleEntity<Ids>(true), Entity::Null());
  Id first = ids.CreateId();
  EXPECT_EQ(first.id, 1);
  EXPECT_EQ(ids.CreateId().id, 2);
  EXPECT_EQ(ECSUtils::GetSingleComponentData<Ids>().maxUsedId, 2);

  Entity e = ECSUtils::CreateEntity(first);
  EXPECT_EQ(ids.GetEntity(1), e);
  // Unknown ids give a null entity, and in the other direction a null entity or one without an Id
  // gives -1.
  EXPECT_TRUE(ids.GetEntity(-1).IsNull());
  EXPECT_TRUE(ids.GetEntity(42).IsNull());
  EXPECT_EQ(IdsUtils::GetId(e), 1);
  EXPECT_EQ(IdsUtils::GetId(Entity::Null()), -1);
  EXPECT_EQ(IdsUtils::GetId(ECSUtils::CreateEntity()), -1);
  // Removing an unknown id must leave the other entities alone.
  ids.RemoveEntity(42);
  EXPECT_TRUE(ECSUtils::Exists(e));
  ids.RemoveEntity(1);
  EXPECT_FALSE(ECSUtils::Exists(e));
}

TEST_F(EcsUtilsTest, PlayerEntityFromDefaults) {
  Player::PlayerController player;
  // The static entity() throws until InitDefault() has made the player.
  EXPECT_THROW((void)Player::PlayerController::entity(), std::exception);
  player.InitDefault();
  Entity e = Player::PlayerController::entity();
  EXPECT_FALSE(ECSUtils::GetComponentData<Player::IsPlayer>(e).ignored);
}

}  // namespace
}  // namespace testing_root
