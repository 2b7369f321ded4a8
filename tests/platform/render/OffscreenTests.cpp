/*
 * Draws small scenes into a 96 by 160 offscreen window and judges the renderer by the pixels it
 * returns, its draw statistics and its log. Each test builds a camera and objects through the
 * fixture's helpers, runs engine frames, then captures an image and samples it at positions worked
 * out from the scene. The base fixture gives every test a fresh engine and renderer on one shared
 * window, and skips it when no GL context can be made. Later tests also count how often generated
 * textures and meshes are built, and whether shader programs come from stored binaries.
 */
#include <gtest/gtest.h>

#include <stb/stb_image.h>

#include "RenderTestSupport.h"
#include "platform/core/SceneObject.h"
#include "platform/render/Light.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/ProceduralMesh.h"
#include "platform/render/TextMesh.h"

using namespace platform;
using render_test::Brightness;
using render_test::GlTest;

namespace {

constexpr int W = render_test::OffscreenGl::kWidth;
constexpr int H = render_test::OffscreenGl::kHeight;
const glm::vec4 kBackground{0.0f, 0.0f, 0.2f, 1.0f};

class Offscreen : public GlTest {
 protected:
  // The camera is not rotated, so it looks along +z, and from z = -5 it faces objects placed at
  // the origin.
  Camera* MakeCamera(glm::vec3 pos = {0, 0, -5}, bool ortho = false) {
    SceneObject* o = engine_->CreateObject("Camera");
    o->transform().localPosition = pos;
    auto* cam = o->AddComponent<Camera>();
    cam->orthographic = ortho;
    cam->backgroundColor = kBackground;
    return cam;
  }
  // The name goes to both the object and its mesh, so a log message that names either can be
  // matched to the test's call.
  MeshRenderer* Add(const char* name, MeshData mesh, std::shared_ptr<Material> mat, glm::vec3 pos = {0, 0, 0}) {
    SceneObject* o = engine_->CreateObject(name);
    o->transform().localPosition = pos;
    return o->AddComponent<MeshRenderer>(Mesh::Make(std::move(mesh), name), std::move(mat));
  }
  /// A red quad that fills the middle of the orthographic view of size 5.
  static MeshData RedQuad() {
    // At orthographic size 5 the view is 10 units high and 10 * 96 / 160 = 6 wide, so this 8 by 8
    // quad overfills the width and leaves one unit of background above and below. The indices run
    // clockwise as seen from -z, which keeps the quad from being culled.
    MeshData quad;
    quad.positions = {{-4, -4, 0}, {-4, 4, 0}, {4, 4, 0}, {4, -4, 0}};
    quad.colors.assign(4, {1, 0, 0, 1});
    quad.indices = {0, 1, 2, 0, 2, 3};
    return quad;
  }
  // The background's blue of 0.2 becomes 51 in eight bits, hence the window of 41 to 59; red and
  // green must stay near zero.
  static bool IsBackground(glm::u8vec4 c) { return c.r < 10 && c.g < 10 && c.b > 40 && c.b < 60; }
};

/// Turns fog off while its camera draws and back on afterwards.
class FogOff : public Component {
 public:
  // The fog switch is global, so its value is kept from this hook until the matching OnPostRender;
  // without that, cameras drawn later would lose their fog too.
  void OnPreRender(Camera&) override {
    saved_ = RenderSettings::fog;
    RenderSettings::fog = false;
  }
  void OnPostRender(Camera&) override { RenderSettings::fog = saved_; }

 private:
  bool saved_ = false;
};

}  // namespace

