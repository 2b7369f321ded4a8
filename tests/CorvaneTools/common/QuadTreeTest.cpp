/*
 * Tests a quadtree that keeps items in nested square cells, and the pool its cells come from. A
 * derived tree says where an item is and whether it fits in a cell. From that the tree sizes its
 * root on the first item, doubles it for items farther out, and lets an item sink until the next
 * child does not hold it or the cell has its minimum size. Several expected numbers follow from
 * the first root's half width, which is 4 minimum sizes plus 1.97 times the item's largest
 * coordinate.
 */
#include "CorvaneTools/common/QuadTree.h"

#include <algorithm>
#include <cmath>
#include <random>
#include <set>
#include <vector>

#include <gtest/gtest.h>

using namespace CorvaneTools;

namespace {

struct Point {
    int id = 0;
    glm::vec2 pos{0.0f};
    bool operator==(const Point&) const = default;
};

/// Point items; counts position reads so tests can see which items were distance-tested.
class PointTree : public QuadTree<Point> {
public:
    using QuadTree::QuadTree;
    mutable int posReads = 0;

    glm::vec2 GetPos(const Point& item) const override
    {
        ++posReads;
        return item.pos;
    }
    bool Contains(const Node& node, const Point& item) const override { return node.Contains(item.pos); }
};

/// Discs must fit entirely inside a cell, so a disc across a cell's centre stays in that cell.
struct Disc {
    int id = 0;
    glm::vec2 pos{0.0f};
    float radius = 0;
    bool operator==(const Disc&) const = default;
};

class DiscTree : public QuadTree<Disc> {
public:
    using QuadTree::QuadTree;
    glm::vec2 GetPos(const Disc& item) const override { return item.pos; }
    bool Contains(const Node& node, const Disc& item) const override
    {
        return std::abs(item.pos.x - node.center.x) + item.radius < node.halfWidth &&
               std::abs(item.pos.y - node.center.y) + item.radius < node.halfWidth;
    }
};

std::vector<int> Ids(const std::vector<Point>& points)
{
    std::vector<int> ids;
    for (const Point& p : points)
        ids.push_back(p.id);
    std::sort(ids.begin(), ids.end());
    return ids;
}

// The node is centred at (1, 1) with half width 2, so it spans -1 to 3 on both axes. A coordinate
// equal to the centre belongs to the lower quadrant, which gives a position a single child cell,
// and one equal to the border is outside.
TEST(QuadTreeNode, QuadrantsAndStrictContainment)
{
    PointTree tree(1);
    QuadTreeNode<Point> node(tree, 0);
    node.Init({1, 1}, 2);
    struct Case {
        glm::vec2 pos;
        QuadPos quad;
        bool inside;
    };
    const Case cases[] = {
        {{2, 2}, QuadPos::XY, true},   {{2, 0}, QuadPos::Xy, true},   {{0, 2}, QuadPos::xY, true},
        {{0, 0}, QuadPos::xy, true},   {{1, 1}, QuadPos::xy, true},   // the centre is "not above"
        {{1.5f, 1}, QuadPos::Xy, true}, {{3, 1}, QuadPos::Xy, false}, // on the edge: outside
        {{-1, -1}, QuadPos::xy, false}, {{1, 3.5f}, QuadPos::xY, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(node.GetChildQuadPos(c.pos), c.quad) << c.pos.x << "," << c.pos.y;
        EXPECT_EQ(node.Contains(c.pos), c.inside) << c.pos.x << "," << c.pos.y;
    }
    EXPECT_FLOAT_EQ(node.childHalfWidth(), 1);
    // A little above 2 * sqrt(2) = 2.828, so the circle reaches past the corners.
    EXPECT_FLOAT_EQ(node.boundingRadius(), 2.83f);
    // With a minimum size of 1, a child of half width 1 is still allowed. At 1.9 the child would
    // have 0.95, so that cell is the last level.
    EXPECT_FALSE(node.isMinimum());
    node.Init({0, 0}, 1.9f);
    EXPECT_TRUE(node.isMinimum());
    EXPECT_FALSE(node.hasChildren());
}

TEST(QuadTree, FirstItemSizesTheRootFromItsDistance)
{
    PointTree tree(1);
    tree.Add({1, {10, 0}});
    ASSERT_NE(tree.root(), nullptr);
    EXPECT_EQ(tree.root()->center, glm::vec2(0, 0));
    EXPECT_FLOAT_EQ(tree.root()->halfWidth, 4 + 10 * 1.97f);
    EXPECT_EQ(tree.startNodeCapacity, 2);
}

// On x the root moves right until 50 fits. On y it alternates, because 0 is not above a centre at
// 0 or 4 but is above -4: the centre goes 0, -4, 4, -12. The old root becomes a child of the new
// one, in the quadrant facing away from the item, and is kept as the same node.
TEST(QuadTree, RootGrowsByDoublingTowardsAFarItem)
{
    PointTree tree(1);
    tree.Add({1, {0, 0}}); // root half width 4 at the origin
    QuadTreeNode<Point>* first = tree.root();
    tree.Add({2, {50, 0}});

    // Each parent doubles and moves its old half width towards the item: 8, 16, then 32 fits.
    struct Level {
        glm::vec2 center;
        float halfWidth;
        QuadPos childQuad;
    };
    const Level levels[] = {{{28, -12}, 32, QuadPos::xY}, {{12, 4}, 16, QuadPos::xy}, {{4, -4}, 8, QuadPos::xY}};
    const QuadTreeNode<Point>* node = tree.root();
    for (const Level& level : levels) {
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->center, level.center);
        EXPECT_FLOAT_EQ(node->halfWidth, level.halfWidth);
        node = node->Child(level.childQuad);
    }
    EXPECT_EQ(node, first);
    EXPECT_EQ(Ids(tree.root()->GetAllItems()), (std::vector<int>{1, 2}));
}

TEST(QuadTree, ItemsSinkToTheMinimumCellOrStayWhereTheyFit)
{
    PointTree points(1);
    // The root starts at 4 + 0.3 * 1.97 = 4.591 and halves to 2.296 and 1.148. The next half,
    // 0.574, is below the minimum of 1, so five equal points share that cell instead of splitting
    // it without end.
    for (int i = 0; i < 5; ++i)
        points.Add({i, {0.3f, 0.3f}});
    // Descend along the item's quadrants to the cell that holds the items.
    const QuadTreeNode<Point>* node = points.root();
    while (node->items.empty())
        node = node->GetChild({0.3f, 0.3f});
    EXPECT_EQ(node->items.size(), 5u);
    EXPECT_TRUE(node->isMinimum());
    EXPECT_FALSE(node->hasChildren());

    DiscTree discs(0.5f);
    discs.Add({1, {10, 10}, 0.1f}); // sizes the root around the origin
    // The root's half width is 2 + 19.7 = 21.7. The child centred at (10.85, -10.85) would need
    // 10.65 + 1 < 10.85 on x, so the disc stays in the root.
    discs.Add({2, {0.2f, 0}, 1.0f}); // straddles the root's centre
    EXPECT_EQ(discs.root()->items, (std::vector<Disc>{{2, {0.2f, 0}, 1.0f}}));
    EXPECT_TRUE(discs.root()->hasChildren()); // the tried child stays
}

// A cell lists its own items first and then its children in the order XY, Xy, xY, xy, whatever the
// order of insertion. Disc 0 stays in the root because its radius crosses the centre lines.
TEST(QuadTree, AllItemsComeInNodeThenQuadrantOrder)
{
    DiscTree tree(1);
    tree.Add({2, {5, 5}, 0});       // XY
    tree.Add({0, {0.5f, 0.5f}, 2}); // does not fit below the root
    tree.Add({1, {-5, -5}, 0});     // xy
    tree.Add({3, {-5, 5}, 0});      // xY
    tree.Add({4, {5, -5}, 0});      // Xy
    std::vector<int> order;
    for (const Disc& d : tree.root()->GetAllItems())
        order.push_back(d.id);
    EXPECT_EQ(order, (std::vector<int>{0, 2, 4, 3, 1}));
}

TEST(QuadTree, CloseItemsAreStrictlyInsideTheRadius)
{
    PointTree tree(1);
    tree.Add({1, {3, 0}});
    tree.Add({2, {0, 2}});
    EXPECT_EQ(Ids(tree.GetCloseItems({0, 0}, 3)), (std::vector<int>{2}));
    EXPECT_EQ(Ids(tree.GetCloseItems({0, 0}, 3.001f)), (std::vector<int>{1, 2}));
    // Squaring alone would turn -100 into a radius that matches both items, so the sign has to
    // count. NaN must find nothing either.
    for (float r : {0.0f, -100.0f, NAN})
        EXPECT_TRUE(tree.GetCloseItems({0, 0}, r).empty()) << r;
    EXPECT_TRUE(PointTree(1).GetCloseItems({0, 0}, 10).empty());
}

// A cell wholly inside the circle hands over its items untested, and a root wholly outside ends
// the query, so neither query reads a position. Adding items does read them, which is why the
// counter is cleared first.
TEST(QuadTree, ACircleCoveringACellTakesItsItemsWithoutDistanceTests)
{
    PointTree tree(1);
    for (int i = 0; i < 20; ++i)
        tree.Add({i, {static_cast<float>(i % 5), static_cast<float>(i / 5)}});
    tree.posReads = 0;
    EXPECT_EQ(tree.GetCloseItems({0, 0}, 1000).size(), 20u);
    EXPECT_EQ(tree.posReads, 0);

    tree.posReads = 0;
    EXPECT_TRUE(tree.GetCloseItems({5000, 5000}, 1).empty()); // pruned at the root
    EXPECT_EQ(tree.posReads, 0);
}

TEST(QuadTree, AVisitorCanStopTheQuery)
{
    PointTree tree(1);
    for (int i = 0; i < 10; ++i)
        tree.Add({i, {static_cast<float>(i), 0}});
    int visited = 0;
    // Returning false ends the query: the third call compares 3 < 3, so the other seven items are
    // not visited.
    tree.GetCloseItems({0, 0}, 100, [&visited](const Point&) { return ++visited < 3; });
    EXPECT_EQ(visited, 3);
}

TEST(QuadTree, RemoveTakesOneCopyAndIgnoresMissingItems)
{
    PointTree tree(1);
    EXPECT_FALSE(tree.Remove({1, {0, 0}}));
    tree.Add({1, {2, 2}});
    tree.Add({1, {2, 2}});
    tree.Add({2, {-7, 3}});
    const auto before = tree.root()->GetAllItems();
    const int nodes = tree.nodesPool().totalItemsCount() - tree.nodesPool().idleCount();

    // The same position with another id, then the same id at another position: both parts have to
    // match.
    EXPECT_FALSE(tree.Remove({3, {2, 2}}));
    EXPECT_FALSE(tree.Remove({2, {7, 3}}));
    EXPECT_EQ(tree.root()->GetAllItems(), before);

    EXPECT_TRUE(tree.Remove({1, {2, 2}}));
    EXPECT_EQ(Ids(tree.root()->GetAllItems()), (std::vector<int>{1, 2}));
    EXPECT_TRUE(tree.Remove({1, {2, 2}}));
    EXPECT_TRUE(tree.Remove({2, {-7, 3}}));
    EXPECT_TRUE(tree.root()->GetAllItems().empty());
    EXPECT_EQ(tree.nodesPool().totalItemsCount() - tree.nodesPool().idleCount(), nodes); // cells stay
}

// The pool starts with 100 cells and grows on demand. Clear has to return the whole tree, so that
// building the same tree again creates no new cell.
TEST(QuadTree, NodesComeFromThePoolAndGoBackOnClear)
{
    PointTree tree(0.5f);
    EXPECT_EQ(tree.nodesPool().totalItemsCount(), 100);
    EXPECT_EQ(tree.nodesPool().idleCount(), 100);

    std::mt19937 random(3);
    std::uniform_real_distribution<float> coordinate(-500, 500);
    std::vector<Point> points;
    for (int i = 0; i < 400; ++i)
        points.push_back({i, {coordinate(random), coordinate(random)}});
    for (const Point& p : points)
        tree.Add(p);
    const int created = tree.nodesPool().totalItemsCount();
    EXPECT_GT(created, 100);

    tree.Clear();
    EXPECT_EQ(tree.root(), nullptr);
    EXPECT_EQ(tree.nodesPool().idleCount(), created);
    for (const Point& p : points)
        tree.Add(p);
    EXPECT_EQ(tree.nodesPool().totalItemsCount(), created); // all reused
    EXPECT_EQ(tree.root()->GetAllItems().size(), points.size());
}

TEST(QuadTree, RejectsPositionsThatFitNowhere)
{
    EXPECT_THROW(PointTree(0), std::invalid_argument);
    EXPECT_THROW(PointTree(-1), std::invalid_argument);

    PointTree tree(1);
    tree.Add({1, {1, 1}});
    EXPECT_THROW(tree.Add({2, {NAN, 0}}), std::invalid_argument);
    EXPECT_THROW(tree.Add({3, {0, INFINITY}}), std::invalid_argument);
    EXPECT_EQ(Ids(tree.GetCloseItems({0, 0}, 10)), (std::vector<int>{1}));

    // A containment test that never holds, and a root that would overflow the float range.
    DiscTree discs(1);
    EXPECT_THROW(discs.Add({1, {0, 0}, INFINITY}), std::runtime_error);
    EXPECT_THROW(PointTree(1).Add({1, {3e38f, 0}}), std::runtime_error);
    PointTree far(1);
    // The root's half width grows from about 2e6 here to about 5e8 for the next item, and the
    // first item must still be found at its exact position.
    far.Add({1, {1e6f, -1e6f}});
    far.Add({2, {-1e9f, 0}});
    EXPECT_EQ(Ids(far.GetCloseItems({1e6f, -1e6f}, 1)), (std::vector<int>{1}));
}

// The third callback decides whether a cell is opened. It is asked once for the root and once for
// each existing child; a refused cell goes to the first callback, and the items below it are not
// visited.
TEST(QuadTree, PartialOpeningStopsAtClosedNodes)
{
    PointTree tree(1);
    tree.Add({1, {10, 10}});  // root half width 23.7
    tree.Add({2, {-10, -10}});
    tree.Add({3, {0.5f, 0.5f}});
    std::vector<float> closedWidths;
    std::vector<int> items;
    int opened = 0;
    tree.IteratePartialOpening([&](const QuadTreeNode<Point>& node) { closedWidths.push_back(node.halfWidth); },
                               [&](const Point& p) { items.push_back(p.id); },
                               [&](const QuadTreeNode<Point>& node) {
                                   ++opened;
                                   return node.halfWidth > 20;
                               });
    // Only the root opens; its children (half width 11.85) are reported closed, holding every item.
    EXPECT_EQ(items, std::vector<int>{});
    EXPECT_EQ(closedWidths.size(), static_cast<size_t>(std::count_if(
                                       tree.root()->children.begin(), tree.root()->children.end(),
                                       [](auto* c) { return c != nullptr; })));
    for (float w : closedWidths)
        EXPECT_FLOAT_EQ(w, 11.85f);
    EXPECT_EQ(opened, 1 + static_cast<int>(closedWidths.size()));

    items.clear();
    tree.IteratePartialOpening([](const QuadTreeNode<Point>&) { FAIL(); },
                               [&](const Point& p) { items.push_back(p.id); },
                               [](const QuadTreeNode<Point>&) { return true; });
    std::sort(items.begin(), items.end());
    EXPECT_EQ(items, (std::vector<int>{1, 2, 3}));
}

TEST(QuadTree, DebugDrawSendsEdgesAndCrossesThroughTheTransform)
{
    PointTree tree(4);
    // The root's half width is 16 + 2 * 1.97 = 19.94, followed by 9.97 and 4.985. Half of that is
    // below the minimum size of 4, which makes three cells.
    tree.Add({1, {1, 2}}); // the item sinks two levels below the root
    const size_t nodes = static_cast<size_t>(tree.nodesPool().totalItemsCount() - tree.nodesPool().idleCount());
    ASSERT_EQ(nodes, 3u);
    struct Line {
        glm::vec3 from, to;
        glm::vec4 colour;
    };
    std::vector<Line> lines;
    const auto record = [&lines](glm::vec3 from, glm::vec3 to, glm::vec4 colour) { lines.push_back({from, to, colour}); };
    const glm::vec4 quadColour(1, 0, 0, 1);
    const glm::vec4 itemColour(0, 1, 0, 1);
    // The transform lays the plane flat at height 7, turning (1, 2) into (1, 7, 2). A cell gives
    // four edges and an item two crossing lines of length 2, one unit to each side.
    tree.DebugDraw(true, true, [](glm::vec2 p) { return glm::vec3(p.x, 7, p.y); }, 2, quadColour, itemColour, record);
    ASSERT_EQ(lines.size(), 4 * nodes + 2);
    const float h = tree.root()->halfWidth;
    for (size_t i = 0; i < 4 * nodes; ++i)
        EXPECT_EQ(lines[i].colour, quadColour);
    for (size_t i = 0; i < 4; ++i) { // the root, centred on the origin, comes first
        EXPECT_FLOAT_EQ(lines[i].from.y, 7);
        EXPECT_FLOAT_EQ(std::abs(lines[i].from.x), h);
        EXPECT_FLOAT_EQ(std::abs(lines[i].from.z), h);
        EXPECT_NE(lines[i].from, lines[i].to);
    }
    const Line& across = lines[lines.size() - 2];
    const Line& down = lines.back();
    EXPECT_EQ(across.colour, itemColour);
    EXPECT_EQ(across.from, glm::vec3(0, 7, 2));
    EXPECT_EQ(across.to, glm::vec3(2, 7, 2));
    EXPECT_EQ(down.from, glm::vec3(1, 7, 1));
    EXPECT_EQ(down.to, glm::vec3(1, 7, 3));

    lines.clear();
    tree.DebugDraw(false, true, [](glm::vec2 p) { return glm::vec3(p, 0); }, 1, quadColour, itemColour, record);
    EXPECT_EQ(lines.size(), 2u);
}

TEST(Pool, CreatesUpFrontThenReusesLastReturnedFirst)
{
    int created = 0;
    Pool<int> pool(2, [&created] { return std::make_unique<int>(created++); });
    EXPECT_EQ(pool.totalItemsCount(), 2);
    int* a = pool.Get();
    int* b = pool.Get();
    int* c = pool.Get(); // none idle: a new one
    EXPECT_EQ(pool.totalItemsCount(), 3);
    EXPECT_EQ(*c, 2);
    pool.Return(a);
    pool.Return(b);
    EXPECT_EQ(pool.Get(), b);
    EXPECT_EQ(pool.Get(), a);
    EXPECT_EQ(pool.totalItemsCount(), 3);
}

// Counts Init calls, so a test can tell that a reused node was set up again. This relies on the
// tree calling Init as a virtual function.
struct TaggedNode : QuadTreeNode<Point> {
    using QuadTreeNode::QuadTreeNode;
    int inits = 0;
    void Init(glm::vec2 center, float halfWidth) override
    {
        ++inits;
        QuadTreeNode::Init(center, halfWidth);
    }
};

class TaggedTree : public QuadTree<Point, TaggedNode> {
public:
    TaggedTree() : QuadTree(1, 8, 3) {}
    glm::vec2 GetPos(const Point& item) const override { return item.pos; }
    bool Contains(const Node& node, const Point& item) const override { return node.Contains(item.pos); }
};

TEST(QuadTree, CustomNodesComeFromThePoolAndAreInitialisedOnEachUse)
{
    TaggedTree tree;
    EXPECT_EQ(tree.nodesPool().totalItemsCount(), 3);
    tree.Add({1, {5, 5}});
    auto* root = dynamic_cast<TaggedNode*>(tree.root());
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->inits, 1);
    EXPECT_GE(root->items.capacity(), 8u);
    tree.Clear(); // the root goes back to the pool last, so it is the next one out
    tree.Add({2, {-6, 2}});
    EXPECT_EQ(tree.root(), root);
    EXPECT_EQ(root->inits, 2);
    // For (-6, 2) the larger coordinate, 6, counts and not the distance of about 6.32.
    EXPECT_FLOAT_EQ(root->halfWidth, 4 + 6 * 1.97f);
}

