/*
 * Checks the bot's drag calculation by a round trip: the drag it returns for a wanted direction
 * goes through the tug's own steering and must come out as that direction. Two smaller tests pin
 * known directions, since a round trip alone would pass if both sides were mirrored.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <glm/glm.hpp>

#include "game/autoplay/AutoplayBot.h"
#include "game/autoplay/AutoplayPlanner.h"
#include "game/boats/TugMover.h"

namespace Keelhart {
namespace {

// The drag the bot chooses must make the tug push the way it wants, for any camera the tug steers by.
TEST(AutoplayBotTest, DragInvertsTheTugsCameraRelativeSteering) {
  const glm::vec3 cameras[] = {{0, -0.8f, 0.6f}, {0.5f, -0.7f, -0.5f}, {-1, -0.2f, 0}, {0.1f, -0.99f, 0.1f}};
  const glm::vec3 wanted[] = {{0, 0, 1}, {1, 0, 0}, {-0.6f, 0, -0.8f}, {0.28f, 0, -0.96f}, {-1, 0, 0.01f}};
  for (const glm::vec3& cam : cameras)
    for (const glm::vec3& w : wanted) {
      const glm::vec2 drag = AutoplayBot::DragForWorldDirection(w, cam);
      EXPECT_NEAR(glm::length(drag), 1.0f, 1e-5f);
      const glm::vec3 push = TugMover::SteeringDirection(cam, drag);
      // The camera's pitch changes the length of the push, so only its horizontal direction is
      // compared. A dot product within 1e-4 of 1 allows less than one degree of error.
      const glm::vec3 flat = glm::normalize(glm::vec3(push.x, 0, push.z));
      EXPECT_NEAR(glm::dot(flat, glm::normalize(w)), 1.0f, 1e-4f)
          << "camera (" << cam.x << ", " << cam.y << ", " << cam.z << ") wanted (" << w.x << ", " << w.z << ")";
    }
}

TEST(AutoplayBotTest, ScreenUpMovesAwayFromTheCameraAndRightToItsRight) {
  const glm::vec3 cam(0, -0.7f, 0.7f);
  const glm::vec2 up = AutoplayBot::DragForWorldDirection({0, 0, 1}, cam);
  const glm::vec2 right = AutoplayBot::DragForWorldDirection({1, 0, 0}, cam);
  EXPECT_NEAR(up.x, 0, 1e-5f);
  EXPECT_NEAR(up.y, 1, 1e-5f);
  EXPECT_NEAR(right.x, 1, 1e-5f);
  EXPECT_NEAR(right.y, 0, 1e-5f);
}

TEST(AutoplayPlannerTest, RightOfTravelIsPlusXForPlusZ) {
  // Neither the slope of 0.3 nor the length of 2 may show in the result.
  const glm::vec3 r = AutoplayPlanner::RightOf({0, 0.3f, 2});
  EXPECT_NEAR(r.x, 1, 1e-6f);
  EXPECT_NEAR(r.z, 0, 1e-6f);
}

}  // namespace
}  // namespace Keelhart