TEST_F(Offscreen, ColouredTriangleIsRightSideUpOnScreenAndInThePng) {
  MakeCamera({0, 0, -5}, true)->orthographicSize = 5.0f;
  // A triangle in the upper half, clockwise as the camera sees it.
  MeshData tri;
  tri.positions = {{-2, 1, 0}, {0, 4, 0}, {2, 1, 0}};
  tri.colors.assign(3, {1, 0, 0, 1});
  tri.indices = {0, 1, 2};
  Add("tri", tri, Material::Make("unlit"));

  Image img = FrameAndCapture();
  ASSERT_EQ(img.width, W);
  ASSERT_EQ(img.height, H);
  // World y = 2 is 3/10 of the way down from the top; y = -2 is in the empty lower half.
  glm::u8vec4 inside = img.At(W / 2, H * 3 / 10), below = img.At(W / 2, H * 7 / 10);
  EXPECT_GT(inside.r, 240);
  EXPECT_LT(inside.g, 15);
  EXPECT_TRUE(IsBackground(below)) << int(below.r) << "," << int(below.g) << "," << int(below.b);
  EXPECT_EQ(renderer_->stats().drawCalls, 1);
  EXPECT_EQ(renderer_->stats().triangles, 1);

  // Seen from behind, the same triangle is culled.
  Camera* cam = Camera::main();
  cam->transform().localPosition = {0, 0, 5};
  cam->transform().SetEulerAngles({0, 180, 0});
  EXPECT_TRUE(IsBackground(renderer_->Capture(*engine_).At(W / 2, H * 3 / 10)));
  // Back to the front view, since the PNG check below expects the triangle's red face.
  cam->transform().localPosition = {0, 0, -5};
  cam->transform().SetEulerAngles({0, 0, 0});

  render_test::TempDir dir;
  const auto png = dir.path() / "shot.png";
  std::string error;
  ASSERT_TRUE(renderer_->Capture(*engine_).WritePng(png, &error)) << error;
  int w = 0, h = 0, n = 0;
  unsigned char* data = stbi_load(png.c_str(), &w, &h, &n, 4);
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(w, W);
  EXPECT_EQ(h, H);
  // Four channels were requested from stbi_load, so a pixel starts at (row * W + column) * 4. Row
  // 48, column 48 gives (48 * 96 + 48) * 4 = 18624, the red byte of a point inside the triangle.
  EXPECT_GT(data[(static_cast<size_t>(H * 3 / 10) * static_cast<size_t>(W) + W / 2) * 4], 240) << "the top of the PNG is the top";
  stbi_image_free(data);

  // The folder "no" does not exist, so the write has to fail and the message has to name the file.
  EXPECT_FALSE(Image(4, 4).WritePng(dir.path() / "no" / "such.png", &error));
  EXPECT_NE(error.find("such.png"), std::string::npos);
}

TEST_F(Offscreen, LitBoxIsBrighterOnItsLightFacingSide) {
  MakeCamera({0, 0, -6});
  MeshRenderer* box = Add("box", ProceduralMesh::Box({2, 2, 2}, {0.8f, 0.8f, 0.8f, 1}), Material::Make("lit"));
  // Turned so that the camera sees a left face (normal -x-z) and a right face (normal +x-z).
  box->transform().SetEulerAngles({0, 45, 0});
  SceneObject* sun = engine_->CreateObject("Sun");
  sun->AddComponent<Light>();
  sun->transform().SetEulerAngles({0, 90, 0});  // shines along +x: from the left
  RenderSettings::ambientLight = {0.2f, 0.2f, 0.2f, 1};

  Image img = FrameAndCapture();
  // The box's vertical edge lies at column 48, so columns 40 and 56 fall on different faces.
  // Brightness is the sum of three channels, at most 765, which makes the required gap of 200 more
  // than a quarter of the range.
  const glm::u8vec4 left = img.At(W / 2 - 8, H / 2), right = img.At(W / 2 + 8, H / 2);
  EXPECT_GT(Brightness(left), Brightness(right) + 200);
  EXPECT_GT(Brightness(right), 60) << "the shaded side still gets ambient light";

  // Turning the light round swaps the sides.
  sun->transform().SetEulerAngles({0, -90, 0});
  img = renderer_->Capture(*engine_);
  EXPECT_LT(Brightness(img.At(W / 2 - 8, H / 2)) + 200, Brightness(img.At(W / 2 + 8, H / 2)));
}

