/*
 * Opens the game's windows on screens of five sizes and checks in screen pixels that nothing they
 * draw leaves the safe area. A second test checks that the main menu covers neither boat. Widgets
 * are measured by their laid-out corners and boats by projecting their bounds through the main
 * camera, so both end up as rectangles in the same space and can be compared. The screen size is
 * the test parameter, so both tests run once for each entry of kSizes.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "CorvaneTools/views/Locations/EndLevelWindows.h"
#include "CorvaneTools/views/Locations/MainMenuWindow.h"
#include "CorvaneTools/views/Locations/PauseWindow.h"
#include "CorvaneTools/views/Skins/SkinsWindow.h"
#include "CorvaneTools/settings/BuildMode.h"
#include "CorvaneTools/ui/MessageWindow.h"
#include "CorvaneTools/ui/UI.h"
#include "CorvaneTools/ui/Windows.h"
#include "game/boats/Ship.h"
#include "game/boats/TugMover.h"
#include "game/rateus/KeelhartRateApp.h"
#include "game/root/KeelhartRoot.h"
#include "game/scenes/GameScenes.h"
#include "platform/core/Application.h"
#include "platform/core/Engine.h"
#include "platform/core/PlayerPrefs.h"
#include "platform/ecs/World.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshRenderer.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Input.h"
#include "platform/ui/ScriptedInput.h"
#include "tests/support/HeadlessGameTest.h"
#include "tests/support/TempDir.h"

namespace {

using namespace Keelhart;
using platform::Rect;
namespace loc = CorvaneTools::ECSGame::Locations;

struct ScreenSize {
  int w, h;
};
/// The screens the game is checked at: tall phones of two densities, an old small one, and wide
/// desktop windows.
const ScreenSize kSizes[] = {{540, 960}, {1080, 1920}, {320, 480}, {1280, 720}, {960, 540}};

/// The screen rectangle (pixels; an overlay canvas's world is the screen) of a UI element.
Rect ScreenRectOf(const platform::RectTransform& rt) {
  // The limits start inside out so that the first corner replaces both. Taking the minimum and
  // maximum over the corners also gives the right bounds for a rotated element.
  glm::vec2 lo(1e9f), hi(-1e9f);
  for (const glm::vec3& c : rt.GetWorldCorners()) {
    lo = glm::min(lo, glm::vec2(c));
    hi = glm::max(hi, glm::vec2(c));
  }
  return Rect::MinMax(lo, hi);
}

/// The game scene, headless, on a screen of the given size.
class WindowSizesTest : public test_support::HeadlessGameTest, public ::testing::WithParamInterface<ScreenSize> {
 protected:
  [[nodiscard]] glm::ivec2 screenSize() const override { return {GetParam().w, GetParam().h}; }
  /// Every drawn graphic under `window`, with its screen rectangle.
  static std::vector<std::pair<const platform::Graphic*, Rect>> Drawn(const CorvaneTools::ui::Window& window) {
    // Corners depend on the layout, so it is brought up to date before any graphic is measured.
    platform::Canvas::EnsureAllLaidOut();
    std::vector<std::pair<const platform::Graphic*, Rect>> out;
    // Inactive, disabled and fully transparent graphics are left out, as they may lie anywhere
    // without the player seeing them.
    for (platform::Graphic* g : window.sceneObject().GetComponentsInChildren<platform::Graphic>(false))
      if (g->enabled() && g->color.a > 0) out.emplace_back(g, ScreenRectOf(g->rectTransform()));
    return out;
  }
  /// The screen bounds of every renderer under `object`, through the main camera.
  static Rect OnScreen(const platform::SceneObject& object) {
    const platform::Camera* camera = platform::Camera::main();
    glm::vec2 lo(1e9f), hi(-1e9f);
    for (platform::MeshRenderer* r : object.GetComponentsInChildren<platform::MeshRenderer>(false)) {
      const platform::Bounds b = r->bounds();
      for (int i = 0; i < 8; ++i) {
        // The three low bits of i choose the signs, so the loop visits all eight corners of the
        // box: i = 5 gives (1, -1, 1).
        const glm::vec3 c = b.center + b.extents * glm::vec3(i & 1 ? 1 : -1, i & 2 ? 1 : -1, i & 4 ? 1 : -1);
        // Corners of the bounding box are projected, not the mesh itself, so the rectangle can be
        // somewhat larger than the visible boat.
        const glm::vec2 p(camera->WorldToScreenPoint(c));
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
      }
    }
    return Rect::MinMax(lo, hi);
  }
  // Allows one pixel of slack on every side for rounding. The name goes into the messages, since
  // several windows are checked in one test.
  void ExpectInside(const CorvaneTools::ui::Window& window, const Rect& safe, const std::string& name) {
    ASSERT_TRUE(window.shown()) << name;
    const auto drawn = Drawn(window);
    // Without this a window that draws nothing would pass, as the loop below would have nothing to
    // check.
    EXPECT_FALSE(drawn.empty()) << name;
    for (const auto& [g, r] : drawn) {
      const bool inside = r.x >= safe.x - 1 && r.y >= safe.y - 1 && r.max().x <= safe.max().x + 1 && r.max().y <= safe.max().y + 1;
      EXPECT_TRUE(inside) << name << ": '" << g->sceneObject().name() << "' at (" << r.x << ", " << r.y << ") size (" << r.width
                          << ", " << r.height << ") leaves the safe area";
    }
  }

};

TEST_P(WindowSizesTest, EveryWindowLiesInsideTheSafeArea) {
  // A notch at the top and a home bar at the bottom on the tall screens.
  const ScreenSize s = GetParam();
  // Only upright screens get the insets: 1080 x 1920 loses 76.8 pixels at the top and 38.4 at the
  // bottom, while the wide ones keep their full height.
  const float top = s.h > s.w ? s.h * 0.04f : 0, bottom = s.h > s.w ? s.h * 0.02f : 0;
  platform::Screen::SetSafeArea(Rect{0, bottom, static_cast<float>(s.w), s.h - top - bottom});
  const Rect safe = platform::Screen::safeArea();
  // Functions are listed instead of windows, so that a window opens only when its turn comes. The
  // menu is merely looked up, because the scene starts with it shown.
  const std::vector<std::pair<std::string, std::function<CorvaneTools::ui::Window*()>>> windows = {
      {"menu", [] { return loc::MainMenuWindow::Find(); }},
      {"win", [] { return CorvaneTools::ui::Window::Show<loc::WinLevelWindow>(); }},
      {"lose", [] { return CorvaneTools::ui::Window::Show<loc::LoseLevelWindow>(); }},
      {"skins", [] { return CorvaneTools::ECSGame::SkinsWindow::Show(); }},
      {"pause", [] { return loc::PauseWindow::Show(); }},
      {"reward", [] { return CorvaneTools::ECSGame::UnlockProgressSkinWindow::Show(); }},
      {"rate-us", [] { return CorvaneTools::ui::Window::Show<KeelhartRateUsWindow>(&KeelhartRateUsWindow::WindowTemplate()); }},
      {"message", [] { return CorvaneTools::ui::MessageWindow::Show("A message that runs over two lines or so, as messages do."); }},
  };
  for (const auto& [name, show] : windows) {
    CorvaneTools::ui::Window* w = show();
    ASSERT_NE(w, nullptr) << name;
    // The win window's stars and buttons come in over its first seconds.
    Run(name == "win" ? 150 : 3);
    ExpectInside(*w, safe, name);
    // A window may be shrunk to fit a small screen but not enlarged, and not to 0.4 of its size or
    // less.
    const float scale = w->transform().localScale.x;
    EXPECT_LE(scale, 1.0f) << name;
    EXPECT_GT(scale, 0.4f) << name << ": still readable";
  }
}

TEST_P(WindowSizesTest, NoPartOfTheMenuCoversTheShipOrTheTug) {
  auto* menu = loc::MainMenuWindow::Find();
  ASSERT_TRUE(menu && menu->shown());
  Run(20);  // the camera settles on the boats
  auto* ship = engine->FindObjectOfType<Ship>();
  auto* tug = engine->FindObjectOfType<TugMover>();
  ASSERT_TRUE(ship && tug);
  const Rect boats[] = {OnScreen(ship->sceneObject()), OnScreen(tug->sceneObject())};
  const Rect screen{0, 0, static_cast<float>(GetParam().w), static_cast<float>(GetParam().h)};
  // A boat out of view would overlap no widget and let the check below pass for nothing.
  for (const Rect& b : boats) ASSERT_TRUE(b.Overlaps(screen)) << "the boats are in view";
  for (const auto& [g, r] : Drawn(*menu))
    for (const Rect& b : boats)
      EXPECT_FALSE(r.Overlaps(b)) << "'" << g->sceneObject().name() << "' covers a boat at (" << b.x << ", " << b.y << ")";
}

INSTANTIATE_TEST_SUITE_P(Sizes, WindowSizesTest, ::testing::ValuesIn(kSizes),
                         [](const ::testing::TestParamInfo<ScreenSize>& i) {
                           // Gives names such as "540x960". GoogleTest needs them unique and
                           // without spaces or punctuation.
                           return std::to_string(i.param.w) + "x" + std::to_string(i.param.h);
                         });

}  // namespace
