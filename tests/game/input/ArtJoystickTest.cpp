/*
 * Checks, with a table of drags and camera directions, that a screen drag becomes a level world
 * direction relative to where the camera looks.
 */
#include <gtest/gtest.h>

#include <glm/glm.hpp>
#include <vector>

#include "game/input/ArtJoystick.h"

namespace Keelhart {
namespace {

TEST(ArtJoystickDirection, DragsMapToTheCameraFlattenedForward) {
  struct Case {
    glm::vec2 drag;
    glm::vec3 forward;
    glm::vec3 expected;
  };
  const glm::vec3 tilted{0.0f, -0.6f, 0.8f};  // a camera looking down the river
  const glm::vec3 east{1.0f, -0.5f, 0.0f};
  // Without its height, tilted points along +z, and the result has unit length. Facing east, a
  // drag to the right means -z. A zero drag gives forward, not a zero vector.
  const std::vector<Case> cases = {
      {{0, 1}, tilted, {0, 0, 1}},   {{1, 0}, tilted, {1, 0, 0}},  {{-1, 0}, tilted, {-1, 0, 0}},
      {{0, -1}, tilted, {0, 0, -1}}, {{0, 1}, east, {1, 0, 0}},    {{1, 0}, east, {0, 0, -1}},
      {{0, 0}, tilted, {0, 0, 1}},
  };
  for (const Case& c : cases) {
    const glm::vec3 d = ArtJoystick::ScreenToWorldDir(c.drag, c.forward);
    EXPECT_NEAR(d.x, c.expected.x, 1e-5f) << c.drag.x << "," << c.drag.y;
    EXPECT_NEAR(d.y, 0.0f, 1e-6f);
    EXPECT_NEAR(d.z, c.expected.z, 1e-5f) << c.drag.x << "," << c.drag.y;
  }
}

}  // namespace
}  // namespace Keelhart