// A lit draw without a texture, or with the plain white one, skips the texture fetch (the
// _Untextured variant) and draws what sampling white would; a real texture still tints it, and a
// material may keep the fetch by setting the switch to 0.
TEST_F(Offscreen, LitDrawsSampleTheirTextureOnlyWhenItIsNotPlainWhite) {
  MakeCamera({0, 0, -6});
  auto mat = Material::Make("lit", {0.8f, 0.6f, 0.4f, 1});
  MeshRenderer* box = Add("box", ProceduralMesh::Box({2, 2, 2}, {1, 1, 1, 1}), mat);
  box->transform().SetEulerAngles({20, 45, 0});
  SceneObject* sun = engine_->CreateObject("Sun");
  sun->AddComponent<Light>();
  sun->transform().SetEulerAngles({30, 60, 0});
  auto centre = [&] { return FrameAndCapture().At(W / 2, H / 2); };

  // The picture without a texture is the reference for every later comparison; the same pixel is
  // read each time and nothing but the material changes.
  const glm::u8vec4 none = centre();
  mat->SetMainTexture(Texture::White());
  EXPECT_EQ(centre(), none);
  mat->SetFloat("_Untextured", 0);  // the fetch kept: sampling white changes nothing
  EXPECT_EQ(centre(), none);
  auto green = std::make_shared<Texture>(2, 2);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 2; ++x) green->SetPixel(x, y, {0, 255, 0, 255});
  // A new property set drops what was set before, so the colour is given again before the green
  // texture.
  mat->properties = MaterialProperties{};
  mat->SetColor({0.8f, 0.6f, 0.4f, 1});
  mat->SetMainTexture(green);
  const glm::u8vec4 tinted = centre();
  // The texture multiplies the colour: its red of 0 removes red altogether, while its green of 255
  // is a factor of one and leaves green exactly as it was untextured.
  EXPECT_EQ(tinted.r, 0);
  EXPECT_EQ(tinted.g, none.g);
  EXPECT_GT(none.r, 20) << "untextured, the colour's red shows";
}

TEST_F(Offscreen, FogBlendsTowardsItsColourWithDistanceUnlessACameraTurnsItOff) {
  Camera* cam = MakeCamera({0, 0, -5});
  cam->farClipPlane = 100;
  const float depths[3] = {5, 15, 35};
  const float columns[3] = {0.2f, 0.5f, 0.8f};
  for (int i = 0; i < 3; ++i) {
    glm::vec3 at = cam->ViewportToWorldPoint({columns[i], 0.5f, depths[i]});
    // The size grows with the depth, so the three quads look equally large on screen and each
    // sampled column falls well inside its own quad.
    const float size = depths[i] * 0.2f;
    Add("quad", ProceduralMesh::Quad(size, size, {1, 1, 1, 1}), Material::Make("unlit"), at);
  }
  RenderSettings::fog = true;
  RenderSettings::fogColor = {0, 1, 0, 1};
  RenderSettings::fogStartDistance = 0;
  RenderSettings::fogEndDistance = 40;

  auto sample = [&](const Image& img, int i) { return img.At(static_cast<int>(columns[i] * W), H / 2); };
  Image img = FrameAndCapture();
  // Starts above the largest channel value so that the first quad passes through the same
  // comparison. The expected reds are 255 * 35 / 40 = 223, 255 * 25 / 40 = 159 and 255 * 5 / 40 =
  // 32, each more than 20 below the one before.
  int lastRed = 256;
  for (int i = 0; i < 3; ++i) {
    const glm::u8vec4 c = sample(img, i);
    SCOPED_TRACE(i);
    EXPECT_GT(c.g, 240) << "white and green both have full green";
    EXPECT_LT(c.r, lastRed - 20) << "farther is greener";
    // Linear fog: the share of the own colour is (end - depth) / (end - start).
    EXPECT_NEAR(c.r, 255.0f * (40 - depths[i]) / 40, 6.0f);
    lastRed = c.r;
  }

  // The component sits on the camera's own object, where its hooks run around that camera's
  // drawing. The white quads must then show their full red at every depth.
  cam->sceneObject().AddComponent<FogOff>();
  img = renderer_->Capture(*engine_);
  for (int i = 0; i < 3; ++i) EXPECT_GT(sample(img, i).r, 245) << i;
  EXPECT_TRUE(RenderSettings::fog) << "restored after the camera drew";
}

