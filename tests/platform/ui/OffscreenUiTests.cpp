#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/render/Camera.h"
#include "platform/render/GpuHandles.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ProceduralMesh.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/Renderer.h"
#include "platform/render/Window.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasRenderer.h"
#include "platform/ui/RectMask2D.h"
#include "platform/ui/Sprite.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UIText.h"

namespace {

using namespace platform;

constexpr int kW = 270, kH = 480;  // a quarter of the reference resolution

Window* SharedWindow(std::string* why) {
  static std::unique_ptr<Window> window;
  static std::string error;
  static bool tried = false;
  if (!tried) {
    tried = true;
    setenv("SDL_VIDEODRIVER", "offscreen", 1);  // before SDL starts: no display is needed
    WindowDef def;
    def.width = kW;
    def.height = kH;
    window = Window::Create(def, &error);
  }
  if (why) *why = error;
  return window.get();
}

class OffscreenUi : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string why;
    window_ = SharedWindow(&why);
    if (!window_) GTEST_SKIP() << "no OpenGL ES 3 context: " << why;
    engine_ = std::make_unique<Engine>(EngineDef{1.0 / 60.0});
    renderer_ = std::make_unique<Renderer>(*window_);
    engine_->SetRenderBackend(renderer_.get());
    // A grey world behind the UI, drawn by a scene camera with fog on (the UI must not be fogged).
    auto* camObject = engine_->CreateObject("Main Camera");
    auto* cam = camObject->AddComponent<Camera>();
    cam->backgroundColor = {0.5f, 0.5f, 0.5f, 1.0f};
    RenderSettings::fog = true;
    RenderSettings::fogColor = {1, 0, 0, 1};
    RenderSettings::fogEndDistance = 1;
    canvasObject_ = engine_->CreateObject("Canvas");
    canvasObject_->AddComponent<Canvas>();
  }
  void TearDown() override {
    if (engine_) engine_->SetRenderBackend(nullptr);
    engine_.reset();
    renderer_.reset();
  }
  /// A graphic's rectangle under the canvas: canvas units at the 1080 x 1920 reference.
  RectTransform& Rect(const char* name, glm::vec2 pos, glm::vec2 size, SceneObject* parent = nullptr) {
    auto& rt = EnsureRectTransform(*engine_->CreateObject(name, parent ? parent : canvasObject_));
    rt.SetAnchoredPosition(pos);
    rt.SetSizeDelta(size);
    return rt;
  }
  /// The pixel at a canvas position (centre origin, reference units), y up.
  glm::u8vec4 At(const Image& img, glm::vec2 canvasPos) const {
    glm::vec2 px = canvasPos * 0.25f + glm::vec2(kW, kH) * 0.5f;
    return img.At(static_cast<int>(px.x), kH - 1 - static_cast<int>(px.y));
  }
  Image FrameAndCapture() {
    engine_->Frame();
    engine_->Frame();
    return renderer_->Capture(*engine_);
  }

  Window* window_ = nullptr;
  std::unique_ptr<Engine> engine_;
  std::unique_ptr<Renderer> renderer_;
  SceneObject* canvasObject_ = nullptr;
};

bool Near(glm::u8vec4 c, glm::ivec3 rgb, int tolerance = 6) {
  return std::abs(c.r - rgb.r) <= tolerance && std::abs(c.g - rgb.g) <= tolerance && std::abs(c.b - rgb.b) <= tolerance;
}

