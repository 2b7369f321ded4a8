#pragma once
#include "platform/core/Component.h"
#include "platform/ui/RectTransform.h"

namespace CorvaneTools::ui {

/// Covers the rectangle of `vertical` on a screen taller than wide, else the one of `horizontal`
/// (when set), copying its position, anchors, anchored position and size.
class OrientationFromRect : public platform::Component {
 public:
  platform::RectRef vertical, horizontal;
  void Awake() override { Apply(); }
  void Update() override { Apply(); }
  void Apply();

 private:
  platform::RectRef _curr;
};

}  // namespace CorvaneTools::ui
