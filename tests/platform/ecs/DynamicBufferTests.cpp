/*
 * Exercises buffer components through the handles an EntityManager gives out. The fixture builds a
 * world with one entity for each test, while the manager-lifetime test builds its own world so
 * that it can destroy it first. Tests keep a handle while the store changes around it, then check
 * that it either reaches its own buffer's current elements or throws StoreError. The byte test
 * goes past the typed handle and moves whole buffers by run-time type.
 */
#include <gtest/gtest.h>

#include <memory>

#include "platform/ecs/Ecs.h"
#include "tests/platform/ecs/TestComponents.h"

using namespace platform::ecs;
using namespace ecs_test;

namespace {

std::vector<int32_t> Chars(const DynamicBuffer<StringChar>& buffer) {
  std::vector<int32_t> out;
  for (const StringChar& c : buffer.ToVector()) out.push_back(c.charInt);
  return out;
}

class DynamicBufferTest : public ::testing::Test {
 protected:
  // Declaration order matters: em is taken from world and e is created through em, so each member
  // needs the ones above it initialised first.
  World world{"test"};
  EntityManager& em = world.EntityManager();
  Entity e = em.CreateEntity();
};

TEST_F(DynamicBufferTest, ElementsAreAddedWrittenRemovedAndCleared) {
  DynamicBuffer<StringChar> text = em.AddBuffer<StringChar>(e);
  EXPECT_TRUE(text.IsCreated());
  EXPECT_TRUE(em.HasComponent<StringChar>(e));
  EXPECT_EQ(text.Length(), 0);

  for (int32_t c : {'a', 'b', 'c', 'd'}) text.Add({c});
  EXPECT_EQ(text.Length(), 4);
  EXPECT_EQ(text[2].charInt, 'c');
  text.Set(0, {'A'});
  text.ElementAt(1).charInt = 'B';
  // Another handle to the same buffer sees the same elements.
  EXPECT_EQ(Chars(em.GetBuffer<StringChar>(e)), (std::vector<int32_t>{'A', 'B', 'c', 'd'}));

  // Order must survive: dropping 'B' gives A, c, d, whereas filling the gap with the last element
  // would give A, d, c.
  text.RemoveAt(1);
  EXPECT_EQ(Chars(text), (std::vector<int32_t>{'A', 'c', 'd'}));
  text.RemoveAt(2);
  EXPECT_EQ(Chars(text), (std::vector<int32_t>{'A', 'c'}));

  // Growing from 2 to 4 must expose zeros, despite the method's name; shrinking to 1 keeps the
  // front element.
  text.ResizeUninitialized(4);
  EXPECT_EQ(Chars(text), (std::vector<int32_t>{'A', 'c', 0, 0}));
  text.ResizeUninitialized(1);
  EXPECT_EQ(Chars(text), (std::vector<int32_t>{'A'}));
  EXPECT_THROW(text.ResizeUninitialized(-1), StoreError);

  text.Clear();
  EXPECT_EQ(text.Length(), 0);
  EXPECT_TRUE(text.IsCreated());
}

TEST_F(DynamicBufferTest, AddBufferAgainClearsIt) {
  auto text = em.AddBuffer<StringChar>(e);
  text.Add({'x'});
  // The handle from the first call must still reach the buffer and find it empty.
  em.AddBuffer<StringChar>(e);
  EXPECT_EQ(text.Length(), 0);
}

TEST_F(DynamicBufferTest, BuffersOfManyEntitiesStayApart) {
  // Removing one entity's buffer moves another's within the pool; handles must follow.
  std::vector<Entity> entities{e};
  for (int i = 1; i < 5; ++i) entities.push_back(em.CreateEntity());
  std::vector<DynamicBuffer<Waypoint>> handles;
  for (size_t i = 0; i < entities.size(); ++i) {
    handles.push_back(em.AddBuffer<Waypoint>(entities[i]));
    // Entity i gets i + 1 elements ending in (i, i), so both length and content tell whose buffer
    // a handle reached.
    for (size_t k = 0; k <= i; ++k) handles.back().Add({float(i), float(k)});
  }
  EXPECT_TRUE(em.RemoveComponent<Waypoint>(entities[0]));
  em.DestroyEntity(entities[2]);
  for (size_t i : {1u, 3u, 4u}) {
    ASSERT_EQ(handles[i].Length(), int(i + 1));
    EXPECT_EQ(handles[i][int(i)].x, float(i));
    EXPECT_EQ(handles[i][int(i)].y, float(i));
  }
}

TEST_F(DynamicBufferTest, HandleThrowsOnceItsBufferIsGone) {
  auto removed = em.AddBuffer<StringChar>(e);
  removed.Add({'a'});
  em.RemoveComponent<StringChar>(e);
  EXPECT_FALSE(removed.IsCreated());
  EXPECT_THROW((void)removed.Length(), StoreError);

  auto dies = em.AddBuffer<StringChar>(e);
  em.DestroyEntity(e);
  // The index comes back with a buffer of its own; the old handle must not reach it.
  const Entity reused = em.CreateEntity();
  // Without index reuse the checks below would not test a stale version, so stop here.
  ASSERT_EQ(reused.index, e.index);
  em.AddBuffer<StringChar>(reused).Add({'n'});
  EXPECT_FALSE(dies.IsCreated());
  try {
    dies.Add({'x'});
    ADD_FAILURE() << "no error";
  } catch (const StoreError& error) {
    EXPECT_STREQ(error.what(), "Entity(0:1) does not exist; cannot access the buffer StringChar");
  }
  // Still one element: the refused Add wrote nothing into the new entity's buffer.
  EXPECT_EQ(em.GetBuffer<StringChar>(reused).Length(), 1);

  DynamicBuffer<StringChar> empty;
  EXPECT_FALSE(empty.IsCreated());
  EXPECT_THROW((void)empty.Length(), StoreError);
}

TEST(DynamicBuffer, HandleThrowsAfterItsManagerIsGone) {
  DynamicBuffer<StringChar> orphan;
  {
    World world("short-lived");
    EntityManager& em = world.EntityManager();
    orphan = em.AddBuffer<StringChar>(em.CreateEntity());
    orphan.Add({'a'});
  }
  EXPECT_FALSE(orphan.IsCreated());
  EXPECT_THROW(orphan.Add({'b'}), StoreError);
}

TEST_F(DynamicBufferTest, BytesRoundTripAndAddTheBufferWhenMissing) {
  const TypeIndex type = TypeRegistry::BufferElement<Waypoint>();
  const Waypoint points[] = {{1, 2}, {3, 4}};
  const auto bytes = std::as_bytes(std::span(points));
  em.SetBufferBytes(e, type, bytes);
  auto buffer = em.GetBuffer<Waypoint>(e);
  ASSERT_EQ(buffer.Length(), 2);
  EXPECT_EQ(buffer[1].y, 4.0f);
  const std::vector<std::byte> read = em.GetBufferBytes(e, type);
  EXPECT_TRUE(std::equal(read.begin(), read.end(), bytes.begin(), bytes.end()));

  // Empty input empties the buffer but leaves it on the entity.
  em.SetBufferBytes(e, type, {});
  EXPECT_EQ(buffer.Length(), 0);
  EXPECT_TRUE(em.HasComponent(e, type));
  // Health is a component type, so even an empty span is refused.
  EXPECT_THROW(em.SetBufferBytes(e, TypeRegistry::Of<Health>(), {}), StoreError);
}

}  // namespace
