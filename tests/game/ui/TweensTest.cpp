/*
 * Runs a looped jiggle in steps of 0.1 s, checks its offset from the object's starting position,
 * and then calls OnProgress directly to check the eased curve.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "game/ui/Tweens.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"

namespace HcUtils {
namespace {

TEST(TweenJiggle, SwingsOutAndBackFromWhereItStarted) {
  platform::Engine engine{platform::EngineDef{.fixedFrameDelta = 0.1}};
  platform::SceneObject* o = engine.CreateObject("o");
  o->transform().localPosition = {1, 2, 3};
  TweenJiggle* jiggle = nullptr;
  {
    platform::Engine::BuildScope scope(engine);
    jiggle = o->AddComponent<TweenJiggle>();
    jiggle->jiggle = {0, 1, 0};
    jiggle->duration = 1;
  }
  jiggle->PlayLooped();
  struct Step {
    int frames;
    float y;
  };
  // Progress rises to 1 over half the duration and falls back over the other half.
  for (const Step s : {Step{3, 2.6f}, Step{2, 3.0f}, Step{3, 2.4f}, Step{2, 2.0f}}) {
    // Frames add up over the steps: after 3 the progress is 0.3 / 0.5 = 0.6, so y is 2.6, and
    // after 8 it has fallen to 0.4.
    for (int i = 0; i < s.frames; ++i) engine.Frame();
    EXPECT_NEAR(o->transform().localPosition.y, s.y, 1e-4f);
    EXPECT_FLOAT_EQ(o->transform().localPosition.x, 1);
  }
  jiggle->easeOut = true;
  jiggle->OnProgress(0.5f);
  // Halfway, easing out gives sin(45 degrees), about 0.707, in place of 0.5.
  EXPECT_NEAR(o->transform().localPosition.y, 2 + std::sin(0.25f * 3.14159265f), 1e-5f);
}

}  // namespace
}  // namespace HcUtils
