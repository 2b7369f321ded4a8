#pragma once
#include <cstdint>

#include "platform/core/Component.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiStateHash.h"

namespace platform {

/// Where content sits in a rectangle: rows upper, middle, lower; columns left, centre, right.
enum class TextAnchor {
  UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight, LowerLeft, LowerCenter, LowerRight
};
/// The horizontal (0 left, 0.5, 1 right) or vertical (0 upper, 0.5, 1 lower) fraction of an anchor.
[[nodiscard]] inline float AlignmentOnAxis(TextAnchor a, int axis) {
  const int i = static_cast<int>(a);
  return axis == 0 ? static_cast<float>(i % 3) * 0.5f : static_cast<float>(i / 3) * 0.5f;
}

/// The sizes a rectangle asks of the layout that places it. Values below 0 say nothing.
class ILayoutElement {
 public:
  virtual ~ILayoutElement() = default;
  [[nodiscard]] virtual float LayoutMin(int /*axis*/) { return -1.0f; }
  [[nodiscard]] virtual float LayoutPreferred(int /*axis*/) { return -1.0f; }
  [[nodiscard]] virtual float LayoutFlexible(int /*axis*/) { return -1.0f; }
  /// The source with the highest priority that gives a value wins.
  [[nodiscard]] virtual int LayoutPriority() { return 0; }
};

/// Lets a child opt out of its parent's layout.
class ILayoutIgnorer {
 public:
  virtual ~ILayoutIgnorer() = default;
  [[nodiscard]] virtual bool IgnoresLayout() const = 0;
};

/// Components that size or place rectangles, run by the layout pass: every horizontal step top
/// down, then every vertical one (heights may depend on the widths just set).
class ILayoutController {
 public:
  virtual ~ILayoutController() = default;
  virtual void SetLayoutHorizontal() = 0;
  virtual void SetLayoutVertical() = 0;
};

/// Sizes given by hand, overriding what the graphics on the object would ask.
class LayoutElement : public Component, public ILayoutElement, public ILayoutIgnorer, public IHashedUiState {
 public:
  bool ignoreLayout = false;
  float minWidth = -1, minHeight = -1;
  float preferredWidth = -1, preferredHeight = -1;
  float flexibleWidth = -1, flexibleHeight = -1;
  int layoutPriority = 1;

  float LayoutMin(int axis) override { return axis == 0 ? minWidth : minHeight; }
  float LayoutPreferred(int axis) override { return axis == 0 ? preferredWidth : preferredHeight; }
  float LayoutFlexible(int axis) override { return axis == 0 ? flexibleWidth : flexibleHeight; }
  int LayoutPriority() override { return layoutPriority; }
  [[nodiscard]] bool IgnoresLayout() const override { return ignoreLayout && enabled(); }
  void HashUiState(UiStateHash& hash) const override {
    hash.Add(ignoreLayout);
    for (float v : {minWidth, minHeight, preferredWidth, preferredHeight, flexibleWidth, flexibleHeight}) hash.Add(v);
    hash.Add(layoutPriority);
  }
};

/// Reads the layout sizes of a rectangle from the components on its object.
struct LayoutUtility {
  [[nodiscard]] static float GetMinSize(const RectTransform& rect, int axis);
  /// At least the minimum size.
  [[nodiscard]] static float GetPreferredSize(const RectTransform& rect, int axis);
  [[nodiscard]] static float GetFlexibleSize(const RectTransform& rect, int axis);
  [[nodiscard]] static bool IgnoresLayout(const RectTransform& rect);
};

/// Runs the layout pass over a subtree.
struct LayoutRebuilder {
  static void ForceRebuildLayoutImmediate(RectTransform& root);
  /// Nonzero while a pass runs: sizes computed in one step of a pass may be kept for that step.
  [[nodiscard]] static uint64_t currentStep() { return step_; }

 private:
  static inline uint64_t step_ = 0;
  static inline uint64_t lastStep_ = 0;
};

/// Fits its own rectangle to the size its content asks for.
class ContentSizeFitter : public Component, public ILayoutController, public IHashedUiState {
 public:
  enum class FitMode { Unconstrained, MinSize, PreferredSize };
  FitMode horizontalFit = FitMode::Unconstrained;
  FitMode verticalFit = FitMode::Unconstrained;

  void SetLayoutHorizontal() override { Fit(0); }
  void SetLayoutVertical() override { Fit(1); }
  void HashUiState(UiStateHash& hash) const override {
    hash.Add(horizontalFit);
    hash.Add(verticalFit);
  }

 private:
  void Fit(int axis);
};

}  // namespace platform