TEST_F(Offscreen, TextLabelDrawsGlyphPixelsInsideItsRectangle) {
  if (!Font::Default()) GTEST_SKIP() << "no font";
  // One world unit per pixel.
  MakeCamera({0, 0, -5}, true)->orthographicSize = H / 2.0f;
  auto* text = engine_->CreateObject("label")->AddComponent<TextMesh>();
  text->text = "Keelhart";
  text->fontSize = 18;
  text->anchor = TextAnchor::MiddleCenter;
  text->color = {1, 1, 0, 1};
  const auto [mn, mx] = text->LocalRect();
  // An empty rectangle would make the pixel checks below meaningless, so the test stops here if
  // the text has no real width.
  ASSERT_GT(mx.x - mn.x, 20.0f);

  Image img = FrameAndCapture();
  int inside = 0, outside = 0;
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      const glm::u8vec4 c = img.At(x, y);
      const bool glyph = c.r > 128 && c.g > 128;
      // Converts a pixel's centre to world units: the origin is the middle of the image, and rows
      // count downwards while y goes up. Pixel (48, 80) becomes (0.5, -0.5).
      const float lx = static_cast<float>(x) + 0.5f - W / 2.0f, ly = H / 2.0f - (static_cast<float>(y) + 0.5f);
      // The label stands at the origin, so its local rectangle can be compared with world
      // positions directly. One unit of slack, here one pixel, allows for glyph edges.
      const bool inRect = lx >= mn.x - 1 && lx <= mx.x + 1 && ly >= mn.y - 1 && ly <= mx.y + 1;
      (inRect ? inside : outside) += glyph;
    }
  // Without this lower bound a label that drew nothing would pass the check for stray pixels.
  EXPECT_GT(inside, 60);
  EXPECT_EQ(outside, 0);
}

// A system with nothing alive draws once, empty, from the second frame: its program is built
// while the screen is still rather than in the frame its first burst shows.
TEST_F(Offscreen, AParticleSystemBuildsItsProgramBeforeItsFirstParticle) {
  MakeCamera({0, 0, -5});
  // Skipping unchanged frames collects the draws twice a frame: the empty draw must still be issued.
  for (bool skipUnchanged : {false, true}) {
    SCOPED_TRACE(skipUnchanged ? "skipping unchanged frames" : "drawing every frame");
    renderer_->SetSkipUnchangedFrames(skipUnchanged);
    // Taken before the system exists, as the picture its empty draw must leave unchanged.
    const Image empty = renderer_->Capture(*engine_);
    auto* ps = engine_->CreateObject("later")->AddComponent<ParticleSystem>();
    ps->emission.rateOverTime = 0;
    // Holds in the first pass of the loop alone. There the frames draw 0, 1 and 0 times; in the
    // second pass the engine has already run, so the system's first frame is expected to draw and
    // the next one not.
    if (engine_->frameCount() == 0) {
      engine_->Frame();
      EXPECT_EQ(renderer_->stats().drawCalls, 0) << "not in the first frame";
    }
    engine_->Frame();
    EXPECT_EQ(ps->particleCount(), 0);
    EXPECT_EQ(renderer_->stats().drawCalls, 1);
    EXPECT_EQ(renderer_->Capture(*engine_).pixels, empty.pixels);
    engine_->Frame();
    EXPECT_EQ(renderer_->stats().drawCalls, 0) << "once";
    // Keeps this pass's system out of the next pass, which counts draw calls for its own system.
    ps->sceneObject().SetActive(false);
  }
}

