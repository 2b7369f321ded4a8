// Typed component access against a plain std::vector read of the same values.
#include <benchmark/benchmark.h>

#include <vector>

#include "platform/ecs/Ecs.h"

namespace {

using platform::ecs::Entity;
using platform::ecs::EntityManager;
using platform::ecs::World;

// The reads sum only `ticks`, but the read-modify-write cases copy the whole struct out and back.
struct Motion {
  float x, y, z;
  int32_t ticks;
};

// Small enough for the int32_t sums: ticks of 0 to 9999 add up to 49,995,000.
constexpr int kCount = 10000;

struct Populated {
  World world{"bench"};
  std::vector<Entity> entities;
  // Entity number i gets ticks = i, the same values as VectorRead holds. The handles are kept in
  // creation order, which is the order the loops visit them in.
  Populated() {
    EntityManager& em = world.EntityManager();
    for (int i = 0; i < kCount; ++i) {
      entities.push_back(em.CreateEntity());
      em.AddComponent<Motion>(entities.back());
      em.SetComponentData(entities.back(), Motion{float(i), 0, 0, i});
    }
  }
};

// The baseline for GetComponentData: the same values and the same sum, without a lookup by entity.
void VectorRead(benchmark::State& state) {
  std::vector<Motion> values(kCount);
  for (int i = 0; i < kCount; ++i) values[size_t(i)] = {float(i), 0, 0, i};
  for (auto _ : state) {
    int32_t sum = 0;
    for (size_t i = 0; i < values.size(); ++i) {
      sum += values[i].ticks;
      // Keeps the sum in a register and the loop scalar, without a store per element.
      benchmark::DoNotOptimize(sum);
    }
  }
  state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(VectorRead);

// The same vector reached through entity handles, as a game without a store would hold it.
void VectorReadByEntityIndex(benchmark::State& state) {
  Populated p;
  // Left zero-filled, so the sum stays 0; only the cost of reaching each element through its
  // handle matters here.
  std::vector<Motion> values(kCount);
  for (auto _ : state) {
    int32_t sum = 0;
    for (Entity e : p.entities) {
      sum += values[size_t(e.index)].ticks;
      benchmark::DoNotOptimize(sum);
    }
  }
  state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(VectorReadByEntityIndex);

// The world is filled before the timed loop, so each iteration measures 10000 lookups and nothing
// of the setup.
void GetComponentData(benchmark::State& state) {
  Populated p;
  const EntityManager& em = p.world.EntityManager();
  for (auto _ : state) {
    int32_t sum = 0;
    for (Entity e : p.entities) {
      sum += em.GetComponentData<Motion>(e).ticks;
      benchmark::DoNotOptimize(sum);
    }
  }
  state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(GetComponentData);

void VectorReadModifyWrite(benchmark::State& state) {
  std::vector<Motion> values(kCount);
  for (auto _ : state) {
    for (size_t i = 0; i < values.size(); ++i) {
      // Copies the element out and back instead of incrementing it in place, to mirror the get and
      // set pair of SetComponentDataReadModifyWrite.
      Motion m = values[i];
      m.ticks += 1;
      values[i] = m;
      // A compiler barrier after each element, as in the entity version, so that neither loop
      // gains from batching its stores.
      benchmark::ClobberMemory();
    }
  }
  state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(VectorReadModifyWrite);

// Pays for two accesses by entity per element, one to read and one to write back.
void SetComponentDataReadModifyWrite(benchmark::State& state) {
  Populated p;
  EntityManager& em = p.world.EntityManager();
  for (auto _ : state) {
    for (Entity e : p.entities) {
      Motion m = em.GetComponentData<Motion>(e);
      m.ticks += 1;
      em.SetComponentData(e, m);
      benchmark::ClobberMemory();
    }
  }
  state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(SetComponentDataReadModifyWrite);

void ForEachModify(benchmark::State& state) {
  Populated p;
  EntityManager& em = p.world.EntityManager();
  // The callback changes the component through a reference, so there is no copy and no access by
  // handle. It also has no barrier per element, unlike the two loops above, which is part of any
  // difference in time.
  for (auto _ : state) em.ForEach<Motion>([](Entity, Motion& m) { m.ticks += 1; });
  state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(ForEachModify);

void GetEntitiesWith(benchmark::State& state) {
  Populated p;
  const EntityManager& em = p.world.EntityManager();
  // One iteration is one whole query, including building its result; DoNotOptimize keeps the
  // unused result from being dropped.
  for (auto _ : state) benchmark::DoNotOptimize(em.GetEntitiesWith<Motion>());
  state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(GetEntitiesWith);

// The same query once removals have left the pool out of index order.
void GetEntitiesWithUnsortedPool(benchmark::State& state) {
  Populated p;
  EntityManager& em = p.world.EntityManager();
  // Takes the component from entities 0, 10, ... 9990, which is 1000 of them. The 9000 left are
  // the items counted below.
  for (int i = 0; i < kCount; i += 10) em.RemoveComponent<Motion>(p.entities[size_t(i)]);
  for (auto _ : state) benchmark::DoNotOptimize(em.GetEntitiesWith<Motion>());
  state.SetItemsProcessed(state.iterations() * (kCount - kCount / 10));
}
BENCHMARK(GetEntitiesWithUnsortedPool);

}  // namespace

BENCHMARK_MAIN();
