#pragma once
#include "platform/core/Component.h"
#include "platform/ui/RectTransform.h"

namespace CorvaneTools::ui {

/// Covers its parent once, at creation: centred pivot, anchors 0..1, no rotation, unit scale, zero
/// offsets.
class FillParentRect : public platform::Component {
 public:
  platform::RectRef rect;
  static void Fill(platform::RectTransform& rect);
  void Awake() override;
};

/// Covers its parent every frame.
class FillParentRectAlways : public FillParentRect {
 public:
  void Update() override;
};

}  // namespace CorvaneTools::ui
