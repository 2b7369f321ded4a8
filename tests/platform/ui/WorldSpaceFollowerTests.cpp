#include <gtest/gtest.h>

#include <cmath>

#include "platform/render/Camera.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/WorldSpaceFollower.h"
#include "tests/platform/ui/UiTestSupport.h"

using namespace platform;

namespace {

class WorldSpaceFollowerTest : public ui_test::UiFixture {
 protected:
  void SetUp() override {
    UiFixture::SetUp();
    camera = engine->CreateObject("Camera")->AddComponent<Camera>();
    camera->isMainCamera = true;  // at the origin looking along +z, 60 degrees high
    boat = engine->CreateObject("Boat");
    panel = &Rect("Panel", {100, 0}, {400, 400});
    follower = Rect("Marker", {0, 0}, {50, 50}, &panel->sceneObject()).sceneObject().AddComponent<WorldSpaceFollower>();
    follower->target = boat;
  }
  /// A world point at a quarter of the view right of and above the centre, `depth` ahead.
  static glm::vec3 QuarterUpRight(float depth) {
    const float halfHeight = depth * std::tan(glm::radians(30.0f));
    return {halfHeight * (1080.0f / 1920.0f) * 0.5f, halfHeight * 0.5f, depth};
  }

  Camera* camera = nullptr;
  SceneObject* boat = nullptr;
  RectTransform* panel = nullptr;
  WorldSpaceFollower* follower = nullptr;
};

TEST_F(WorldSpaceFollowerTest, PlacesItsRectOverTheProjectedPointAndHidesItBehindTheCamera) {
  auto& marker = static_cast<RectTransform&>(follower->transform());
  auto* group = follower->GetComponent<CanvasGroup>();
  ASSERT_NE(group, nullptr);
  group->alpha = 0.8f;

  // The offset lifts the point from the boat; the screen point (810, 1440) is (270, 480) from the
  // canvas centre, and the panel sits 100 to the right.
  boat->transform().SetPosition(QuarterUpRight(10) - glm::vec3(0, 2, 0));
  follower->worldOffset = {0, 2, 0};
  engine->Frame();
  EXPECT_TRUE(follower->isVisible());
  EXPECT_NEAR(marker.anchoredPosition().x, 170.0f, 0.01f);
  EXPECT_NEAR(marker.anchoredPosition().y, 480.0f, 0.01f);

  // Behind the camera the mirrored projection would land on screen: hidden instead.
  boat->transform().SetPosition({0, -2, -5});
  engine->Frame();
  EXPECT_FALSE(follower->isVisible());
  EXPECT_EQ(group->alpha, 0.0f);
  EXPECT_FALSE(group->blocksRaycasts);
  EXPECT_NEAR(marker.anchoredPosition().y, 480.0f, 0.01f) << "left where it was";

  boat->transform().SetPosition(glm::vec3(0, -2, 30));
  engine->Frame();
  EXPECT_TRUE(follower->isVisible());
  EXPECT_FLOAT_EQ(group->alpha, 0.8f);
  EXPECT_TRUE(group->blocksRaycasts);
  EXPECT_NEAR(marker.anchoredPosition().x, -100.0f, 0.01f);
  EXPECT_NEAR(marker.anchoredPosition().y, 0.0f, 0.01f);

  SceneObject::Destroy(boat);
  engine->Frame();
  EXPECT_FALSE(follower->isVisible()) << "a target that is gone hides the marker";
}

/// Moves the camera in its late step, as a follow camera does.
struct CameraRig : Component {
  CameraRig() { SetExecutionOrder(ExecutionOrders::kCamera); }
  void LateUpdate() override { transform().localPosition.x += 1.0f; }
};

TEST_F(WorldSpaceFollowerTest, FollowsAfterTheCameraMovedInTheSameFrame) {
  camera->sceneObject().AddComponent<CameraRig>();  // made after the follower, still runs before it
  boat->transform().SetPosition({1, 0, 10});
  engine->Frame();
  EXPECT_NEAR(static_cast<RectTransform&>(follower->transform()).anchoredPosition().x, -100.0f, 0.01f)
      << "projected through the camera's pose of this frame";
}

}  // namespace
