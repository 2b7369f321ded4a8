/*
 * Three components that fit rectangles around the notch, using the pixel height from
 * ScreenSettings. Each one sets up its anchors in Awake, so that Apply only has to move the
 * offsets. Update polls the inputs, and the `shown` fields remember what was last applied so that
 * the layout is touched only after a change.
 */
#include "CorvaneTools/ui/SafeRect.h"

#include <cmath>

#include "CorvaneTools/ui/FillParentRect.h"
#include "CorvaneTools/ui/ScreenSettings.h"
#include "CorvaneTools/ui/UIUtils.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"

namespace CorvaneTools::ui {

namespace {
platform::RectTransform* RootCanvasRect(platform::Transform& t) {
  platform::Canvas* c = UIUtils::GetRootCanvas(t);
  // Null outside a canvas, which callers have to handle.
  return c ? &c->rectTransform() : nullptr;
}
}  // namespace

void SafeRect::Awake() {
  canvasRect = RootCanvasRect(transform());
  platform::RectTransform& rt = platform::EnsureRectTransform(sceneObject());
  rect = &rt;
  rt.SetPivot(glm::vec2(0.5f));
  // Anchored to all the parent's edges, the offsets set in Apply act as plain margins.
  rt.SetAnchors(glm::vec2(0.0f), glm::vec2(1.0f));
  rt.localRotation = glm::quat(1, 0, 0, 0);
  rt.localScale = glm::vec3(1.0f);
  Apply();
}

void SafeRect::Apply() {
  platform::RectTransform* rt = rect.get();
  if (!rt) return;
  const platform::RectTransform* canvas = canvasRect.get();
  const glm::vec2 canvasSize = canvas ? canvas->rect().size() : glm::vec2(0.0f);
  const float screenHeight = static_cast<float>(platform::Screen::height());
  const float h = additionalNotchHeight + notchHeightCoef * static_cast<float>(ScreenSettings::notchHeight());
  // Converts screen pixels to canvas units: a 90 pixel notch on a 1920 pixel high screen with a
  // canvas 960 high gives 45.
  float n = h * canvasSize.y / screenHeight;
  // A zero screen height makes the division infinite or NaN, which must not reach the layout.
  if (!std::isfinite(n)) n = 0.0f;
  // Recorded before the switch, so an orientation with no case is also remembered and Update does
  // not call Apply again every frame.
  shownNotchHeight = h;
  shownScreenHeight = screenHeight;
  shownCanvasHeight = canvasSize.y;
  shownCanvasWidth = canvasSize.x;
  shownOrientation = platform::Screen::orientation();
  // offsetMin moves the left and bottom edges and offsetMax the right and top ones, where a
  // negative value moves inwards. Both are written in each case, which clears the margin left by
  // the previous orientation.
  switch (shownOrientation) {
    case platform::ScreenOrientation::Portrait:
      rt->SetOffsetMin({0, 0});
      rt->SetOffsetMax({0, -n});
      break;
    case platform::ScreenOrientation::PortraitUpsideDown:
      rt->SetOffsetMin({0, n});
      rt->SetOffsetMax({0, 0});
      break;
    case platform::ScreenOrientation::LandscapeLeft:
      rt->SetOffsetMin({n, 0});
      rt->SetOffsetMax({0, 0});
      break;
    case platform::ScreenOrientation::LandscapeRight:
      rt->SetOffsetMin({0, 0});
      rt->SetOffsetMax({-n, 0});
      break;
    default: break;
  }
}

void SafeRect::Update() {
  const platform::RectTransform* canvas = canvasRect.get();
  const glm::vec2 canvasSize = canvas ? canvas->rect().size() : glm::vec2(0.0f);
  const float h = additionalNotchHeight + notchHeightCoef * static_cast<float>(ScreenSettings::notchHeight());
  if (h != shownNotchHeight || static_cast<float>(platform::Screen::height()) != shownScreenHeight ||
      canvasSize.y != shownCanvasHeight || canvasSize.x != shownCanvasWidth || platform::Screen::orientation() != shownOrientation)
    Apply();
}

void NotchRect::Awake() {
  canvasRect = RootCanvasRect(transform());
  platform::RectTransform& rt = platform::EnsureRectTransform(sceneObject());
  rect = &rt;
  rt.SetPivot({0.5f, 1.0f});
  // Both vertical anchors sit on the parent's top edge, so the offsets alone give the height: from
  // -100 to 0 is a strip 100 tall.
  rt.SetAnchors({0.0f, 1.0f}, {1.0f, 1.0f});
  rt.localRotation = glm::quat(1, 0, 0, 0);
  rt.localScale = glm::vec3(1.0f);
  Apply();
}

void NotchRect::Apply() {
  platform::RectTransform* rt = rect.get();
  if (!rt) return;
  shownNotchHeight = additionalHeight + notchHeightCoef * static_cast<float>(ScreenSettings::notchHeight());
  rt->SetOffsetMin({0, -shownNotchHeight});
  rt->SetOffsetMax({0, 0});
}

void NotchRect::Update() {
  if (additionalHeight + notchHeightCoef * static_cast<float>(ScreenSettings::notchHeight()) != shownNotchHeight) Apply();
}

void TopShiftForNotch::Awake() {
  platform::RectTransform& rt = platform::EnsureRectTransform(sceneObject());
  rect = &rt;
  canvasRect = RootCanvasRect(transform());
  FillParentRect::Fill(rt);
}

void TopShiftForNotch::Start() {
  // Measured before the Apply below pulls the top down.
  if (platform::RectTransform* rt = rect.get()) startSize = rt->rect().size();
  Apply();
}

void TopShiftForNotch::Apply() {
  platform::RectTransform* rt = rect.get();
  const platform::RectTransform* canvas = canvasRect.get();
  if (!rt || !canvas) return;
  // The factor turns pixels into canvas units, so a resized canvas changes the result and is
  // noticed by the check below, just like a changed notch.
  float s = canvas->rect().height / static_cast<float>(platform::Screen::height()) * static_cast<float>(ScreenSettings::notchHeight());
  if (!std::isfinite(s)) s = 0.0f;
  if (s == shownNotchHeight) return;
  shownNotchHeight = s;
  rt->SetOffsetMax({0, -s});
}

void TopShiftForNotch::Update() { Apply(); }

}  // namespace CorvaneTools::ui
