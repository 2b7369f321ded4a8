/*
 * Checks the entity store from handles up to whole-store queries. Tests create entities through a
 * fresh EntityManager, change their components by static or run-time type, and compare what
 * lookups, queries and ForEach report. Two themes recur: a handle is an index plus a version, so a
 * reused index must not revive an old handle, and results come in ascending index order whatever
 * order the pools hold. A randomised run compares the store with a plain map, and a table of
 * failing calls pins the exact error messages. The last test covers a world's ownership of its
 * manager and the active-world pointer.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <map>
#include <random>

#include "platform/ecs/Ecs.h"
#include "tests/platform/ecs/TestComponents.h"

using namespace platform::ecs;
using namespace ecs_test;

namespace {

class EntityManagerTest : public ::testing::Test {
 protected:
  // em refers to the manager obtained from world, so world has to be declared, and therefore
  // built, first.
  World world{"test"};
  EntityManager& em = world.EntityManager();
};

TEST_F(EntityManagerTest, DestroyedIndexIsReusedWithNextVersionAndOldHandleStaysDead) {
  const Entity a = em.CreateEntity();
  const Entity b = em.CreateEntity();
  // Indices start at 0 and versions at 1, which leaves version 0 for handles that never name a
  // live entity.
  EXPECT_EQ(a, (Entity{0, 1}));
  EXPECT_EQ(b, (Entity{1, 1}));
  em.AddComponent<Health>(a);
  em.SetComponentData(a, Health{42});

  em.DestroyEntity(a);
  EXPECT_FALSE(em.Exists(a));
  EXPECT_EQ(em.EntityCount(), 1u);

  const Entity reused = em.CreateEntity();
  // Destroying a freed index 0; the next creation takes it with version 2, so the old {0, 1} no
  // longer matches.
  EXPECT_EQ(reused, (Entity{0, 2}));
  EXPECT_TRUE(em.Exists(reused));
  EXPECT_FALSE(em.Exists(a));
  // The new entity starts bare, and the old handle reaches nothing.
  EXPECT_FALSE(em.HasComponent<Health>(reused));
  EXPECT_FALSE(em.HasComponent<Health>(a));
  EXPECT_EQ(em.GetComponentPtr<Health>(a), nullptr);
  // Now index 0 has a Health value again. A lookup that compared the index alone would hand it to
  // the old handle a.
  em.AddComponent<Health>(reused);
  EXPECT_EQ(em.GetComponentPtr<Health>(a), nullptr);
  EXPECT_THROW(em.SetComponentData(a, Health{1}), StoreError);
  EXPECT_EQ(em.GetComponentData<Health>(reused).value, 0);

  // The reused entity comes first although it was created last, because the list follows the index
  // and not the time of creation.
  EXPECT_EQ(em.GetAllEntities(), (std::vector<Entity>{reused, b}));
}

TEST_F(EntityManagerTest, NullAndForgedHandlesDoNotExist) {
  em.CreateEntity();
  EXPECT_TRUE(Entity::Null().IsNull());
  // Only {0, 1} is alive. The list tries version 0, a negative version, a negative index, an index
  // never handed out, and a version that index 0 has not reached yet.
  for (Entity e : {Entity::Null(), Entity{0, 0}, Entity{0, -1}, Entity{-1, 1}, Entity{5, 1}, Entity{0, 2}})
    EXPECT_FALSE(em.Exists(e)) << e.ToString();
}

TEST_F(EntityManagerTest, DestroyEntitiesIsAllOrNothing) {
  const Entity a = em.CreateEntity(), b = em.CreateEntity(), c = em.CreateEntity();
  const Entity dead = em.CreateEntity();
  em.DestroyEntity(dead);

  // The live entity stands before the dead one, so a store that destroyed while it validated would
  // already have lost a when it threw.
  const std::vector<Entity> withDead{a, dead};
  EXPECT_THROW(em.DestroyEntities(withDead), StoreError);
  // Both copies of a are alive when the call starts, so checking each handle against the store
  // beforehand is not enough; the repeat itself has to be noticed.
  const std::vector<Entity> repeated{a, b, a};
  EXPECT_THROW(em.DestroyEntities(repeated), StoreError);
  // Four were created and one destroyed on its own, so 3 means neither refused call removed
  // anything.
  EXPECT_EQ(em.EntityCount(), 3u);

  // Passed in descending index order, to show that the list need not be sorted.
  const std::vector<Entity> two{c, a};
  em.DestroyEntities(two);
  EXPECT_EQ(em.GetAllEntities(), (std::vector<Entity>{b}));
}

TEST_F(EntityManagerTest, AddGivesZeroValueAndKeepsAnExistingOne) {
  const Entity e = em.CreateEntity();
  em.AddComponent<Health>(e);
  em.AddComponent<GameTimeData>(e);
  // Health's member initialiser says 7; reading 0 shows that adding fills in zeros instead of
  // default-constructing the type.
  EXPECT_EQ(em.GetComponentData<Health>(e).value, 0);
  const GameTimeData time = em.GetComponentData<GameTimeData>(e);
  EXPECT_EQ(time.time, 0.0);
  EXPECT_EQ(time.scale, 0.0f);
  EXPECT_EQ(time.ticks, 0);

  em.SetComponentData(e, Health{5});
  // A second add must leave the 5 alone rather than reset it to zero.
  em.AddComponent<Health>(e);
  EXPECT_EQ(em.GetComponentData<Health>(e).value, 5);

  EXPECT_TRUE(em.RemoveComponent<Health>(e));
  // The result tells whether there was something to remove; a missing component on a live entity
  // is not an error.
  EXPECT_FALSE(em.RemoveComponent<Health>(e));
  EXPECT_FALSE(em.HasComponent<Health>(e));
  EXPECT_TRUE(em.HasComponent<GameTimeData>(e));
}

TEST_F(EntityManagerTest, TypedAndRunTimeTypedAccessAgree) {
  const Entity e = em.CreateEntity();
  const TypeIndex timeType = TypeRegistry::Of<GameTimeData>();
  // The entity has no GameTimeData yet, so this one call both adds the component and writes its
  // value.
  em.AddComponentData(e, ComponentValue::Of(GameTimeData{1.5, 2.0f, 3}));
  EXPECT_TRUE(em.HasComponent(e, timeType));
  EXPECT_EQ(em.GetComponentData<GameTimeData>(e).ticks, 3);

  em.SetComponentData(e, GameTimeData{4.5, 1.0f, 9});
  const ComponentValue value = em.GetComponentData(e, timeType);
  EXPECT_EQ(value, ComponentValue::Of(GameTimeData{4.5, 1.0f, 9}));
  EXPECT_EQ(value.As<GameTimeData>().time, 4.5);

  em.SetComponentData(e, ComponentValue::Of(GameTimeData{0.25, 0.5f, -1}));
  EXPECT_EQ(em.GetComponentData<GameTimeData>(e).scale, 0.5f);
  // AddComponentData on an existing component overwrites it.
  em.AddComponentData(e, ComponentValue::Of(GameTimeData{8.0, 8.0f, 8}));
  EXPECT_EQ(em.GetComponentData<GameTimeData>(e).ticks, 8);

  EXPECT_TRUE(em.RemoveComponent(e, timeType));
  EXPECT_FALSE(em.RemoveComponent(e, timeType));
  EXPECT_FALSE(em.HasComponent<GameTimeData>(e));
}

TEST_F(EntityManagerTest, ComponentTypesAndValuesCopyToAnotherEntity) {
  // What a clone of an entity does: list its types, copy components and buffers by run-time type.
  const Entity source = em.CreateEntity();
  em.AddComponentData(source, ComponentValue::Of(Health{12}));
  em.AddComponentData(source, ComponentValue::Of(IsPlayer{true}));
  auto text = em.AddBuffer<StringChar>(source);
  text.Add({'h'});
  text.Add({'i'});

  std::vector<TypeIndex> expected{TypeRegistry::Of<Health>(), TypeRegistry::Of<IsPlayer>(),
                                  TypeRegistry::Of<StringChar>()};
  // Type indices depend on what was registered first in the process, so the expected order is
  // computed by sorting, not written down.
  std::sort(expected.begin(), expected.end());
  const std::vector<TypeIndex> types = em.GetComponentTypes(source);
  EXPECT_EQ(types, expected);

  const Entity copy = em.CreateEntity();
  for (TypeIndex type : types) {
    // The two kinds need different calls, since component access refuses a buffer element type.
    // Neither branch prepares the copy first: SetBufferBytes and AddComponentData both add what is
    // missing.
    if (TypeRegistry::Get(type).isBuffer)
      em.SetBufferBytes(copy, type, em.GetBufferBytes(source, type));
    else
      em.AddComponentData(copy, em.GetComponentData(source, type));
  }
  EXPECT_EQ(em.GetComponentTypes(copy), expected);
  EXPECT_EQ(em.GetComponentData<Health>(copy).value, 12);
  EXPECT_TRUE(em.GetComponentData<IsPlayer>(copy).ignored);
  EXPECT_EQ(em.GetBuffer<StringChar>(copy).ToVector().size(), 2u);
  EXPECT_EQ(em.GetBuffer<StringChar>(copy)[1].charInt, 'i');
  // The copy is independent of its source.
  em.GetBuffer<StringChar>(copy).Set(0, {'H'});
  EXPECT_EQ(text[0].charInt, 'h');
}

TEST_F(EntityManagerTest, QueriesListAscendingIndexAfterDestroyAndReuse) {
  std::vector<Entity> e;
  for (int i = 0; i < 6; ++i) e.push_back(em.CreateEntity());
  // The order of adding is deliberately unsorted, so a query that returned entities in insertion
  // order would fail.
  for (int i : {5, 1, 3, 0}) em.AddComponent<Health>(e[size_t(i)]);
  for (int i : {2, 3, 4, 5}) em.AddComponent<IsPlayer>(e[size_t(i)]);
  em.RemoveComponent<IsPlayer>(e[2]);  // swap-removal moves e[5] to the front of its pool
  // Takes e[1] out of the Health pool and frees its index, which the next creation picks up.
  em.DestroyEntity(e[1]);
  const Entity reused = em.CreateEntity();  // index 1 again
  em.AddComponent<Health>(reused);

  // Health remains on indices 0, 1, 3 and 5, with the reused entity standing at index 1.
  EXPECT_EQ(em.GetEntitiesWith<Health>(), (std::vector<Entity>{e[0], reused, e[3], e[5]}));
  // Health is on 0, 1, 3, 5 and IsPlayer on 3, 4, 5, so only 3 and 5 carry both.
  EXPECT_EQ((em.GetEntitiesWith<Health, IsPlayer>()), (std::vector<Entity>{e[3], e[5]}));
  EXPECT_EQ(em.GetEntitiesWith<IsPlayer>(), (std::vector<Entity>{e[3], e[4], e[5]}));
  // With no types named there is nothing to filter by, so each living entity matches.
  EXPECT_EQ(em.GetEntitiesWith<>(), em.GetAllEntities());
  // A type that no entity carries gives an empty list, not an error.
  EXPECT_TRUE(em.GetEntitiesWith<Wide>().empty());

  // Buffers count in queries just as components do, again added in descending order to test the
  // sorting.
  em.AddBuffer<Waypoint>(e[5]);
  em.AddBuffer<Waypoint>(e[0]);
  EXPECT_EQ((em.GetEntitiesWith<Health, Waypoint>()), (std::vector<Entity>{e[0], e[5]}));
}

TEST_F(EntityManagerTest, RandomOperationsMatchAPlainModel) {
  // Swap-removal, index reuse and unsorted pools interact; a model catches any slot mix-up.
  std::mt19937 random(1234);
  // Walking the map yields entities in Entity order, and the expected list is built that way, so
  // that order has to agree with the query's ascending index.
  std::map<Entity, std::optional<int32_t>> model;  // alive entities -> Health value when present
  std::vector<Entity> alive;
  for (int step = 0; step < 20000; ++step) {
    const int op = std::uniform_int_distribution<int>(0, 9)(random);
    // Of ten equally likely values, 0 to 2 create, 3 destroys, 4 to 6 write Health and 7 to 9
    // remove it. Creation outweighs destruction three to one, so the population grows while
    // indices keep being reused.
    if (alive.empty() || op < 3) {
      const Entity e = em.CreateEntity();
      alive.push_back(e);
      model[e] = std::nullopt;
      continue;
    }
    const size_t pick = std::uniform_int_distribution<size_t>(0, alive.size() - 1)(random);
    const Entity e = alive[pick];
    if (op == 3) {
      em.DestroyEntity(e);
      model.erase(e);
      alive.erase(alive.begin() + std::ptrdiff_t(pick));
    } else if (op < 7) {
      // Adding first makes the write valid whether or not Health was there; the step number then
      // serves as a value that no other step writes.
      em.AddComponent<Health>(e);
      em.SetComponentData(e, Health{step});
      model[e] = step;
    } else {
      // The model is read before it is reset on the next line, as the return value must say
      // whether Health was present until now.
      EXPECT_EQ(em.RemoveComponent<Health>(e), model[e].has_value());
      model[e] = std::nullopt;
    }
    // Comparing walks the whole model, so it runs only at multiples of 500 and at step 19999.
    // Steps that created an entity have already left through continue.
    if (step % 500 == 0 || step == 19999) {
      std::vector<Entity> expected;
      for (const auto& [entity, health] : model)
        if (health) expected.push_back(entity);
      const std::vector<Entity> found = em.GetEntitiesWith<Health>();
      ASSERT_EQ(found, expected) << "step " << step;
      // The lists were just found equal, so each f has a value in the model and the dereference is
      // valid. This relies on the ASSERT above stopping the test on a mismatch.
      for (Entity f : found) ASSERT_EQ(em.GetComponentData<Health>(f).value, *model[f]);
      ASSERT_EQ(em.EntityCount(), model.size());
    }
  }
}

TEST_F(EntityManagerTest, ForEachWritesBackInAscendingOrder) {
  std::vector<Entity> e;
  for (int i = 0; i < 4; ++i) e.push_back(em.CreateEntity());
  // Added out of order with values 30, 0 and 20; e[1] gets no Health and must not be visited.
  for (int i : {3, 0, 2}) {
    em.AddComponent<Health>(e[size_t(i)]);
    em.SetComponentData(e[size_t(i)], Health{i * 10});
  }
  em.AddComponent<IsPlayer>(e[2]);
  em.AddComponent<IsPlayer>(e[3]);

  std::vector<Entity> visited;
  em.ForEach<Health>([&](Entity entity, Health& h) {
    visited.push_back(entity);
    h.value += 1;
  });
  EXPECT_EQ(visited, (std::vector<Entity>{e[0], e[2], e[3]}));
  // 30 + 1: the callback's reference writes to the stored value, not to a copy.
  EXPECT_EQ(em.GetComponentData<Health>(e[3]).value, 31);

  em.ForEach<Health, IsPlayer>([&](Entity, Health& h, IsPlayer& p) {
    p.ignored = true;
    h.value = -h.value;
  });
  // e[0] has no IsPlayer, so the second pass skips it and it keeps 0 + 1. e[2] went from 20 to 21
  // and was then negated.
  EXPECT_EQ(em.GetComponentData<Health>(e[0]).value, 1);
  EXPECT_EQ(em.GetComponentData<Health>(e[2]).value, -21);
  EXPECT_TRUE(em.GetComponentData<IsPlayer>(e[3]).ignored);

  int calls = 0;
  em.ForEach<Wide>([&](Entity, Wide&) { ++calls; });
  EXPECT_EQ(calls, 0);
}

TEST_F(EntityManagerTest, ForEachRefusesStructuralChangesAndRecoversAfterAThrow) {
  const Entity a = em.CreateEntity();
  const Entity b = em.CreateEntity();
  em.AddComponent<Health>(a);
  em.AddComponent<Health>(b);
  em.AddBuffer<StringChar>(a);

  // Each action must be a real change when it runs. ForEach reaches a first: a has Health and a
  // buffer to remove and no IsPlayer, while the AddBuffer case targets b because a already has
  // that buffer. As each one is refused, the next finds the same setup.
  const std::vector<std::function<void(Entity)>> structural{
      [&](Entity e) { em.DestroyEntity(e); },
      [&](Entity e) { em.RemoveComponent<Health>(e); },
      [&](Entity e) { em.AddComponent<IsPlayer>(e); },
      [&](Entity) { em.AddBuffer<StringChar>(b); },
      [&](Entity e) { em.RemoveComponent<StringChar>(e); },
  };
  for (size_t i = 0; i < structural.size(); ++i)
    EXPECT_THROW(em.ForEach<Health>([&](Entity e, Health&) { structural[i](e); }), StoreError) << "case " << i;

  // Non-structural work is allowed inside.
  em.ForEach<Health>([&](Entity e, Health& h) {
    // A new entity has no components, so the set of Health owners being walked stays the same.
    em.CreateEntity();
    em.AddComponent<Health>(e);  // already there: keeps it
    h.value = 3;
    // Only a has the buffer. Appending changes its length but not which entities own one, so it is
    // allowed.
    if (e == a) em.GetBuffer<StringChar>(e).Add({'x'});
  });
  EXPECT_EQ(em.GetComponentData<Health>(b).value, 3);
  EXPECT_EQ(em.GetBuffer<StringChar>(a).Length(), 1);

  // After a throw out of ForEach, structural changes work again.
  em.DestroyEntity(b);
  EXPECT_FALSE(em.Exists(b));
}

TEST_F(EntityManagerTest, ErrorsNameTheEntityAndTheType) {
  const Entity e = em.CreateEntity();  // Entity(0:1)
  const Entity dead = em.CreateEntity();
  em.DestroyEntity(dead);  // Entity(1:1)
  // Two characters make index 2 the first one past the end, which the buffer index case below
  // uses.
  auto text = em.AddBuffer<StringChar>(e);
  text.Add({'a'});
  text.Add({'b'});
  // Keeps Health's 4 bytes but claims to be GameTimeData, whose double, float and int32_t take 16,
  // to provoke the size check.
  ComponentValue shortValue = ComponentValue::Of(Health{1});
  shortValue.type = TypeRegistry::Of<GameTimeData>();

  // The cases share e, dead and text, so each action has to fail without changing them, or later
  // messages such as "length 2" would no longer match.
  const struct {
    const char* name;
    std::function<void()> action;
    std::string message;
  } cases[] = {
      {"get missing", [&] { (void)em.GetComponentData<Health>(e); }, "Entity(0:1) has no component Health"},
      {"set missing", [&] { em.SetComponentData(e, Health{}); }, "Entity(0:1) has no component Health"},
      {"run-time get missing", [&] { (void)em.GetComponentData(e, TypeRegistry::Of<Health>()); },
       "Entity(0:1) has no component Health"},
      {"get on dead", [&] { (void)em.GetComponentData<Health>(dead); },
       "Entity(1:1) does not exist; cannot get Health"},
      {"add on null", [&] { em.AddComponent<Health>(Entity::Null()); },
       "Entity(0:0) is the null entity; cannot add Health"},
      {"remove on dead", [&] { em.RemoveComponent<Health>(dead); },
       "Entity(1:1) does not exist; cannot remove Health"},
      {"destroy twice", [&] { em.DestroyEntity(dead); }, "Entity(1:1) does not exist; cannot destroy"},
      {"missing buffer", [&] { (void)em.GetBuffer<Waypoint>(e); }, "Entity(0:1) has no buffer Waypoint"},
      {"buffer index", [&] { (void)text[2]; },
       "Index 2 is out of range of the buffer of StringChar on Entity(0:1) (length 2)"},
      {"negative index", [&] { text.Set(-1, {}); },
       "Index -1 is out of range of the buffer of StringChar on Entity(0:1) (length 2)"},
      {"buffer as component", [&] { em.AddComponent<StringChar>(e); },
       "StringChar is a buffer element type, not a component type; use AddBuffer"},
      {"get buffer as component", [&] { (void)em.GetComponentData<StringChar>(e); },
       "Cannot get StringChar of Entity(0:1): it is a buffer element type, not a component type"},
      {"wrong size value", [&] { em.AddComponentData(e, shortValue); },
       "ComponentValue of GameTimeData has 4 bytes, expected 16"},
      {"wrong type As", [&] { (void)ComponentValue::Of(Health{}).As<IsPlayer>(); },
       "ComponentValue holds Health, not IsPlayer"},
      {"bytes not whole elements",
       [&] { em.SetBufferBytes(e, TypeRegistry::Of<StringChar>(), std::vector<std::byte>(6)); },
       "Buffer of StringChar for Entity(0:1): 6 bytes is not a whole number of 4-byte elements"},
      {"unknown type index", [&] { (void)em.HasComponent(e, 1 << 20); }, "Unknown type index 1048576"},
  };
  // Only StoreError is caught, so another exception type fails the test instead of passing as the
  // expected error.
  for (const auto& c : cases) {
    try {
      c.action();
      ADD_FAILURE() << c.name << ": no error";
    } catch (const StoreError& error) {
      EXPECT_EQ(error.what(), c.message) << c.name;
    }
  }
  // Nothing above changed the entity.
  EXPECT_EQ(em.GetComponentTypes(e), (std::vector<TypeIndex>{TypeRegistry::Of<StringChar>()}));
  // The refused 6-byte write must not have emptied the buffer before it threw.
  EXPECT_EQ(text.Length(), 2);
}

TEST_F(EntityManagerTest, OverAlignedComponentsStayAligned) {
  std::vector<Entity> entities;
  for (int i = 0; i < 100; ++i) {
    entities.push_back(em.CreateEntity());
    em.AddComponent<Wide>(entities.back());
    // The last lane ends the 32-byte value, so slots placed too close together would overwrite one
    // another's tags.
    em.GetComponentPtr<Wide>(entities.back())->lanes[7] = float(i);
  }
  // Destroys 0, 3, 6 and so on up to 99, which makes the pool move surviving values into the gaps.
  // The loop below then checks 1, 4, up to 97, each of which must still hold its own number at an
  // aligned address.
  for (int i = 0; i < 100; i += 3) em.DestroyEntity(entities[size_t(i)]);
  for (int i = 1; i < 100; i += 3) {
    const Wide* wide = em.GetComponentPtr<Wide>(entities[size_t(i)]);
    ASSERT_NE(wide, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(wide) % alignof(Wide), 0u);
    EXPECT_EQ(wide->lanes[7], float(i));
  }
}

TEST(World, OwnsAManagerAndClearsActiveWhenDestroyed) {
  // The active world is shared by the whole process, so start from a known state whatever ran
  // earlier.
  World::SetActive(nullptr);
  {
    World world("Default World");
    EXPECT_EQ(world.Name(), "Default World");
    World::SetActive(&world);
    EXPECT_EQ(World::Active(), &world);
    const Entity e = World::Active()->EntityManager().CreateEntity();
    EXPECT_TRUE(world.EntityManager().Exists(e));
  }
  // SetActive was given the address of a local. The world's destructor has to reset the pointer,
  // or it would dangle here.
  EXPECT_EQ(World::Active(), nullptr);
}

}  // namespace