TEST_F(OffscreenUi, ImagesTextAndMasksDrawOverTheSceneInOneBatch) {
  auto* panel = Rect("Panel", {0, 400}, {800, 300}).sceneObject().AddComponent<UIImage>();
  panel->sprite = ProceduralSprites::RoundedRect(40);
  panel->type = UIImage::Type::Sliced;
  panel->color = {0.2f, 0.4f, 1.0f, 1.0f};
  auto* label = Rect("Label", {0, -200}, {900, 200}).sceneObject().AddComponent<UIText>();
  label->text = "HELLO";
  label->fontSize = 150;
  label->color = {1, 1, 1, 1};
  label->alignment = TextAnchor::MiddleCenter;
  auto& view = Rect("View", {0, -600}, {400, 200});
  view.sceneObject().AddComponent<RectMask2D>();
  Rect("Wide", {0, 0}, {1000, 200}, &view.sceneObject()).sceneObject().AddComponent<UIImage>()->color = {0, 1, 0, 1};
  auto* half = Rect("Half", {-300, 0}, {200, 200}).sceneObject().AddComponent<UIImage>();
  half->color = {0, 0, 0, 0.5f};

  Image img = FrameAndCapture();
  EXPECT_TRUE(Near(At(img, {0, 400}), {51, 102, 255}));         // the panel's colour inside it
  EXPECT_TRUE(Near(At(img, {0, 600}), {128, 128, 128}));        // the scene above it, unfogged
  EXPECT_TRUE(Near(At(img, {395, 545}), {128, 128, 128}, 30));  // its rounded corner lets the scene through
  int textPixels = 0, outside = 0;
  for (int y = -290; y <= -110; y += 4)
    for (int x = -440; x <= 440; x += 4) textPixels += At(img, {x, y}).r > 200;
  for (int x = -440; x <= 440; x += 4) outside += At(img, {x, -340}).r > 200;
  EXPECT_GT(textPixels, 200);
  EXPECT_EQ(outside, 0);
  EXPECT_TRUE(Near(At(img, {150, -600}), {0, 255, 0}));    // inside the mask
  EXPECT_TRUE(Near(At(img, {300, -600}), {128, 128, 128}));  // cut off by it
  EXPECT_TRUE(Near(At(img, {-300, 0}), {64, 64, 64}));     // half-transparent black over grey

  auto* cr = canvasObject_->GetComponent<CanvasRenderer>();
  EXPECT_EQ(cr->batchCount(), 1u);
  EXPECT_LE(renderer_->stats().drawCalls, 2);  // the clear of the scene camera draws nothing
}


int BrightPixels(const Image& img) {
  int n = 0;
  for (int y = 0; y < img.height; ++y)
    for (int x = 0; x < img.width; ++x) n += img.At(x, y).r > 200 && img.At(x, y).g > 200;
  return n;
}

// Glyphs live on the GPU alone: a new GL context (here simulated by a new id for the same one) must
// not leave texts drawn from an atlas that no longer holds them, not even for one frame.
TEST_F(OffscreenUi, TextDrawsAgainInTheFirstFrameOfANewContext) {
  auto* label = Rect("Label", {0, 0}, {1000, 400}).sceneObject().AddComponent<UIText>();
  label->text = "Quay";
  label->fontSize = 200;
  label->alignment = TextAnchor::MiddleCenter;
  const int before = BrightPixels(FrameAndCapture());
  ASSERT_GT(before, 300);

  const uint64_t real = gpu::LiveContext();
  gpu::SetLiveContext(gpu::NewContextId());
  engine_->Frame();
  const int after = BrightPixels(renderer_->Capture(*engine_));
  gpu::SetLiveContext(real);
  EXPECT_EQ(after, before);
}

// The sprite rows are not kept beside their GL copy: a new GL context (simulated by a new id for
// the same one) draws every sprite again from its shape, in the first frame.
TEST_F(OffscreenUi, SpritesAreDrawnAgainForANewContextInsteadOfKeptOnTheCpu) {
  const auto& tex = *UIAtlas::Instance().texture();
  auto* star = Rect("Star", {0, 0}, {400, 400}).sceneObject().AddComponent<UIImage>();
  star->sprite = ProceduralSprites::Star();
  star->color = {1, 1, 0, 1};
  const Image before = FrameAndCapture();
  ASSERT_TRUE(Near(At(before, {0, 0}), {255, 255, 0}));
  EXPECT_FALSE(tex.pixelsHeld()) << "let go once uploaded";

  const uint64_t real = gpu::LiveContext();
  gpu::SetLiveContext(gpu::NewContextId());
  engine_->Frame();
  const Image after = renderer_->Capture(*engine_);
  gpu::SetLiveContext(real);
  EXPECT_TRUE(Near(At(after, {0, 0}), {255, 255, 0}));
  EXPECT_TRUE(Near(At(after, {190, 190}), {128, 128, 128}));
  EXPECT_EQ(after.pixels, before.pixels);
  EXPECT_FALSE(tex.pixelsHeld());
}