TEST_F(Offscreen, ParticleBurstDrawsOneSpritePerVisibleParticle) {
  MakeCamera({0, 0, -5}, true)->orthographicSize = H / 2.0f;
  for (ParticleRenderMode mode : {ParticleRenderMode::Billboard, ParticleRenderMode::Mesh}) {
    SCOPED_TRACE(mode == ParticleRenderMode::Billboard ? "billboard" : "mesh");
    auto* ps = engine_->CreateObject("burst")->AddComponent<ParticleSystem>();
    ps->main.startSpeed = 0.0f;
    ps->main.startSize = 10.0f;
    // Far longer than the single fixed step of 0.02 seconds, so no particle dies before the
    // capture.
    ps->main.startLifetime = 10.0f;
    ps->main.startColor = glm::vec4(1, 1, 0, 1);
    ps->emission.rateOverTime = 0;
    ps->emission.bursts = {ParticleBurst{0, 5, 5, 1, 0.01f}};
    if (mode == ParticleRenderMode::Mesh) {
      ps->renderer.renderMode = mode;
      ps->renderer.mesh = Mesh::Make(ProceduralMesh::Coin(0.5f, 0.1f, 16, {1, 1, 1, 1}));
      ps->sharedMaterial = Material::Make("unlit");
    }
    engine_->Frame();
    ASSERT_EQ(ps->particleCount(), 5);
    std::vector<Particle> p(ps->particles());
    // One unit is one pixel here, so the sprites stand at x = -32, -16, 0, 16 and 32. With a size
    // of 10 that leaves gaps of about 6 pixels, enough for the blob count to keep them apart.
    for (size_t i = 0; i < p.size(); ++i) p[i].position = {-32.0f + 16.0f * static_cast<float>(i), 20, 0};
    p[4].startSize = 0;  // hidden, still alive
    // The vector is a copy, so the new positions and the zero size take effect only when it is
    // handed back.
    ps->SetParticles(p);

    Image img = renderer_->Capture(*engine_);
    EXPECT_EQ(render_test::CountBlobs(img, [](glm::u8vec4 c) { return c.r > 100 && c.g > 100; }), 4);
    // Removed at once, or its sprites would be counted again in the next render mode.
    engine_->DestroyImmediate(&ps->sceneObject());
  }
}

TEST_F(Offscreen, DepthOnlyCameraDrawsItsLayerOverTheWorld) {
  Camera* world = MakeCamera({0, 0, -5}, true);
  // The two masks are complements, so each object is drawn by exactly one camera; that is why two
  // objects give two draw calls in total.
  world->cullingMask = ~(1u << Layers::UI);
  Camera* ui = MakeCamera({0, 0, -5}, true);
  ui->depth = 1;
  ui->clearFlags = CameraClearFlags::DepthOnly;
  ui->cullingMask = 1u << Layers::UI;
  Add("wall", ProceduralMesh::Quad(20, 20, {1, 0, 0, 1}), Material::Make("unlit"));
  // Farther than the wall, but drawn by the later camera after its depth clear.
  MeshRenderer* badge = Add("badge", ProceduralMesh::Quad(2, 2, {1, 1, 1, 1}), Material::Make("unlit"), {0, 0, 10});
  badge->layer = Layers::UI;

  Image img = FrameAndCapture();
  EXPECT_EQ(img.At(W / 2, H / 2), glm::u8vec4(255, 255, 255, 255));
  // The badge covers only the middle. Near the corner the wall must survive, which shows that the
  // second camera cleared depth but not colour.
  EXPECT_EQ(img.At(2, 2), glm::u8vec4(255, 0, 0, 255));
  EXPECT_EQ(renderer_->stats().cameras, 2);
  EXPECT_EQ(renderer_->stats().drawCalls, 2);
}

