#pragma once
#include <vector>

#include "platform/core/Component.h"
#include "platform/ui/Layout.h"

namespace platform {

struct RectOffset {
  int left = 0, right = 0, top = 0, bottom = 0;
  [[nodiscard]] int horizontal() const { return left + right; }
  [[nodiscard]] int vertical() const { return top + bottom; }
};

/// Places the active child rectangles of its object in a row or a column. Sizes follow the
/// children's layout sizes when the group controls them: minimum sizes first, then towards the
/// preferred sizes, then spare room shared by flexibility.
class HorizontalOrVerticalLayoutGroup : public Component, public ILayoutElement, public ILayoutController, public IHashedUiState {
 public:
  RectOffset padding;
  float spacing = 0;
  TextAnchor childAlignment = TextAnchor::UpperLeft;
  bool childControlWidth = true;
  bool childControlHeight = true;
  bool childForceExpandWidth = true;
  bool childForceExpandHeight = true;
  bool reverseArrangement = false;

  [[nodiscard]] virtual bool isVertical() const = 0;
  /// The children it places, in order.
  [[nodiscard]] std::vector<RectTransform*> rectChildren() const;

  float LayoutMin(int axis) override;
  float LayoutPreferred(int axis) override;
  float LayoutFlexible(int axis) override;
  void SetLayoutHorizontal() override { SetChildrenAlongAxis(0); }
  void SetLayoutVertical() override { SetChildrenAlongAxis(1); }

  void Awake() override;
  void HashUiState(UiStateHash& hash) const override {
    hash.Add(padding);
    hash.Add(spacing);
    hash.Add(childAlignment);
    for (bool b : {childControlWidth, childControlHeight, childForceExpandWidth, childForceExpandHeight, reverseArrangement})
      hash.Add(b);
  }

 private:
  struct Totals {
    float min = 0, preferred = 0, flexible = 0;
  };
  struct ChildSizes {
    float min = 0, preferred = 0, flexible = 0;
  };
  [[nodiscard]] Totals CalcAlongAxis(int axis) const;
  // Within one step of a layout pass the totals of an axis do not change.
  mutable Totals cached_[2];
  mutable uint64_t cachedStep_[2] = {0, 0};
  [[nodiscard]] ChildSizes GetChildSizes(const RectTransform& child, int axis) const;
  [[nodiscard]] float GetStartOffset(int axis, float requiredSpaceWithoutPadding) const;
  void SetChildrenAlongAxis(int axis);
};

class HorizontalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
 public:
  [[nodiscard]] bool isVertical() const override { return false; }
};

class VerticalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
 public:
  [[nodiscard]] bool isVertical() const override { return true; }
};

}  // namespace platform
