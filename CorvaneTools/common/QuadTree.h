#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cmath>
#include <functional>
#include <memory>
#include <stdexcept>
#include <type_traits>
#include <vector>

#include <glm/geometric.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "CorvaneTools/common/detail/Pool.h"

namespace CorvaneTools {

/// Quadrant of a child: upper case means above the centre on that axis.
enum class QuadPos : int { XY = 0, Xy = 1, xY = 2, xy = 3 };

namespace detail {

// Visitors may return bool; false stops the walk, as when a consumer stops reading a sequence.
template <class F, class T>
bool VisitItem(F& visit, const T& item)
{
    if constexpr (std::is_same_v<std::invoke_result_t<F&, const T&>, bool>) {
        return visit(item);
    } else {
        visit(item);
        return true;
    }
}

} // namespace detail

/// One square cell of a quad tree. Children are owned by the tree's node pool.
template <class T>
class QuadTreeNode {
public:
    /// The tree as its nodes see it; the concrete tree supplies GetPos and Contains for its item type.
    class QuadTree {
    public:
        /// minHalfWidth: cells whose children would be narrower than this are not split.
        explicit QuadTree(float minHalfWidth) : _minHalfWidth(minHalfWidth)
        {
            if (!(minHalfWidth > 0) || !std::isfinite(minHalfWidth))
                throw std::invalid_argument("QuadTree: minHalfWidth must be a positive finite number");
        }
        QuadTree(const QuadTree&) = delete;
        QuadTree& operator=(const QuadTree&) = delete;
        virtual ~QuadTree() = default;

        [[nodiscard]] float minHalfWidth() const { return _minHalfWidth; }

        /// Creates the child of node in the quadrant of pos and stores it there.
        virtual QuadTreeNode* CreateChild(QuadTreeNode& node, glm::vec2 pos) = 0;
        [[nodiscard]] virtual glm::vec2 GetPos(const T& item) const = 0;
        /// Whether the item belongs entirely inside the node; it must imply node.Contains(GetPos(item)).
        [[nodiscard]] virtual bool Contains(const QuadTreeNode& node, const T& item) const = 0;
        /// Destroys every child of node and empties its slots.
        virtual void ClearChildren(QuadTreeNode& node) = 0;

    private:
        float _minHalfWidth;
    };

    std::vector<T> items;
    std::array<QuadTreeNode*, 4> children{};
    glm::vec2 center{0.0f};
    float halfWidth = 0;
    QuadTree* quadTree;

    QuadTreeNode(QuadTree& quadTree, int startCapacity) : quadTree(&quadTree)
    {
        items.reserve(static_cast<size_t>(std::max(startCapacity, 0)));
    }
    QuadTreeNode(const QuadTreeNode&) = delete;
    QuadTreeNode& operator=(const QuadTreeNode&) = delete;
    virtual ~QuadTreeNode() = default;

    virtual void Init(glm::vec2 center, float halfWidth)
    {
        this->center = center;
        this->halfWidth = halfWidth;
    }

    QuadTreeNode*& XY() { return children[0]; }
    QuadTreeNode*& Xy() { return children[1]; }
    QuadTreeNode*& xY() { return children[2]; }
    QuadTreeNode*& xy() { return children[3]; }
    [[nodiscard]] QuadTreeNode* XY() const { return children[0]; }
    [[nodiscard]] QuadTreeNode* Xy() const { return children[1]; }
    [[nodiscard]] QuadTreeNode* xY() const { return children[2]; }
    [[nodiscard]] QuadTreeNode* xy() const { return children[3]; }
    [[nodiscard]] QuadTreeNode*& Child(QuadPos pos) { return children[static_cast<size_t>(pos)]; }
    [[nodiscard]] QuadTreeNode* Child(QuadPos pos) const { return children[static_cast<size_t>(pos)]; }

    [[nodiscard]] bool hasChildren() const
    {
        return std::any_of(children.begin(), children.end(), [](const QuadTreeNode* c) { return c != nullptr; });
    }
    [[nodiscard]] float childHalfWidth() const { return halfWidth * 0.5f; }
    /// A little above the circumscribed radius, so rounding never leaves a corner outside.
    [[nodiscard]] float boundingRadius() const { return halfWidth * 1.415f; }
    [[nodiscard]] bool isMinimum() const { return childHalfWidth() < quadTree->minHalfWidth(); }

    /// Strictly inside the square: a point on an edge belongs to no cell of that edge.
    [[nodiscard]] bool Contains(glm::vec2 pos) const
    {
        return std::abs(pos.x - center.x) < halfWidth && std::abs(pos.y - center.y) < halfWidth;
    }

