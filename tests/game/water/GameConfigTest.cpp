/*
 * Creates two configs and destroys them in turn to check which one the static instance points to.
 */
#include <gtest/gtest.h>

#include "game/water/GameConfig.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"

namespace Keelhart {
namespace {

TEST(GameConfigTest, LatestInstanceWinsAndIsClearedWhenDestroyed) {
  platform::Engine engine{platform::EngineDef{.fixedFrameDelta = 0.02}};
  auto* a = engine.CreateObject("a")->AddComponent<GameConfig>();
  auto* b = engine.CreateObject("b")->AddComponent<GameConfig>();
  EXPECT_FALSE(b->realisticWater);
  EXPECT_EQ(GameConfig::instance, b);
  // Destroying the older config must not clear the pointer, which by now belongs to the newer one.
  engine.DestroyImmediate(&a->sceneObject());
  EXPECT_EQ(GameConfig::instance, b);
  engine.DestroyImmediate(&b->sceneObject());
  EXPECT_EQ(GameConfig::instance, nullptr);
}

}  // namespace
}  // namespace Keelhart
