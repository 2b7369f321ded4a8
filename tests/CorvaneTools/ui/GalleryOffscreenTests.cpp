#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "CorvaneTools/ui/DefaultWindowTemplates.h"
#include "CorvaneTools/ui/MessageWindow.h"
#include "CorvaneTools/ui/UiGallery.h"
#include "CorvaneTools/ui/Windows.h"
#include "CorvaneTools/ui/YesNoWindow.h"
#include "platform/core/Engine.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/Renderer.h"
#include "platform/render/Window.h"
#include "platform/ui/Input.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/UIFactory.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UIText.h"

namespace {

using namespace CorvaneTools::ui;
using platform::Image;

constexpr int kW = 540, kH = 960;

platform::Window* SharedWindow(std::string* why) {
  static std::unique_ptr<platform::Window> window;
  static std::string error;
  static bool tried = false;
  if (!tried) {
    tried = true;
    setenv("SDL_VIDEODRIVER", "offscreen", 1);  // before SDL starts: no display is needed
    platform::WindowDef def;
    def.width = kW;
    def.height = kH;
    window = platform::Window::Create(def, &error);
  }
  if (why) *why = error;
  return window.get();
}

glm::ivec3 Rgb(glm::u8vec4 c) { return {c.r, c.g, c.b}; }
glm::ivec3 Rgb(glm::vec4 c) { return glm::ivec3(glm::round(glm::vec3(c) * 255.0f)); }
bool Near(glm::ivec3 a, glm::ivec3 b, int tolerance) {
  return std::abs(a.x - b.x) <= tolerance && std::abs(a.y - b.y) <= tolerance && std::abs(a.z - b.z) <= tolerance;
}

class GalleryOffscreen : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string why;
    window_ = SharedWindow(&why);
    if (!window_) GTEST_SKIP() << "no OpenGL ES 3 context: " << why;
    engine_ = std::make_unique<platform::Engine>(platform::EngineDef{1.0 / 60.0});
    renderer_ = std::make_unique<platform::Renderer>(*window_);
    engine_->SetRenderBackend(renderer_.get());
    parts_ = UiGallery::Build(*engine_);
    for (int i = 0; i < 3; ++i) engine_->Frame();
  }
  void TearDown() override {
    if (engine_) engine_->SetRenderBackend(nullptr);
    engine_.reset();
    renderer_.reset();
  }
  /// The pixel at a screen point (origin bottom-left).
  static glm::u8vec4 At(const Image& img, glm::vec2 screen) {
    return img.At(static_cast<int>(screen.x), kH - 1 - static_cast<int>(screen.y));
  }
  /// A point of a rectangle given as fractions of it, on the screen.
  static glm::vec2 PointIn(const platform::RectTransform& rt, glm::vec2 f) {
    auto c = rt.GetWorldCorners();  // overlay canvases: world = screen pixels
    return glm::mix(glm::vec2(c[0]), glm::vec2(c[2]), f);
  }

  platform::Window* window_ = nullptr;
  std::unique_ptr<platform::Engine> engine_;
  std::unique_ptr<platform::Renderer> renderer_;
  UiGallery::Parts parts_;
};

TEST_F(GalleryOffscreen, ButtonsTextAndTheDimBackgroundDrawAsLaidOut) {
  MessageWindow* message = Window::Get<MessageWindow>();
  YesNoWindow* question = Window::Get<YesNoWindow>();
  ASSERT_NE(message, nullptr);
  ASSERT_NE(question, nullptr);
  ASSERT_TRUE(message->shown());
  ASSERT_TRUE(question->shown());
  EXPECT_TRUE(parts_.dim->activeSelf());
  Image img = renderer_->Capture(*engine_);

  // The OK button's colour inside its rectangle, left of its label.
  const auto& ok = platform::RectOf(*message->okButton);
  EXPECT_TRUE(Near(Rgb(At(img, PointIn(ok, {0.12f, 0.5f}))), Rgb(platform::UIStyle::Default().primaryColor), 3));
  const auto& no = platform::RectOf(*question->noButton);
  EXPECT_TRUE(Near(Rgb(At(img, PointIn(no, {0.12f, 0.5f}))), Rgb(platform::UIStyle::Default().dangerColor), 3));

  // Dark text pixels inside the message's label, none in the panel just under it.
  const auto& label = message->message->rectTransform();
  int inside = 0, below = 0;
  for (float fy = 0.0f; fy <= 1.0f; fy += 0.02f)
    for (float fx = 0.0f; fx <= 1.0f; fx += 0.01f) inside += At(img, PointIn(label, {fx, fy})).r < 120;
  for (float fx = 0.0f; fx <= 1.0f; fx += 0.01f) below += At(img, PointIn(label, {fx, -0.08f})).r < 120;
  EXPECT_GT(inside, 150);
  EXPECT_EQ(below, 0);

  // Behind the windows the background shows through the dim layer at its alpha.
  const glm::vec2 corner(4, 4);
  const glm::vec4 bg = parts_.background->color;
  const glm::vec4 dim = platform::UIStyle::Default().dimColor;
  const glm::vec3 expected = glm::vec3(bg) * (1.0f - dim.a) + glm::vec3(dim) * dim.a;
  EXPECT_TRUE(Near(Rgb(At(img, corner)), Rgb(glm::vec4(expected, 1.0f)), 3))
      << "dimmed background " << Rgb(At(img, corner)).x << "," << Rgb(At(img, corner)).y << "," << Rgb(At(img, corner)).z;

  // Closing the windows takes the dim layer away in the next frame's late step.
  Windows::CloseAll();
  engine_->Frame();
  EXPECT_FALSE(parts_.dim->activeSelf());
  img = renderer_->Capture(*engine_);
  EXPECT_TRUE(Near(Rgb(At(img, corner)), Rgb(bg), 3));
  const auto& play = platform::RectOf(*parts_.playButton);
  EXPECT_TRUE(Near(Rgb(At(img, PointIn(play, {0.1f, 0.5f}))), Rgb(platform::UIStyle::Default().primaryColor), 3));
}

TEST_F(GalleryOffscreen, TheWholeGalleryDrawsInAHandfulOfDrawCalls) {
  engine_->Frame();
  const platform::RenderStats& s = renderer_->stats();
  // Large panels and dims draw apart from their textured edges (cheaper fills), so a card costs
  // two draws rather than a share of one; still nowhere near one draw per widget.
  EXPECT_LE(s.drawCalls, 30);
  EXPECT_GT(s.triangles, 500);
  RecordProperty("drawCalls", s.drawCalls);
  RecordProperty("triangles", static_cast<int>(s.triangles));
}

}  // namespace
