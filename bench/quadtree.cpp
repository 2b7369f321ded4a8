// Radius queries over 10,000 random items in a 1000 x 1000 square, each circle covering 1% of the
// square's area: the quad tree against a scan of the same items.

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numbers>
#include <random>
#include <vector>

#include <benchmark/benchmark.h>

#include "CorvaneTools/common/QuadTree.h"

namespace {

using CorvaneTools::QuadTree;

// Times radius queries on one fixed set of random points, once by a linear scan and once through a
// quad tree, and times filling and clearing the tree. The benchmarks share the scene that TheScene
// builds on its first call, so both sides answer the same queries in the same order.
// BM_QuadTreeQuery compares the two counts for every query before its timed loop, so its figures
// come from a tree that agrees with the scan.
constexpr int itemCount = 10000;
constexpr float side = 1000;
constexpr int queryCount = 1024;
// Solves pi * r * r = 1% of the square: sqrt(10000 / pi) is about 56.4. A circle wholly inside the
// square holds about 100 items on average, one that crosses an edge fewer.
const float radius = std::sqrt(0.01f * side * side / std::numbers::pi_v<float>);

struct Item {
    int id = 0;
    glm::vec2 pos{0.0f};
    bool operator==(const Item&) const = default;
};

// Both overrides work from item.pos alone, so an item counts as a point without extent.
class ItemTree : public QuadTree<Item> {
public:
    using QuadTree::QuadTree;
    glm::vec2 GetPos(const Item& item) const override { return item.pos; }
    bool Contains(const Node& node, const Item& item) const override { return node.Contains(item.pos); }
};

struct Scene {
    std::vector<Item> items;
    std::vector<glm::vec2> queries;

    Scene()
    {
        std::mt19937 random(2024);
        std::uniform_real_distribution<float> coordinate(0, side);
        for (int i = 0; i < itemCount; ++i)
            items.push_back({i, {coordinate(random), coordinate(random)}});
        // The centres continue the random sequence the items began, so changing itemCount moves
        // them too.
        for (int i = 0; i < queryCount; ++i)
            queries.emplace_back(coordinate(random), coordinate(random));
    }
};

const Scene& TheScene()
{
    static const Scene scene;
    return scene;
}

int ScanCount(const std::vector<Item>& items, glm::vec2 centre, float r)
{
    const float r2 = r * r;
    int found = 0;
    for (const Item& item : items) {
        const glm::vec2 d = item.pos - centre;
        // Compares squares to spare a root per item. The test is strict: with r = 5 an offset of
        // (3, 4) gives 25 < 25 and is not counted.
        found += glm::dot(d, d) < r2;
    }
    return found;
}

int TreeCount(const ItemTree& tree, glm::vec2 centre, float r)
{
    int found = 0;
    tree.GetCloseItems(centre, r, [&found](const Item&) { ++found; });
    return found;
}

void BM_BruteForceScan(benchmark::State& state)
{
    const Scene& scene = TheScene();
    size_t q = 0;
    int64_t found = 0;
    for (auto _ : state) {
        found += ScanCount(scene.items, scene.queries[q], radius);
        q = (q + 1) % scene.queries.size();
    }
    benchmark::DoNotOptimize(found);
    state.counters["found/query"] = static_cast<double>(found) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_BruteForceScan);

/// The argument is the tree's minHalfWidth.
void BM_QuadTreeQuery(benchmark::State& state)
{
    const Scene& scene = TheScene();
    ItemTree tree(static_cast<float>(state.range(0)));
    for (const Item& item : scene.items)
        tree.Add(item);
    for (const glm::vec2 centre : scene.queries) {
        // Runs outside the timed loop; a mismatch aborts the whole process, so no later benchmark
        // runs either.
        if (TreeCount(tree, centre, radius) != ScanCount(scene.items, centre, radius)) {
            std::fprintf(stderr, "quad tree and scan disagree\n");
            std::abort();
        }
    }
    size_t q = 0;
    int64_t found = 0;
    for (auto _ : state) {
        found += TreeCount(tree, scene.queries[q], radius);
        q = (q + 1) % scene.queries.size();
    }
    benchmark::DoNotOptimize(found);
    state.counters["found/query"] = static_cast<double>(found) / static_cast<double>(state.iterations());
    state.counters["nodes"] = tree.nodesPool().totalItemsCount();
}
BENCHMARK(BM_QuadTreeQuery)->Arg(8)->Arg(16)->Arg(24)->Arg(32)->Arg(64);

/// Collecting into a vector, as the convenience overload does.
void BM_QuadTreeQueryToVector(benchmark::State& state)
{
    const Scene& scene = TheScene();
    ItemTree tree(static_cast<float>(state.range(0)));
    for (const Item& item : scene.items)
        tree.Add(item);
    size_t q = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(tree.GetCloseItems(scene.queries[q], radius));
        q = (q + 1) % scene.queries.size();
    }
}
BENCHMARK(BM_QuadTreeQueryToVector)->Arg(16);

void BM_QuadTreeBuild(benchmark::State& state)
{
    const Scene& scene = TheScene();
    ItemTree tree(16);
    for (auto _ : state) {
        for (const Item& item : scene.items)
            tree.Add(item);
        // Clearing is part of the timed work and leaves the tree empty, so the next round adds the
        // same 10,000 items afresh.
        tree.Clear();
    }
    state.SetItemsProcessed(state.iterations() * itemCount);
}
BENCHMARK(BM_QuadTreeBuild);

} // namespace

BENCHMARK_MAIN();