    [[nodiscard]] QuadPos GetChildQuadPos(glm::vec2 pos) const
    {
        if (pos.x > center.x)
            return pos.y > center.y ? QuadPos::XY : QuadPos::Xy;
        return pos.y > center.y ? QuadPos::xY : QuadPos::xy;
    }

    /// The child in the quadrant of pos, or nullptr.
    [[nodiscard]] QuadTreeNode* GetChild(glm::vec2 pos) const { return Child(GetChildQuadPos(pos)); }

    /// Stores the item in the smallest cell below this one that contains it.
    void Add(glm::vec2 itemPos, const T& item)
    {
        QuadTreeNode* node = this;
        for (;;) {
            if (!node->isMinimum()) {
                QuadTreeNode* child = node->GetChild(itemPos);
                if (child == nullptr)
                    child = quadTree->CreateChild(*node, itemPos);
                if (quadTree->Contains(*child, item)) {
                    node = child;
                    continue;
                }
            }
            node->items.push_back(item);
            return;
        }
    }

    /// Removes the first copy of item found along the path of itemPos; false when there is none.
    /// Emptied cells stay in the tree.
    bool Remove(glm::vec2 itemPos, const T& item)
    {
        for (QuadTreeNode* node = this; node != nullptr; node = node->GetChild(itemPos)) {
            const auto found = std::find(node->items.begin(), node->items.end(), item);
            if (found != node->items.end()) {
                node->items.erase(found);
                return true;
            }
        }
        return false;
    }

    /// Visits own items, then each child's in QuadPos order. Returns false when the visitor stopped.
    template <class F>
    bool GetAllItems(F&& visit) const
    {
        for (const T& item : items)
            if (!detail::VisitItem(visit, item))
                return false;
        for (const QuadTreeNode* child : children)
            if (child != nullptr && !child->GetAllItems(visit))
                return false;
        return true;
    }

    [[nodiscard]] std::vector<T> GetAllItems() const
    {
        std::vector<T> result;
        GetAllItems([&result](const T& item) { result.push_back(item); });
        return result;
    }

    /// Visits the items strictly closer than r to pos; cells wholly inside the circle are visited
    /// without distance tests. A radius that is not positive finds nothing. Returns false when the
    /// visitor stopped.
    template <class F>
    bool GetCloseItems(glm::vec2 pos, float r, F&& visit) const
    {
        if (!(r > 0))
            return true;
        const float d2 = SquaredDistanceTo(pos);
        if (IsOutsideCircle(d2, r))
            return true;
        return CloseItemsOverlapping(pos, r, d2, visit);
    }

    [[nodiscard]] std::vector<T> GetCloseItems(glm::vec2 pos, float r) const
    {
        std::vector<T> result;
        GetCloseItems(pos, r, [&result](const T& item) { result.push_back(item); });
        return result;
    }

    /// Drops the items and gives every child back to the tree's pool.
    void Clear()
    {
        items.clear();
        quadTree->ClearChildren(*this);
    }

private:
    [[nodiscard]] float SquaredDistanceTo(glm::vec2 pos) const
    {
        const glm::vec2 offset = center - pos;
        return glm::dot(offset, offset);
    }

    [[nodiscard]] bool IsOutsideCircle(float d2, float r) const
    {
        const float boundR = boundingRadius();
        return d2 > (r + boundR) * (r + boundR);
    }

