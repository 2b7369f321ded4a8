/*
 * Checks the camera selector in two ways: its index arithmetic as a plain function over a table of
 * cases, and the component itself on an engine with three rigs. In the second test one frame has
 * to pass before the starting rig is active; after that SetActiveCamera switches objects at once,
 * while the camera parent glides over the following frames.
 */
#include <gtest/gtest.h>

#include "game/levels/view/CameraSelector.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"

namespace Keelhart {
namespace {

using platform::SceneObject;

TEST(CameraSelector, IndexStepsWrapAndMoveOneAtATime) {
  struct Case {
    int current, step, count, expected;
  };
  // Only the sign of the step counts: {2, 5, 3, 0} moves from 2 to 3, which wraps to 0, and {0,
  // -7, 3, 2} moves to -1, which wraps to 2. With a count of zero nothing wraps, so 4 becomes 5.
  const Case cases[] = {{2, 1, 3, 0}, {2, -1, 3, 1}, {2, 5, 3, 0}, {0, -1, 3, 2}, {0, -7, 3, 2}, {1, 0, 3, 1}, {4, 1, 0, 5}};
  for (const Case& c : cases)
    EXPECT_EQ(HcUtils::CameraSelector::StepIndex(c.current, c.step, c.count), c.expected)
        << c.current << " + " << c.step << " over " << c.count;
}

TEST(CameraSelector, ActivatesTheChosenRigAndEasesTheCameraToIt) {
  platform::Engine engine{platform::EngineDef{.fixedFrameDelta = 0.02}};
  SceneObject* root = engine.CreateObject("root");
  auto* sel = root->AddComponent<HcUtils::CameraSelector>();
  for (int i = 0; i < 3; ++i) {
    sel->cameras.emplace_back(engine.CreateObject("cam", root));
    SceneObject* t = engine.CreateObject("rig", root);
    t->transform().localPosition = {10.0f * static_cast<float>(i), 5, 0};
    sel->transforms.emplace_back(t);
  }
  SceneObject* parent = engine.CreateObject("camera parent");
  sel->cameraParent = parent;
  engine.Frame();  // starts on rig 0
  EXPECT_TRUE(sel->cameras[0]->activeSelf());
  sel->SetActiveCamera(2);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(sel->cameras[static_cast<size_t>(i)]->activeSelf(), i == 2);
    EXPECT_EQ(sel->transforms[static_cast<size_t>(i)]->activeSelf(), i == 2);
  }
  // 200 frames of 0.02 s give the easing four seconds to reach rig 2 at x = 10 * 2 = 20.
  for (int i = 0; i < 200; ++i) engine.Frame();
  EXPECT_NEAR(parent->transform().position().x, 20, 1e-2f);
  sel->SetActiveCamera(7);  // past the rigs: the camera stays
  EXPECT_FALSE(sel->targetTransform);
}

}  // namespace
}  // namespace Keelhart