TEST_F(Offscreen, BrokenShadersAndMeshesAreReportedAndSkipped) {
  render_test::LogCapture log;
  MakeCamera({0, 0, -5}, true);
  Add("good", ProceduralMesh::Quad(1, 1), Material::Make("unlit"));
  Add("noShader", ProceduralMesh::Quad(1, 1), Material::Make("no-such-shader"));
  MeshData bad = ProceduralMesh::Quad(1, 1);
  // Far past the quad's few vertices, so the mesh has to be refused before it is drawn. The intact
  // quad beside it shows that one faulty object does not stop the others.
  bad.indices[2] = 1000;
  Add("badIndices", bad, Material::Make("unlit"));

  // Two frames, because a fault reported on every frame would show up as more than two errors in
  // the count below.
  engine_->Frame();
  engine_->Frame();
  EXPECT_EQ(renderer_->stats().drawCalls, 1);
  EXPECT_TRUE(log.Has({"no-such-shader.vert"}));
  EXPECT_TRUE(log.Has({"badIndices", "index 2 is 1000"}));
  size_t errors = 0;
  for (const auto& m : log.messages) errors += m.type == LogType::Error;
  EXPECT_EQ(errors, 2u) << "each fault is reported once, not every frame";
}

TEST_F(Offscreen, StatisticsAndPeriodicScreenshots) {
  MakeCamera();
  Add("a", ProceduralMesh::Box({1, 1, 1}, {1, 1, 1, 1}), Material::Make("lit"));
  Add("b", ProceduralMesh::Box({1, 1, 1}, {1, 1, 1, 1}), Material::Make("lit"), {1, 0, 0});
  render_test::TempDir dir;
  renderer_->SetScreenshotEvery(2, dir.path() / "shot.png");
  // Starts the summary afresh, so it covers exactly the four frames that follow.
  renderer_->ResetStats();
  for (int i = 0; i < 4; ++i) engine_->Frame();
  const RenderStatsSummary s = renderer_->summary();
  EXPECT_EQ(s.frames, 4);
  // The summary gives values per frame, not totals: two boxes are 2 draw calls and 2 * 12 = 24
  // triangles, whatever the number of frames.
  EXPECT_EQ(s.drawCalls, 2.0);
  EXPECT_EQ(s.triangles, 24.0);
  EXPECT_GT(s.cpuFrameMs, 0.0);
  EXPECT_GE(s.maxCpuFrameMs, s.cpuFrameMs);
  // File names carry the frame number padded to six digits; with an interval of 2, frames 2 and 4
  // are written and frame 3 is not.
  EXPECT_TRUE(std::filesystem::exists(dir.path() / "shot-000002.png"));
  EXPECT_TRUE(std::filesystem::exists(dir.path() / "shot-000004.png"));
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "shot-000003.png"));
}