    /// The query below a node whose bounding circle meets the query circle; d2 is the squared
    /// distance from the node's centre to pos.
    template <class F>
    bool CloseItemsOverlapping(glm::vec2 pos, float r, float d2, F& visit) const
    {
        const float inner = std::max(0.0f, r - boundingRadius());
        if (d2 < inner * inner)
            return GetAllItems(visit);
        // The hits among up to 64 items are listed first: a branch per item that is taken about
        // half the time would cost more than the distance tests themselves.
        const float r2 = r * r;
        for (size_t first = 0; first < items.size(); first += 64) {
            const size_t count = std::min<size_t>(64, items.size() - first);
            std::array<uint8_t, 64> hits;
            size_t hitCount = 0;
            for (size_t i = 0; i < count; ++i) {
                const glm::vec2 toItem = quadTree->GetPos(items[first + i]) - pos;
                hits[hitCount] = static_cast<uint8_t>(i);
                hitCount += glm::dot(toItem, toItem) < r2;
            }
            for (size_t k = 0; k < hitCount; ++k)
                if (!detail::VisitItem(visit, items[first + hits[k]]))
                    return false;
        }
        // Children outside the circle are skipped here, through a mask for the same reason.
        std::array<float, 4> childD2{};
        unsigned overlapping = 0;
        for (unsigned quad = 0; quad < 4; ++quad) {
            if (const QuadTreeNode* child = children[quad]) {
                childD2[quad] = child->SquaredDistanceTo(pos);
                overlapping |= unsigned{!child->IsOutsideCircle(childD2[quad], r)} << quad;
            }
        }
        for (; overlapping != 0; overlapping &= overlapping - 1) {
            const auto quad = static_cast<size_t>(std::countr_zero(overlapping));
            if (!children[quad]->CloseItemsOverlapping(pos, r, childD2[quad], visit))
                return false;
        }
        return true;
    }
};

/// A loose-growing quad tree. TNode must derive from QuadTreeNode<T> and be constructible from
/// (QuadTreeNode<T>::QuadTree&, int startCapacity); the concrete tree overrides GetPos and Contains.
/// Distances are compared squared in float, so coordinates and radii should stay well below 1e19.
template <class T, class TNode = QuadTreeNode<T>>
class QuadTree : public QuadTreeNode<T>::QuadTree {
    static_assert(std::is_base_of_v<QuadTreeNode<T>, TNode>, "TNode must derive from QuadTreeNode<T>");

public:
    using Node = QuadTreeNode<T>;
    using DrawLine = std::function<void(glm::vec3 from, glm::vec3 to, glm::vec4 colour)>;
    using Transform = std::function<glm::vec3(glm::vec2)>;

    /// The standard tree: 100 pooled nodes made up front, 2 item slots reserved per node.
    explicit QuadTree(float minHalfWidth) : QuadTree(minHalfWidth, 2, 100) {}

    QuadTree(float minHalfWidth, int startNodeCapacity, int poolStartCount)
        : Node::QuadTree(minHalfWidth),
          startNodeCapacity(startNodeCapacity),
          _nodesPool(poolStartCount, [this] { return CreateNode(); })
    {
    }

    /// Grows the tree towards the item until it fits, then stores it. Throws std::invalid_argument
    /// for a position that is not finite and std::runtime_error when the item fits no node at all.
    void Add(const T& item)
    {
        const glm::vec2 p = this->GetPos(item);
        if (!std::isfinite(p.x) || !std::isfinite(p.y))
            throw std::invalid_argument("QuadTree::Add: the item's position is not finite");
        if (_root == nullptr) {
            const float halfWidth = this->minHalfWidth() * 4 + std::max(std::abs(p.x), std::abs(p.y)) * 1.97f;
            if (!std::isfinite(halfWidth))
                throw std::runtime_error("QuadTree::Add: the item fits in no node");
            _root = CreateNode(glm::vec2(0.0f), halfWidth);
        }
        while (!this->Contains(*_root, item)) {
            // A Contains that never holds would otherwise double the root forever.
            const float reach = std::max(std::abs(_root->center.x), std::abs(_root->center.y)) + _root->halfWidth;
            if (!std::isfinite(_root->halfWidth * 2) || !std::isfinite(reach))
                throw std::runtime_error("QuadTree::Add: the item fits in no node");
            _root = CreateParent(_root, p);
        }
        _root->Add(p, item);
    }

    /// Removes the item found at its current position; false when it is not there.
    bool Remove(const T& item) { return _root != nullptr && _root->Remove(this->GetPos(item), item); }

    /// Visits the items strictly closer than r to pos (see QuadTreeNode::GetCloseItems).
    template <class F>
    void GetCloseItems(glm::vec2 pos, float r, F&& visit) const
    {
        if (_root != nullptr)
            _root->GetCloseItems(pos, r, visit);
    }

    [[nodiscard]] std::vector<T> GetCloseItems(glm::vec2 pos, float r) const
    {
        return _root != nullptr ? _root->GetCloseItems(pos, r) : std::vector<T>{};
    }

    void Clear()
    {
        if (_root != nullptr)
            DestroyNode(_root);
        _root = nullptr;
    }

    /// Walks down from the root, opening a node only when openingCondition(node) holds: a closed
    /// node goes to onClosedNodeFound, an open one gives its items to onItemFound, then its children.
    template <class OnClosed, class OnItem, class OpeningCondition>
    void IteratePartialOpening(OnClosed&& onClosedNodeFound, OnItem&& onItemFound,
                               OpeningCondition&& openingCondition) const
    {
        if (_root != nullptr)
            IteratePartialOpening(*_root, onClosedNodeFound, onItemFound, openingCondition);
    }

