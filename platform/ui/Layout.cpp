/*
 * Works out the sizes that components ask for and applies them to a subtree of rectangles. A
 * rebuild walks the tree twice, parents before children: the first walk runs the horizontal step
 * of the controllers, the second the vertical step, so heights can build on finished widths.
 * Controllers read sizes through LayoutUtility, which asks the enabled layout elements on an
 * object. The step number shared through LayoutRebuilder tells the two walks apart for code that
 * keeps sizes during a pass.
 */
#include "platform/ui/Layout.h"

#include <algorithm>
#include <functional>

#include "platform/core/SceneObject.h"

namespace platform {
namespace {

// The value of the highest-priority source that has one; the largest among equals.
float Resolve(const RectTransform& rect, const std::function<float(ILayoutElement&)>& get, float fallback) {
  float value = fallback;
  int priority = -1 << 30;
  for (auto& c : rect.sceneObject().components()) {
    if (c->isDestroyed() || !c->enabled()) continue;
    auto* e = IsA<ILayoutElement>(*c) ? dynamic_cast<ILayoutElement*>(c.get()) : nullptr;
    if (!e) continue;
    float v = get(*e);
    // Skipped before priorities are compared, so an unset value hides nothing: with -1 at priority
    // 1 and 40 at priority 0, the result is 40.
    if (v < 0) continue;
    int p = e->LayoutPriority();
    if (p > priority) {
      priority = p;
      value = v;
    } else if (p == priority) {
      value = std::max(value, v);
    }
  }
  return value;
}

void Visit(RectTransform& rect, const std::function<void(ILayoutController&)>& step) {
  SceneObject& o = rect.sceneObject();
  if (!o.activeInHierarchy()) return;
  // Fitters size their own rectangle before a group on the same object places the children.
  // Most objects have no controller: they cost no list.
  const auto isController = [](const Component& c) { return !c.isDestroyed() && c.enabled() && IsA<ILayoutController>(c); };
  if (std::any_of(o.components().begin(), o.components().end(), [&](auto& c) { return isController(*c); })) {
    std::vector<ILayoutController*> controllers;
    for (auto& c : o.components())
      if (isController(*c))
        if (auto* lc = dynamic_cast<ILayoutController*>(c.get())) controllers.push_back(lc);
    std::stable_partition(controllers.begin(), controllers.end(),
                          [](ILayoutController* c) { return dynamic_cast<ContentSizeFitter*>(c) != nullptr; });
    for (auto* c : controllers) step(*c);
  }
  // The size is read again on each turn because a step may change the child list.
  for (size_t i = 0; i < o.children().size(); ++i)
    if (RectTransform* child = RectTransform::Of(&o.children()[i]->transform())) Visit(*child, step);
}

}  // namespace

float LayoutUtility::GetMinSize(const RectTransform& rect, int axis) {
  return Resolve(rect, [axis](ILayoutElement& e) { return e.LayoutMin(axis); }, 0.0f);
}

float LayoutUtility::GetPreferredSize(const RectTransform& rect, int axis) {
  float preferred = Resolve(rect, [axis](ILayoutElement& e) { return e.LayoutPreferred(axis); }, 0.0f);
  // A minimum of 50 with a preferred size of 30 gives 50.
  return std::max(GetMinSize(rect, axis), preferred);
}

float LayoutUtility::GetFlexibleSize(const RectTransform& rect, int axis) {
  return Resolve(rect, [axis](ILayoutElement& e) { return e.LayoutFlexible(axis); }, 0.0f);
}

bool LayoutUtility::IgnoresLayout(const RectTransform& rect) {
  for (auto& c : rect.sceneObject().components())
    if (!c->isDestroyed())
      if (auto* i = dynamic_cast<ILayoutIgnorer*>(c.get()); i && i->IgnoresLayout()) return true;
  return false;
}

void LayoutRebuilder::ForceRebuildLayoutImmediate(RectTransform& root) {
  // Nested passes (a controller rebuilding another subtree) get steps of their own.
  const uint64_t outer = step_;
  // Numbers come from a counter that only rises, so a size kept under an earlier step cannot match
  // a later one. If the outer pass is in step 5, a nested pass takes 6 and 7, then 5 is restored
  // and the outer vertical walk takes 8.
  step_ = ++lastStep_;
  Visit(root, [](ILayoutController& c) { c.SetLayoutHorizontal(); });
  step_ = ++lastStep_;
  Visit(root, [](ILayoutController& c) { c.SetLayoutVertical(); });
  step_ = outer;
}

void ContentSizeFitter::Fit(int axis) {
  FitMode mode = axis == 0 ? horizontalFit : verticalFit;
  if (mode == FitMode::Unconstrained) return;
  auto* rect = dynamic_cast<RectTransform*>(&transform());
  if (!rect) return;
  float size = mode == FitMode::MinSize ? LayoutUtility::GetMinSize(*rect, axis) : LayoutUtility::GetPreferredSize(*rect, axis);
  // The cast relies on Axis numbering horizontal 0 and vertical 1, like the axis argument.
  rect->SetSizeWithCurrentAnchors(static_cast<RectTransform::Axis>(axis), size);
}

}  // namespace platform
