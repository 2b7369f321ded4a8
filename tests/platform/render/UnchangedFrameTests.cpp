#include <gtest/gtest.h>

#include <functional>

#include "RenderTestSupport.h"
#include "platform/core/SceneObject.h"
#include "platform/render/Light.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ProceduralMesh.h"

namespace platform {
namespace {

// With SetSkipUnchangedFrames a still picture is drawn once; whatever changes what it shows draws
// the next frame again.
class UnchangedFrames : public render_test::GlTest {
 protected:
  void SetUp() override {
    GlTest::SetUp();
    if (IsSkipped()) return;
    camera_ = engine_->CreateObject("Main Camera")->AddComponent<Camera>();
    camera_->transform().localPosition = {0, 0, -6};
    texture_ = std::make_shared<Texture>(2, 2);
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 2; ++x) texture_->SetPixel(x, y, {255, 200, 200, 255});
    material_ = Material::Make("lit", {0.8f, 0.6f, 0.4f, 1});
    material_->SetMainTexture(texture_);
    box_ = engine_->CreateObject("box")->AddComponent<MeshRenderer>(Mesh::Make(ProceduralMesh::Box({2, 2, 2}, {1, 1, 1, 1})), material_);
    box_->transform().SetEulerAngles({20, 45, 0});
    sun_ = engine_->CreateObject("Sun")->AddComponent<Light>();
    sun_->transform().SetEulerAngles({30, 60, 0});
    renderer_->SetSkipUnchangedFrames(true);
  }

  /// How many of `n` frames were drawn.
  long long Drawn(int n) {
    const long long before = renderer_->drawnFrames();
    for (int i = 0; i < n; ++i) engine_->Frame();
    return renderer_->drawnFrames() - before;
  }

  Camera* camera_ = nullptr;
  std::shared_ptr<Texture> texture_;
  std::shared_ptr<Material> material_;
  MeshRenderer* box_ = nullptr;
  Light* sun_ = nullptr;
};

TEST_F(UnchangedFrames, AStillPictureIsDrawnOnceAndEachChangeDrawsOneFrameMore) {
  EXPECT_EQ(Drawn(5), 1);
  EXPECT_FALSE(renderer_->stats().drawn);
  EXPECT_EQ(renderer_->stats().drawCalls, 1) << "a kept frame keeps its picture's figures";

  const struct {
    const char* what;
    std::function<void()> change;
  } changes[] = {
      {"the object moves", [&] { box_->transform().localPosition.x += 0.1f; }},
      {"the camera moves", [&] { camera_->transform().localPosition.y += 0.1f; }},
      {"the camera's background", [&] { camera_->backgroundColor.r += 0.1f; }},
      {"a material colour", [&] { material_->SetColor({0.2f, 0.6f, 0.4f, 1}); }},
      {"a texel", [&] { texture_->SetPixel(0, 0, {10, 20, 30, 255}); }},
      {"a property block", [&] {
         MaterialPropertyBlock block;
         block.SetColor("_Color", {1, 1, 0, 1});
         box_->SetPropertyBlock(block);
       }},
      {"the light turns", [&] { sun_->transform().SetEulerAngles({50, 60, 0}); }},
      {"the object is switched off", [&] { box_->SetEnabled(false); }},
  };
  for (const auto& c : changes) {
    c.change();
    EXPECT_EQ(Drawn(4), 1) << c.what;
    EXPECT_TRUE(Drawn(0) == 0 && !renderer_->stats().drawn) << c.what;
  }
}

TEST_F(UnchangedFrames, CapturesAndDueScreenshotsStillDrawTheirPicture) {
  const Image first = FrameAndCapture();
  EXPECT_EQ(Drawn(3), 0);
  const Image kept = renderer_->Capture(*engine_);
  EXPECT_EQ(kept.pixels, first.pixels);
  EXPECT_NE(kept.At(render_test::OffscreenGl::kWidth / 2, render_test::OffscreenGl::kHeight / 2), glm::u8vec4(camera_->backgroundColor * 255.0f))
      << "the box is in the picture";

  render_test::TempDir dir;
  renderer_->SetScreenshotEvery(2, dir.path() / "shot.png");
  EXPECT_EQ(Drawn(4), 2) << "every second frame is written, so drawn";
  renderer_->SetScreenshotEvery(0, {});

  renderer_->SetSkipUnchangedFrames(false);
  EXPECT_EQ(Drawn(3), 3) << "off, every frame draws";
}

}  // namespace
}  // namespace platform
