#include <gtest/gtest.h>

#include "game/levels/view/CameraFollow.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/render/Camera.h"

namespace HcUtils {
namespace {

// Moves its object in the late step, as a body interpolated late in the frame would.
class LateMover : public platform::Component {
 public:
  void LateUpdate() override { transform().Translate({0, 0, 1}); }
};

TEST(CameraFollow, FollowsTheAverageAfterEverythingElseMoved) {
  platform::Engine engine{platform::EngineDef{.fixedFrameDelta = 0.02}};
  platform::SceneObject* cam = engine.CreateObject("cam");
  cam->AddComponent<platform::Camera>()->orthographicSize = 8;
  auto* follow = cam->AddComponent<CameraFollow>();
  EXPECT_FLOAT_EQ(follow->zoomSize, 4);
  // Created after the camera, so without an order it would move after the camera looked.
  platform::SceneObject* a = engine.CreateObject("a");
  a->AddComponent<LateMover>();
  platform::SceneObject* b = engine.CreateObject("b");
  b->transform().localPosition = {10, 0, 0};
  follow->InitTargets({a, b});
  follow->targetOffset = {0, 5, 0};
  follow->smooth = 0.3f;
  follow->maxSpeed = 1000;
  engine.Frame();
  // The target of this frame includes a's move of this frame.
  EXPECT_FLOAT_EQ(follow->targetPosition.z, 0.5f);
  EXPECT_FLOAT_EQ(follow->targetPosition.y, 5);
  for (int i = 0; i < 200; ++i) engine.Frame();
  const glm::vec3 p = cam->transform().position();
  EXPECT_NEAR(p.x, 5, 0.05f);
  EXPECT_NEAR(p.y, 5, 0.05f);
  // a keeps moving at 50 units a second: the camera trails it by the smoothing lag only.
  EXPECT_NEAR(p.z, follow->targetPosition.z, 50 * 0.3f * 1.2f);
  follow->Zoom();
  for (int i = 0; i < 2000 && follow->camSize != follow->zoomSize; ++i) engine.Frame();
  EXPECT_FLOAT_EQ(cam->GetComponent<platform::Camera>()->orthographicSize, 4);
}

}  // namespace
}  // namespace HcUtils