// The atlas keeps only its sprite rows on the CPU and starts square; when glyphs fill it,
// it grows once and every text still draws.
TEST_F(OffscreenUi, TheAtlasGrowsWhenGlyphsFillItAndKeepsOnlySpritesOnTheCpu) {
  UIAtlas& atlas = UIAtlas::Instance();
  const auto& tex = *atlas.texture();
  EXPECT_EQ(tex.residentRows(), UIAtlas::kSpriteRows);
  EXPECT_EQ(tex.height(), UIAtlas::kInitialHeight);
  EXPECT_EQ(tex.pixels().size(), static_cast<size_t>(UIAtlas::kWidth) * UIAtlas::kSpriteRows);

  auto* label = Rect("Big", {0, 0}, {1080, 1920}).sceneObject().AddComponent<UIText>();
  label->horizontalOverflow = UIText::HorizontalWrap::Overflow;
  label->verticalOverflow = UIText::VerticalWrap::Overflow;
  label->alignment = TextAnchor::MiddleCenter;
  label->fontSize = 1000;  // 250 pixels on this quarter-size screen
  const std::string letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  const uint64_t generation = atlas.glyphGeneration();
  for (char c : letters) {
    label->text = std::string(1, c);
    FrameAndCapture();
  }
  EXPECT_EQ(tex.height(), UIAtlas::kMaxHeight);
  EXPECT_GT(atlas.glyphGeneration(), generation);
  EXPECT_EQ(tex.pixels().size(), static_cast<size_t>(UIAtlas::kWidth) * UIAtlas::kSpriteRows);
  // A letter drawn before the growth draws again after it.
  label->text = "A";
  EXPECT_GT(BrightPixels(FrameAndCapture()), 1000);
  // A sprite made before the growth still samples its own pixels.
  auto* star = Rect("Star", {0, 0}, {400, 400}).sceneObject().AddComponent<UIImage>();
  star->sprite = ProceduralSprites::Star();
  star->color = {1, 1, 0, 1};
  label->text.clear();
  Image img = FrameAndCapture();
  EXPECT_TRUE(Near(At(img, {0, 0}), {255, 255, 0}));
  EXPECT_TRUE(Near(At(img, {190, 190}), {128, 128, 128}));  // outside the star's points
}


// Sprites past the first sprite rows widen the sprite area (forgetting the glyphs): the sprites
// made before keep their pixels and texts still draw.
TEST_F(OffscreenUi, SpritesBeyondTheFirstRowsWidenTheSpriteAreaAndEarlierOnesStay) {
  UIAtlas& atlas = UIAtlas::Instance();
  const auto& tex = *atlas.texture();
  auto* star = Rect("Star", {0, 0}, {400, 400}).sceneObject().AddComponent<UIImage>();
  star->sprite = ProceduralSprites::Star();
  star->color = {0, 0, 1, 1};  // so that only the text is bright
  auto* label = Rect("Label", {0, -300}, {600, 200}).sceneObject().AddComponent<UIText>();
  label->text = "Hello";
  label->fontSize = 120;
  FrameAndCapture();
  const uint64_t generation = atlas.glyphGeneration();
  // Rounded rectangles of many radii: far more than the first sprite rows hold.
  for (int radius = 60; radius < 160; radius += 4) ASSERT_NE(ProceduralSprites::RoundedRect(radius), nullptr);
  EXPECT_GT(tex.residentRows(), UIAtlas::kSpriteRows);
  EXPECT_LE(tex.residentRows(), UIAtlas::kMaxHeight / 2);
  EXPECT_GT(atlas.glyphGeneration(), generation);
  label->text = "Hello!";
  Image img = FrameAndCapture();
  EXPECT_TRUE(Near(At(img, {0, 0}), {0, 0, 255}));
  EXPECT_TRUE(Near(At(img, {190, 190}), {128, 128, 128}));
  EXPECT_GT(BrightPixels(img), 500) << "the text draws";
}

