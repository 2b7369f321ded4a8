/*
 * Arranges an object's children in a row or a column. CalcAlongAxis combines the children's sizes
 * into totals, which answer the layout queries about the group itself and also guide
 * SetChildrenAlongAxis when it shares out the rectangle's actual size. Both take their children
 * from rectChildren and their sizes from GetChildSizes, so measuring and placing agree. The
 * rectangle must have its size on an axis before the children are placed along it.
 */
#include "platform/ui/LayoutGroup.h"

#include <algorithm>

#include "platform/core/SceneObject.h"
#include "platform/ui/Graphic.h"

namespace platform {

void HorizontalOrVerticalLayoutGroup::Awake() { EnsureRectTransform(sceneObject()); }

std::vector<RectTransform*> HorizontalOrVerticalLayoutGroup::rectChildren() const {
  std::vector<RectTransform*> out;
  for (auto& child : sceneObject().children()) {
    // Children skipped here take up neither room nor spacing, as measuring and placing both use
    // this list.
    if (!child->activeSelf() || child->isDestroyed()) continue;
    auto* rt = dynamic_cast<RectTransform*>(&child->transform());
    if (rt && !LayoutUtility::IgnoresLayout(*rt)) out.push_back(rt);
  }
  if (reverseArrangement) std::reverse(out.begin(), out.end());
  return out;
}

HorizontalOrVerticalLayoutGroup::ChildSizes HorizontalOrVerticalLayoutGroup::GetChildSizes(const RectTransform& child,
                                                                                         int axis) const {
  const bool control = axis == 0 ? childControlWidth : childControlHeight;
  const bool expand = axis == 0 ? childForceExpandWidth : childForceExpandHeight;
  ChildSizes s;
  if (!control) {
    // An uncontrolled child counts with its own size as both minimum and preferred, so its slot
    // never shrinks below that size.
    s.min = s.preferred = child.sizeDelta()[axis];
  } else {
    s.min = LayoutUtility::GetMinSize(child, axis);
    s.preferred = LayoutUtility::GetPreferredSize(child, axis);
    s.flexible = LayoutUtility::GetFlexibleSize(child, axis);
  }
  // Forced expansion gives a child that asks for no extra space a share of 1; one that asks for 3
  // keeps 3.
  if (expand) s.flexible = std::max(s.flexible, 1.0f);
  return s;
}

HorizontalOrVerticalLayoutGroup::Totals HorizontalOrVerticalLayoutGroup::CalcAlongAxis(int axis) const {
  const uint64_t step = LayoutRebuilder::currentStep();
  // Step 0 means that no pass is running, and then the totals are computed anew on each call,
  // since nothing marks when they go stale.
  if (step != 0 && cachedStep_[axis] == step) return cached_[axis];
  const float pad = static_cast<float>(axis == 0 ? padding.horizontal() : padding.vertical());
  // True for the width of a column and the height of a row, where children lie side by side across
  // the axis and the largest one decides instead of the sum.
  const bool alongOtherAxis = isVertical() != (axis == 1);
  Totals t{pad, pad, 0.0f};
  auto children = rectChildren();
  for (RectTransform* child : children) {
    ChildSizes s = GetChildSizes(*child, axis);
    if (alongOtherAxis) {
      t.min = std::max(s.min + pad, t.min);
      t.preferred = std::max(s.preferred + pad, t.preferred);
      t.flexible = std::max(s.flexible, t.flexible);
    } else {
      t.min += s.min + spacing;
      t.preferred += s.preferred + spacing;
      t.flexible += s.flexible;
    }
  }
  // The loop adds spacing after every child, so the last gap is taken off. Padding of 10 and three
  // children of 50 with spacing 5 give 175, then 170.
  if (!alongOtherAxis && !children.empty()) {
    t.min -= spacing;
    t.preferred -= spacing;
  }
  t.preferred = std::max(t.min, t.preferred);
  cached_[axis] = t;
  cachedStep_[axis] = step;
  return t;
}

float HorizontalOrVerticalLayoutGroup::LayoutMin(int axis) { return CalcAlongAxis(axis).min; }
float HorizontalOrVerticalLayoutGroup::LayoutPreferred(int axis) { return CalcAlongAxis(axis).preferred; }
float HorizontalOrVerticalLayoutGroup::LayoutFlexible(int axis) { return CalcAlongAxis(axis).flexible; }

float HorizontalOrVerticalLayoutGroup::GetStartOffset(int axis, float requiredSpaceWithoutPadding) const {
  const float pad = static_cast<float>(axis == 0 ? padding.horizontal() : padding.vertical());
  const float available = static_cast<RectTransform&>(transform()).rect().size()[axis];
  // The space left over is split by the alignment. In a width of 200 with 10 of padding on each
  // side, content of 100 leaves 80, and centred it starts at 10 + 40 = 50.
  const float surplus = available - (requiredSpaceWithoutPadding + pad);
  return static_cast<float>(axis == 0 ? padding.left : padding.top) + surplus * AlignmentOnAxis(childAlignment, axis);
}

namespace {
// Horizontal positions count from the parent's left edge, vertical ones from its top edge.
void SetChildAlongAxis(RectTransform& child, int axis, float pos, float size) {
  child.SetInsetAndSizeFromParentEdge(axis == 0 ? RectTransform::Edge::Left : RectTransform::Edge::Top, pos, size);
}
}  // namespace

void HorizontalOrVerticalLayoutGroup::SetChildrenAlongAxis(int axis) {
  auto* self = dynamic_cast<RectTransform*>(&transform());
  if (!self) return;
  const float size = self->rect().size()[axis];
  const bool control = axis == 0 ? childControlWidth : childControlHeight;
  const float alignment = AlignmentOnAxis(childAlignment, axis);
  const bool alongOtherAxis = isVertical() != (axis == 1);
  const float pad = static_cast<float>(axis == 0 ? padding.horizontal() : padding.vertical());
  const float innerSize = size - pad;
  auto children = rectChildren();

  if (alongOtherAxis) {
    for (RectTransform* child : children) {
      ChildSizes s = GetChildSizes(*child, axis);
      // The slot fills the inner size if the child is flexible and otherwise stops at its
      // preferred size. With 180 inside, a preferred size of 100 gives 100, or 180 when flexible,
      // while a minimum of 190 overflows to 190. The inner max keeps the upper bound from falling
      // below the lower, which clamp requires.
      const float required = std::clamp(innerSize, s.min, std::max(s.min, s.flexible > 0 ? size : s.preferred));
      const float start = GetStartOffset(axis, required);
      if (control) {
        SetChildAlongAxis(*child, axis, start, required);
      } else {
        const float childSize = child->sizeDelta()[axis];
        // An uncontrolled child keeps its size and is aligned inside the slot: 100 centred in 180
        // is shifted by 40.
        SetChildAlongAxis(*child, axis, start + (required - childSize) * alignment, childSize);
      }
    }
    return;
  }

  Totals totals = CalcAlongAxis(axis);
  float pos = static_cast<float>(axis == 0 ? padding.left : padding.top);
  float flexibleMultiplier = 0;
  const float surplus = size - totals.preferred;
  if (surplus > 0) {
    // With no flexible child the whole run is aligned as a block; the padding is subtracted
    // because GetStartOffset adds it again. Otherwise the surplus is divided per flexible unit: 60
    // over a total of 3 is 20 each, so a child with 2 gains 40.
    if (totals.flexible == 0)
      pos = GetStartOffset(axis, totals.preferred - pad);
    else
      flexibleMultiplier = surplus / totals.flexible;
  }
  float minMaxLerp = 0;
  // Places the size between the two totals: with 100 and 200, a size of 150 gives 0.5, and a child
  // with minimum 20 and preferred 60 gets 40. Below the total minimum the children keep their
  // minimums and overflow. Equal totals are skipped to avoid dividing by zero.
  if (totals.min != totals.preferred) minMaxLerp = std::clamp((size - totals.min) / (totals.preferred - totals.min), 0.0f, 1.0f);

  for (RectTransform* child : children) {
    ChildSizes s = GetChildSizes(*child, axis);
    float childSize = s.min + (s.preferred - s.min) * minMaxLerp + s.flexible * flexibleMultiplier;
    if (control) {
      SetChildAlongAxis(*child, axis, pos, childSize);
    } else {
      const float own = child->sizeDelta()[axis];
      SetChildAlongAxis(*child, axis, pos + (childSize - own) * alignment, own);
    }
    // Advances by the slot and not by the child's own size, so an uncontrolled child does not
    // shift those after it.
    pos += childSize + spacing;
  }
}

}  // namespace platform