TEST_F(Offscreen, GeneratedTextureIsDrawnWhenFirstShownAndLetGoOnceUploaded) {
  MakeCamera({0, 0, -5}, true)->orthographicSize = 5.0f;
  int made = 0;
  // The callback counts its own runs, so the test can tell when pixels are really made. Creating
  // the texture must not run it.
  auto texture = Texture::Generated(4, 4, [&made] {
    ++made;
    Image green(4, 4);
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 4; ++x) green.Set(x, y, {0, 255, 0, 255});
    return green;
  });
  auto wrongSize = Texture::Generated(4, 4, [] { return Image(2, 2); });
  EXPECT_EQ(made, 0);
  EXPECT_EQ(wrongSize->GetPixel(1, 1), glm::u8vec4(0, 0, 0, 0)) << "an image of another size gives transparency";

  MeshData quad;
  quad.positions = {{-4, -4, 0}, {-4, 4, 0}, {4, 4, 0}, {4, -4, 0}};
  quad.uvs = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
  quad.colors.assign(4, {1, 1, 1, 1});
  quad.indices = {0, 1, 2, 0, 2, 3};
  auto material = Material::Make("unlit");
  material->SetMainTexture(texture);
  Add("quad", quad, material);

  // Three frames with one run of the callback: the later frames draw from the texture already
  // uploaded.
  for (int frame = 0; frame < 3; ++frame) {
    const glm::u8vec4 centre = FrameAndCapture().At(W / 2, H / 2);
    EXPECT_GT(centre.g, 240);
    EXPECT_LT(centre.r, 15);
  }
  EXPECT_EQ(made, 1) << "drawn for the first upload only";
  EXPECT_EQ(texture->GetPixel(0, 0), glm::u8vec4(0, 255, 0, 255)) << "a read draws it again";
  EXPECT_EQ(made, 2);
  texture->EditPixels();
  EXPECT_FALSE(texture->generated()) << "an edited texture keeps its pixels";
}

TEST_F(Offscreen, GeneratedMeshDrawsFromItsGlCopyOnceItsCpuCopyIsGone) {
  MakeCamera({0, 0, -5}, true)->orthographicSize = 5.0f;
  int builds = 0;
  auto mesh = Mesh::Generated([&builds] {
    ++builds;
    return RedQuad();
  }, "quad");
  EXPECT_EQ(builds, 1) << "built once for its bounds";
  auto* object = engine_->CreateObject("quad");
  object->AddComponent<MeshRenderer>(mesh, Material::Make("unlit"));
  for (int frame = 0; frame < 3; ++frame) EXPECT_GT(FrameAndCapture().At(W / 2, H / 2).r, 240);
  EXPECT_EQ(builds, 1) << "drawing needs no CPU copy after the upload";
  // Triangle count and bounds outlive the CPU copy: 6 indices make 2 triangles and x runs from -4
  // to 4, a width of 8, without another build.
  EXPECT_EQ(mesh->triangleCount(), 2u);
  EXPECT_FLOAT_EQ(mesh->bounds().size().x, 8.0f);
  EXPECT_EQ(builds, 1);
  EXPECT_EQ(mesh->data().positions.size(), 4u) << "a read builds it again";
  EXPECT_EQ(builds, 2);
  // The read above has just built the data again, so the edit works on that copy and the count
  // stays at 2. From here on the callback can no longer reproduce the mesh, so its data has to be
  // kept.
  mesh->EditData().colors.assign(4, {0, 1, 0, 1});
  EXPECT_FALSE(mesh->generated());
  EXPECT_GT(FrameAndCapture().At(W / 2, H / 2).g, 240) << "an edited mesh keeps and draws its own data";
  EXPECT_EQ(builds, 2);
}