// Opaque UI marks the depth buffer before the scene draws, so that nothing it covers is shaded:
// the picture is the same as without it, one occluder draw more.
TEST_F(OffscreenUi, OpaquePanelsSpareTheSceneBelowWithoutChangingThePicture) {
  auto wall = std::make_shared<Mesh>(ProceduralMesh::Quad(40, 40, {1, 0, 1, 1}));
  auto* wallObject = engine_->CreateObject("Wall");
  wallObject->transform().localPosition = {0, 0, 10};
  wallObject->AddComponent<MeshRenderer>(wall, Material::Make("unlit", {1, 1, 1, 1}));
  auto ball = std::make_shared<Mesh>(ProceduralMesh::Sphere(1.5f, 16, 12, {0, 1, 1, 1}));
  auto* ballObject = engine_->CreateObject("Ball");
  ballObject->transform().localPosition = {1.0f, 0, 8};
  ballObject->AddComponent<MeshRenderer>(ball, Material::Make("lit", {1, 1, 1, 1}));

  auto* dim = Rect("Dim", {0, 0}, {1080, 1920}).sceneObject().AddComponent<UIImage>();
  dim->color = {0, 0, 0, 0.5f};
  auto* panel = Rect("Panel", {0, 0}, {800, 900}).sceneObject().AddComponent<UIImage>();
  panel->sprite = ProceduralSprites::RoundedRect(40);
  panel->type = UIImage::Type::Sliced;
  panel->color = {1.0f, 0.95f, 0.85f, 1.0f};
  auto* label = Rect("Label", {0, 0}, {700, 200}, &panel->sceneObject()).sceneObject().AddComponent<UIText>();
  label->text = "Win";
  label->fontSize = 120;
  label->color = {0.1f, 0.1f, 0.2f, 1};

  CanvasRenderer::occludeScene = false;
  const Image plain = FrameAndCapture();
  const int plainDraws = renderer_->stats().drawCalls;
  CanvasRenderer::occludeScene = true;
  const Image spared = FrameAndCapture();
  EXPECT_EQ(renderer_->stats().drawCalls, plainDraws + 1);
  ASSERT_EQ(plain.pixels.size(), spared.pixels.size());
  EXPECT_TRUE(plain.pixels == spared.pixels);
  // The scene (fogged red here) still shows, dimmed, around the panel; the panel's colour inside it.
  EXPECT_TRUE(Near(At(spared, {480, 0}), {128, 0, 0}, 8));
  EXPECT_TRUE(Near(At(spared, {0, 300}), {255, 242, 217}, 4));
}

// With the warm-up on, the second frame also draws the overlay's untextured fills once, empty, so
// that their programs exist before a window first shows one; the picture is the same.
TEST_F(OffscreenUi, TheOverlayBuildsItsUntexturedProgramsInTheSecondFrame) {
  CanvasRenderer::warmUpPrograms = true;
  auto* badge = Rect("Badge", {0, 0}, {400, 400}).sceneObject().AddComponent<UIImage>();
  badge->sprite = ProceduralSprites::RoundedRect(40);
  badge->color = {1, 1, 1, 0.5f};
  std::vector<int> draws;
  std::vector<Image> pictures;
  for (int frame = 0; frame < 3; ++frame) {
    pictures.push_back(FrameAndCapture());
    draws.push_back(renderer_->stats().drawCalls);
  }
  const int plain = draws.back();
  EXPECT_EQ(std::count(draws.begin(), draws.end(), plain + 2), 1) << "once, an opaque and a blended fill";
  EXPECT_EQ(std::count(draws.begin(), draws.end(), plain), 2);
  EXPECT_TRUE(pictures[0].pixels == pictures[1].pixels && pictures[1].pixels == pictures[2].pixels);
}

}  // namespace