    /// Sends each node's edges and a cross of side vertexSize at each item to drawLine, in 3D
    /// through transform.
    void DebugDraw(bool drawQuads, bool drawItems, const Transform& transform, float vertexSize, glm::vec4 quadColor,
                   glm::vec4 itemColor, const DrawLine& drawLine) const
    {
        if (_root != nullptr)
            DebugDraw(*_root, drawQuads, drawItems, transform, vertexSize, quadColor, itemColor, drawLine);
    }

    Node* CreateChild(Node& node, glm::vec2 pos) override
    {
        const QuadPos quad = node.GetChildQuadPos(pos);
        const glm::vec2 signs(quad == QuadPos::XY || quad == QuadPos::Xy ? 1.0f : -1.0f,
                              quad == QuadPos::XY || quad == QuadPos::xY ? 1.0f : -1.0f);
        Node* child = CreateNode(node.center + signs * node.childHalfWidth(), node.childHalfWidth());
        node.Child(quad) = child;
        return child;
    }

    void ClearChildren(Node& node) override
    {
        for (Node*& child : node.children) {
            if (child != nullptr)
                DestroyNode(child);
            child = nullptr;
        }
    }

    [[nodiscard]] Node* root() const { return _root; }
    [[nodiscard]] const Pool<TNode>& nodesPool() const { return _nodesPool; }

    const int startNodeCapacity;

protected:
    /// A parent twice as wide, shifted towards itemPos, with currQuad as one of its children.
    Node* CreateParent(Node* currQuad, glm::vec2 itemPos)
    {
        const glm::vec2 signs(itemPos.x > currQuad->center.x ? 1.0f : -1.0f,
                              itemPos.y > currQuad->center.y ? 1.0f : -1.0f);
        Node* parent = CreateNode(currQuad->center + signs * currQuad->halfWidth, currQuad->halfWidth * 2);
        parent->Child(parent->GetChildQuadPos(currQuad->center)) = currQuad;
        return parent;
    }

    Node* CreateNode(glm::vec2 center, float halfWidth)
    {
        TNode* node = _nodesPool.Get();
        node->Init(center, halfWidth);
        return node;
    }

    /// Empties the node and its subtree and gives them back to the pool.
    void DestroyNode(Node* node)
    {
        node->Clear();
        _nodesPool.Return(static_cast<TNode*>(node));
    }

private:
    // Not virtual: the pool fills itself while this constructor runs, before any override exists.
    std::unique_ptr<TNode> CreateNode() { return std::make_unique<TNode>(*this, startNodeCapacity); }

    template <class OnClosed, class OnItem, class OpeningCondition>
    static void IteratePartialOpening(const Node& node, OnClosed& onClosedNodeFound, OnItem& onItemFound,
                                      OpeningCondition& openingCondition)
    {
        if (!openingCondition(node)) {
            onClosedNodeFound(node);
            return;
        }
        for (const T& item : node.items)
            onItemFound(item);
        for (const Node* child : node.children)
            if (child != nullptr)
                IteratePartialOpening(*child, onClosedNodeFound, onItemFound, openingCondition);
    }

    void DebugDraw(const Node& node, bool drawQuads, bool drawItems, const Transform& transform, float vertexSize,
                   glm::vec4 quadColor, glm::vec4 itemColor, const DrawLine& drawLine) const
    {
        if (drawQuads) {
            const float h = node.halfWidth;
            const glm::vec3 corners[4] = {transform(node.center + glm::vec2(-h, -h)),
                                          transform(node.center + glm::vec2(h, -h)),
                                          transform(node.center + glm::vec2(h, h)),
                                          transform(node.center + glm::vec2(-h, h))};
            for (int i = 0; i < 4; ++i)
                drawLine(corners[i], corners[(i + 1) % 4], quadColor);
        }
        if (drawItems) {
            const float arm = vertexSize * 0.5f;
            for (const T& item : node.items) {
                const glm::vec2 p = this->GetPos(item);
                drawLine(transform(p - glm::vec2(arm, 0)), transform(p + glm::vec2(arm, 0)), itemColor);
                drawLine(transform(p - glm::vec2(0, arm)), transform(p + glm::vec2(0, arm)), itemColor);
            }
        }
        for (const Node* child : node.children)
            if (child != nullptr)
                DebugDraw(*child, drawQuads, drawItems, transform, vertexSize, quadColor, itemColor, drawLine);
    }

    Pool<TNode> _nodesPool;
    Node* _root = nullptr;
};

} // namespace CorvaneTools