TEST_F(Offscreen, ProgramsLoadedFromTheirStoredBinaryDrawTheSamePicture) {
  render_test::TempDir dir;
  render_test::LogCapture log;
  const auto folder = dir.path() / "Programs";
  Shader::SetBinaryCacheFolder(folder);
  // The cache folder is a global setting. A destructor resets it even when an ASSERT leaves the
  // test early, and since this guard is declared after the temporary folder, it runs before that
  // folder is removed.
  struct CacheOff {
    ~CacheOff() { Shader::SetBinaryCacheFolder({}); }
  } off;

  MakeCamera({0, 0, -6});
  auto mat = Material::Make("lit", {0.8f, 0.5f, 0.3f, 1});
  MeshRenderer* box = Add("box", ProceduralMesh::Box({2, 2, 2}, {1, 1, 1, 1}), mat);
  box->transform().SetEulerAngles({20, 45, 0});
  SceneObject* sun = engine_->CreateObject("Sun");
  sun->AddComponent<Light>();
  sun->transform().SetEulerAngles({30, 60, 0});

  // Each fresh shader builds its programs anew in this context, as the next run would.
  auto drawWithFreshShader = [&](bool& fromCache) {
    // A new Shader object holds no programs, so the next draw must either load the stored binary
    // or build from source; fromCache tells which.
    mat->shader = std::make_shared<Shader>("lit");
    Image img = FrameAndCapture();
    // The variant the draw used: without a texture, "lit" draws with its _Untextured switch on.
    const Shader::Program* p = mat->shader->GetProgram(Shader::kPlain, 1u);
    EXPECT_NE(p, nullptr);
    fromCache = p && p->fromCache;
    return img;
  };
  // Starts as the opposite of the first expected result, so the check cannot pass on a value that
  // was never written.
  bool fromCache = true;
  const Image built = drawWithFreshShader(fromCache);
  EXPECT_FALSE(fromCache);
  ASSERT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), 1) << "its binary is stored";
  const auto file = std::filesystem::directory_iterator(folder)->path();

  const Image loaded = drawWithFreshShader(fromCache);
  EXPECT_TRUE(fromCache);
  EXPECT_EQ(loaded.pixels, built.pixels);

  // A damaged file is reported, the program built from source and its file mended.
  std::filesystem::resize_file(file, std::filesystem::file_size(file) - 3);
  const Image rebuilt = drawWithFreshShader(fromCache);
  EXPECT_FALSE(fromCache);
  EXPECT_TRUE(log.Has({file.string(), "damaged", "built from source"}));
  EXPECT_EQ(rebuilt.pixels, built.pixels);
  // Loading from the cache again proves that the damaged file was replaced. The damage itself is
  // logged, but not as an error.
  drawWithFreshShader(fromCache);
  EXPECT_TRUE(fromCache);
  EXPECT_TRUE(log.Errors().empty());
}

// A model that may never show costs nothing until it does; once on the GPU its CPU copy goes, and a
// new GL context (simulated by a new id for the same one) draws it from the data built again.
TEST_F(Offscreen, DeferredMeshIsBuiltWhenFirstShownAndDrawnAgainInANewContext) {
  MakeCamera({0, 0, -5}, true)->orthographicSize = 5.0f;
  int builds = 0;
  auto mesh = Mesh::Deferred([&builds] {
    ++builds;
    return RedQuad();
  }, "quad");
  auto* object = engine_->CreateObject("quad");
  object->AddComponent<MeshRenderer>(mesh, Material::Make("unlit"));
  // Hidden before the first frame, so no draw has asked for the mesh yet. Unlike Mesh::Generated,
  // which builds once for its bounds, a deferred mesh must not have run its callback by then.
  object->SetActive(false);
  EXPECT_TRUE(IsBackground(FrameAndCapture().At(W / 2, H / 2)));
  EXPECT_EQ(builds, 0) << "a hidden model is not built";

  object->SetActive(true);
  for (int frame = 0; frame < 2; ++frame) EXPECT_GT(FrameAndCapture().At(W / 2, H / 2).r, 240);
  EXPECT_EQ(builds, 1);
  EXPECT_FALSE(mesh->dataResident()) << "let go once uploaded";
  EXPECT_EQ(mesh->triangleCount(), 2u);
  EXPECT_FLOAT_EQ(mesh->bounds().size().x, 8.0f);

  const uint64_t real = gpu::LiveContext();
  // GL copies made under the old id no longer count as belonging to the live context, so the mesh
  // has to be uploaded again, and with its CPU copy gone that takes a second build.
  gpu::SetLiveContext(gpu::NewContextId());
  const glm::u8vec4 centre = FrameAndCapture().At(W / 2, H / 2);
  // The real id comes back right after the capture, so that teardown and later tests on the shared
  // window work under it.
  gpu::SetLiveContext(real);
  EXPECT_GT(centre.r, 240) << "uploaded again from the data built again";
  EXPECT_EQ(builds, 2);
  EXPECT_FALSE(mesh->dataResident());
}
