#pragma once
#include "platform/core/Component.h"
#include "platform/ui/Input.h"
#include "platform/ui/RectTransform.h"

namespace CorvaneTools::ui {

/// Fills the root canvas minus the notch on the side the notch is on, for the orientation.
class SafeRect : public platform::Component {
 public:
  float additionalNotchHeight = 0.0f;
  float notchHeightCoef = 1.0f;
  float shownNotchHeight = -1.0f, shownScreenHeight = -1.0f, shownCanvasHeight = -1.0f, shownCanvasWidth = -1.0f;
  platform::ScreenOrientation shownOrientation = platform::ScreenOrientation::Unknown;
  platform::RectRef canvasRect, rect;

  void Awake() override;
  void Update() override;
  void Apply();
};

/// A strip as tall as the notch along the top of its parent.
class NotchRect : public platform::Component {
 public:
  float additionalHeight = 0.0f;
  float notchHeightCoef = 1.0f;
  float shownNotchHeight = -1.0f;
  platform::RectRef canvasRect, rect;

  void Awake() override;
  void Update() override;
  void Apply();
};

/// Covers its parent with the top pulled down by the notch's height in canvas units.
class TopShiftForNotch : public platform::Component {
 public:
  platform::RectRef rect, canvasRect;
  glm::vec2 startSize{0.0f};
  float shownNotchHeight = -1.0f;

  void Awake() override;
  void Start() override;
  void Update() override;
  void Apply();
};

}  // namespace CorvaneTools::ui
