// The developer panel's items that act on what is drawn, on the offscreen GL window.
#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>

#include "CorvaneTools/devtools/DebugPanel.h"
#include "CorvaneTools/devtools/FrameDebugItems.h"
#include "CorvaneTools/devtools/SceneDisablingView.h"
#include "CorvaneTools/settings/BuildMode.h"
#include "CorvaneTools/ui/TabView.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasRenderer.h"
#include "platform/ui/Input.h"
#include "platform/ui/UIFactory.h"
#include "platform/ui/UIImage.h"
#include "tests/platform/render/RenderTestSupport.h"

namespace {

using namespace CorvaneTools::devtools;

class PanelDrawingTest : public render_test::GlTest {
 protected:
  void SetUp() override {
    GlTest::SetUp();
    // A skip inside GlTest::SetUp only returns from that function, so without this check the rest
    // would run in a test already skipped.
    if (IsSkipped()) return;
    CorvaneTools::services::BuildModeSettings::UseDefaults();
    DebugPanelSettings::UseDefaults();
  }
  void TearDown() override {
    // The render resolution is static on Camera and would carry over into the next test's drawing.
    platform::Camera::SetRenderResolution(std::nullopt);
    GlTest::TearDown();
  }
  // A canvas with a tilted bar across it: its slanted edges show the resolution it is drawn at.
  platform::Canvas* TiltedBar() {
    platform::Canvas* canvas = platform::UIFactory::CreateCanvas(*engine_, "Game Canvas");
    platform::UIImage* bar = platform::UIFactory::CreateImage(&canvas->sceneObject(), "Bar", {1400, 500}, {1, 1, 1, 1});
    bar->rectTransform().localRotation = glm::angleAxis(glm::radians(30.0f), glm::vec3(0, 0, 1));
    return canvas;
  }
  // Whether every 2x2 block of window pixels is one colour (a frame drawn at half the size).
  static bool DrawnAtHalfSize(const platform::Image& img) {
    // Steps block by block, and the +1 bounds leave out an odd last row or column. A frame of one
    // flat colour passes too, so callers must also check that something was drawn.
    for (int y = 0; y + 1 < img.height; y += 2)
      for (int x = 0; x + 1 < img.width; x += 2)
        if (img.At(x, y) != img.At(x + 1, y) || img.At(x, y) != img.At(x, y + 1) || img.At(x, y) != img.At(x + 1, y + 1))
          return false;
    return true;
  }
};

TEST_F(PanelDrawingTest, AChosenResolutionIsTheOneDrawnAndScaledToTheWindow) {
  TiltedBar();
  const glm::ivec2 window = window_->drawableSize();
  // Checked first at full size, where the slant must break some blocks; otherwise the check at
  // half size would prove nothing.
  EXPECT_FALSE(DrawnAtHalfSize(FrameAndCapture())) << "the window's own size shows the slant pixel by pixel";

  const Resolution half{window.x / 2, window.y / 2, 60};
  ResolutionSwitch::Apply(half);
  const platform::Image img = FrameAndCapture();
  EXPECT_EQ(platform::Screen::width(), half.width) << "the frame did not put the window's size back";
  EXPECT_EQ(platform::Screen::height(), half.height);
  EXPECT_EQ(img.width, window.x) << "shown over the whole window";
  EXPECT_TRUE(DrawnAtHalfSize(img));
  // Makes sure the bright bar is in the picture, since an empty frame would also count as drawn at
  // half size.
  EXPECT_GT(render_test::CountBlobs(img, [](glm::u8vec4 c) { return render_test::Brightness(c) > 600; }), 0);
  EXPECT_EQ(ResolutonView::Entries(ResolutionSwitch::current()).front(), half) << "the next choice starts from it";

  // Going back to the window's size must bring back the fine edges, so the smaller size does not
  // stick.
  ResolutionSwitch::Apply({window.x, window.y, 60});
  EXPECT_FALSE(DrawnAtHalfSize(FrameAndCapture()));
}

TEST_F(PanelDrawingTest, TheSwitcherProtectsTheCameraThatDrawsTheCanvases) {
  ChromaKeyDebugView::RegisterTemplate();
  // The chroma key item is the only one listed, so the tab built on showing the panel is the one
  // that holds it.
  DebugPanelSettings::UseDefaults().itemViews = {ChromaKeyDebugView::kTemplatePath};
  platform::Canvas* game = TiltedBar();
  platform::SceneObject* scene = engine_->CreateObject("Main Camera");
  scene->AddComponent<platform::Camera>()->isMainCamera = true;
  DebugPanel* panel = DebugPanel::Create(*engine_);
  // The overlay camera is made by drawing, so a frame must run before it is asked for.
  engine_->Frame();
  platform::Camera* ui = platform::CanvasRenderer::overlayCamera();
  ASSERT_NE(ui, nullptr) << "drawing made the overlay canvases' camera";
  panel->SetShown(true);
  // Items are built once their tab is shown, and FindItem needs the built one.
  engine_->Frame();
  auto* chroma = panel->FindItem<ChromaKeyDebugView>();
  ASSERT_NE(chroma, nullptr);
  SceneDisablingView& switcher = *chroma->sceneDisabling;
  EXPECT_EQ(switcher.debugPanelCamera.get(), ui);
  EXPECT_TRUE(switcher.IsProtected(&ui->sceneObject()));
  // Calls the switcher directly, past any checkbox in a row, so the refusal has to sit in
  // SetTransformEnabled itself.
  switcher.SetTransformEnabled(&ui->sceneObject(), false);
  EXPECT_TRUE(ui->sceneObject().activeSelf()) << "every canvas, the panel's too, would vanish with it";
  EXPECT_FALSE(switcher.IsProtected(&game->sceneObject())) << "the game's own canvases can still go";
}

}  // namespace