// Compares 200 queries with a plain scan over the same points. The fixed seed repeats the
// sequence, so a failing query can be run again.
TEST(QuadTree, CloseItemsMatchABruteForceScan)
{
    std::mt19937 random(42);
    std::uniform_real_distribution<float> coordinate(-300, 300);
    std::uniform_real_distribution<float> radius(0.5f, 150);
    PointTree tree(2);
    std::vector<Point> points;
    for (int i = 0; i < 3000; ++i) {
        // Some duplicates and a cluster, so cells reach the minimum size.
        const glm::vec2 pos = i % 10 == 0 ? glm::vec2(7.25f, -3.5f) + glm::vec2(coordinate(random)) * 0.001f
                                          : glm::vec2(coordinate(random), coordinate(random));
        points.push_back({i, pos});
        tree.Add(points.back());
    }
    // Drop a third so that queries also run over emptied cells.
    for (int i = 0; i < 3000; i += 3) {
        // Remove matches id and position, so it has to run before the id becomes -1, which marks
        // the point for erasing below.
        ASSERT_TRUE(tree.Remove(points[i]));
        points[i].id = -1;
    }
    std::erase_if(points, [](const Point& p) { return p.id < 0; });

    for (int q = 0; q < 200; ++q) {
        const glm::vec2 centre(coordinate(random) * 1.2f, coordinate(random) * 1.2f);
        const float r = radius(random);
        std::vector<Point> expected;
        for (const Point& p : points) {
            const glm::vec2 d = p.pos - centre;
            // Strictly less, like the query, so a point exactly on the circle is left out.
            if (glm::dot(d, d) < r * r)
                expected.push_back(p);
        }
        ASSERT_EQ(Ids(tree.GetCloseItems(centre, r)), Ids(expected)) << "query " << q;
    }
}

} // namespace
