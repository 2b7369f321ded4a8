/*
 * Checks two small scene components: a selector that leaves one object of its list active, and a
 * rotator that turns its object by degrees per second.
 */
#include <gtest/gtest.h>

#include "game/utils/SceneHelpers.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"

namespace Keelhart {
namespace {

using platform::SceneObject;

TEST(ObjectSelector, ShowsTheIndexModuloTheCount) {
  platform::Engine engine;
  // 7 wraps round to 1 and 3 to 0. For -1 the test asks only for a valid index with just that
  // object shown, not for a particular one.
  for (const int index : {7, 0, 2, 3, -1}) {
    HcUtils::ObjectSelector* sel = nullptr;
    {
      platform::Engine::BuildScope scope(engine);  // Awake once the objects are listed
      SceneObject* root = engine.CreateObject("root");
      sel = root->AddComponent<HcUtils::ObjectSelector>();
      sel->index = index;
      for (int i = 0; i < 3; ++i) sel->objects.emplace_back(engine.CreateObject("o", root));
    }
    ASSERT_GE(sel->index, 0);
    if (index >= 0) {
      EXPECT_EQ(sel->index, index % 3);
    }
    int shown = 0;
    for (int i = 0; i < 3; ++i) {
      const bool active = sel->objects[static_cast<size_t>(i)]->activeSelf();
      shown += active;
      EXPECT_EQ(active, i == sel->index) << "index " << index;
    }
    EXPECT_EQ(shown, 1);
  }
}

TEST(TransformRotator, TurnsAtItsRate) {
  platform::Engine engine{platform::EngineDef{.fixedFrameDelta = 0.02}};
  platform::SceneObject* o = engine.CreateObject("o");
  o->AddComponent<TransformRotator>()->rotation = {0, 90, 0};
  // 50 frames of 0.02 s make up the one second.
  for (int i = 0; i < 50; ++i) engine.Frame();
  EXPECT_NEAR(o->transform().forward().x, 1.0f, 1e-3f);  // a quarter turn in a second, +z to +x
}

}  // namespace
}  // namespace Keelhart
