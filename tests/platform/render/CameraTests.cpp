/*
 * Tests cameras on a 200 by 400 screen: mapping points to the screen and back, choosing the main
 * camera and ordering the active ones, and building the sorted, culled list of what one camera
 * draws. Cameras start at z = -10 looking along +z, so an object's depth is its z plus 10. The
 * screen size is static on Camera rather than held by the fixture, so TearDown has to set it again
 * for tests that run later in the same process.
 */
#include <gtest/gtest.h>

#include "RenderTestSupport.h"
#include "platform/core/SceneObject.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ProceduralMesh.h"
#include "platform/render/Renderer.h"

using namespace platform;

namespace {

class CameraFixture : public ::testing::Test {
 protected:
  void SetUp() override { Camera::SetScreenSize({200, 400}); }
  void TearDown() override { Camera::SetScreenSize({540, 960}); }

  Camera* MakeCamera(const char* name, glm::vec3 pos = {0, 0, -10}) {
    SceneObject* o = engine.CreateObject(name);
    o->transform().localPosition = pos;
    return o->AddComponent<Camera>();
  }
  MeshRenderer* MakeQuad(const char* name, glm::vec3 pos, std::shared_ptr<Material> mat) {
    SceneObject* o = engine.CreateObject(name);
    o->transform().localPosition = pos;
    return o->AddComponent<MeshRenderer>(Mesh::Make(ProceduralMesh::Quad(1, 1)), std::move(mat));
  }
  Engine engine{render_test::FixedDelta()};
};

}  // namespace

TEST_F(CameraFixture, LeftHandedViewAndScreenRoundTrip) {
  for (bool ortho : {false, true}) {
    SCOPED_TRACE(ortho ? "orthographic" : "perspective");
    Camera* cam = MakeCamera(ortho ? "o" : "p");
    cam->orthographic = ortho;
    // In front (+z) and to the right (+x) lands right of the centre, at a positive depth.
    glm::vec3 s = cam->WorldToScreenPoint({1, 2, 0});
    EXPECT_GT(s.x, 100.0f);
    EXPECT_GT(s.y, 200.0f) << "y up: screen origin at the bottom left";
    EXPECT_NEAR(s.z, 10.0f, 1e-4f);
    glm::vec3 back = cam->ScreenToWorldPoint(s);
    EXPECT_NEAR(glm::distance(back, glm::vec3(1, 2, 0)), 0.0f, 1e-3f);
    Ray ray = cam->ScreenPointToRay({s.x, s.y});
    // For a unit direction the dot product is the distance along the ray to its closest approach
    // to the point, so onRay equals the point only if the ray really passes through it.
    glm::vec3 onRay = ray.GetPoint(glm::dot(glm::vec3(1, 2, 0) - ray.origin, ray.direction));
    EXPECT_NEAR(glm::distance(onRay, glm::vec3(1, 2, 0)), 0.0f, 1e-3f);
    // Turning the camera 90 degrees about up makes it look along +x.
    cam->transform().SetEulerAngles({0, 90, 0});
    // The camera stays at (0, 0, -10), so this point is 5 units straight ahead along +x: centred,
    // at depth 5.
    EXPECT_NEAR(cam->WorldToViewportPoint({5, 0, -10}).x, 0.5f, 1e-4f);
    EXPECT_NEAR(cam->WorldToViewportPoint({5, 0, -10}).z, 5.0f, 1e-4f);
    EXPECT_GT(cam->WorldToViewportPoint({5, 0, -11}).x, 0.5f) << "its right is now -z";
    engine.DestroyImmediate(&cam->sceneObject());
  }
}

TEST_F(CameraFixture, MainCameraAndDrawingOrder) {
  Camera* ui = MakeCamera("ui");
  ui->depth = 5;
  Camera* world = MakeCamera("world");
  world->depth = -1;
  EXPECT_EQ(Camera::main(), world) << "without a marked camera the lowest depth";
  ui->isMainCamera = true;
  EXPECT_EQ(Camera::main(), ui);
  auto order = Camera::allCameras();
  ASSERT_EQ(order.size(), 2u);
  EXPECT_EQ(order[0], world);
  // An inactive object's camera leaves both lookups, so its main mark stops counting and the
  // choice falls back to depth.
  ui->sceneObject().SetActive(false);
  EXPECT_EQ(Camera::main(), world);
  EXPECT_EQ(Camera::allCameras().size(), 1u);
}

TEST_F(CameraFixture, DrawListSortsQueuesAndCulls) {
  Camera* cam = MakeCamera("cam");
  auto opaque = Material::Make("lit");
  auto glass = Material::Make("unlit", glm::vec4(1, 1, 1, 0.5f), BlendMode::Transparent);
  MeshRenderer* nearGlass = MakeQuad("nearGlass", {0, 0, 0}, glass);
  MeshRenderer* farGlass = MakeQuad("farGlass", {0, 0, 20}, glass);
  MeshRenderer* farWall = MakeQuad("farWall", {0, 0, 30}, opaque);
  MeshRenderer* nearWall = MakeQuad("nearWall", {0, 0, 5}, opaque);
  MeshRenderer* behind = MakeQuad("behind", {0, 0, -20}, opaque);
  MeshRenderer* hidden = MakeQuad("hidden", {0, 0, 1}, opaque);
  hidden->SetEnabled(false);
  MeshRenderer* ui = MakeQuad("ui", {0, 0, 1}, opaque);
  ui->layer = Layers::UI;
  cam->cullingMask = ~(1u << Layers::UI);

  // Depths are 15 and 40 for the walls, 10 and 30 for the glass. Without the filters, hidden and
  // ui, both at depth 11, would sort ahead of nearWall, and behind lies at -10.
  std::vector<const Renderable*> got;
  for (const DrawItem& d : Renderer::BuildDrawList(*cam)) got.push_back(d.source);
  const std::vector<const Renderable*> want = {nearWall, farWall, farGlass, nearGlass};
  EXPECT_EQ(got, want) << "opaque front to back, then transparent back to front; culled, disabled and other layers left out";
  (void)behind;

  // A later sorting order draws later within its queue whatever the distance.
  farGlass->sortingOrder = 1;
  got.clear();
  for (const DrawItem& d : Renderer::BuildDrawList(*cam)) got.push_back(d.source);
  EXPECT_EQ(got.back(), farGlass);
}
