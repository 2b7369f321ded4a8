#include <gtest/gtest.h>

#include "platform/core/VectorMath.h"

using namespace platform;

namespace {

void ExpectNear(const glm::vec3& a, const glm::vec3& b, float tol = 1e-5f) {
  EXPECT_NEAR(a.x, b.x, tol);
  EXPECT_NEAR(a.y, b.y, tol);
  EXPECT_NEAR(a.z, b.z, tol);
}

TEST(VectorMath, Projections) {
  ExpectNear(VectorMath::Project({3, 4, 5}, {0, 2, 0}), {0, 4, 0});
  ExpectNear(VectorMath::Project({3, 4, 5}, {0, 0, 0}), {0, 0, 0});
  ExpectNear(VectorMath::ProjectOnPlane({3, 4, 5}, {0, 10, 0}), {3, 0, 5});
  // A tilted plane: the result is perpendicular to its normal.
  const glm::vec3 n{1, 1, 0};
  EXPECT_NEAR(glm::dot(VectorMath::ProjectOnPlane(glm::vec3(0, 0, 1) + n, n), n), 0.0f, 1e-6f);
}

TEST(VectorMath, MoveTowardsStopsAtTheTarget) {
  ExpectNear(VectorMath::MoveTowards({0, 0, 0}, {10, 0, 0}, 3), {3, 0, 0});
  ExpectNear(VectorMath::MoveTowards({0, 0, 0}, {1, 0, 0}, 3), {1, 0, 0});
  ExpectNear(VectorMath::MoveTowards({1, 1, 1}, {1, 1, 1}, 0), {1, 1, 1});
}

TEST(VectorMath, RotateTowardsTurnsByTheAngleAndMovesTheLength) {
  struct Case {
    glm::vec3 from, to;
    float radians, lengthDelta;
    glm::vec3 expected;
  };
  const float q = 0.78539816f;  // 45 degrees
  const Case cases[] = {
      // A positive turn about up takes +z towards +x.
      {{0, 0, 1}, {1, 0, 0}, q, 0, {0.70710678f, 0, 0.70710678f}},
      {{0, 0, 1}, {1, 0, 0}, 10, 0, {1, 0, 0}},                // never past the target
      {{0, 0, 2}, {3, 0, 0}, 10, 0.5f, {2.5f, 0, 0}},          // length moves by at most 0.5
      {{0, 0, 2}, {0, 0, 5}, 1, 1, {0, 0, 3}},                 // same direction: length only
      {{0, 0, 0}, {0, 0, 5}, 1, 2, {0, 0, 2}},                 // from zero: straight
  };
  for (const Case& c : cases) ExpectNear(VectorMath::RotateTowards(c.from, c.to, c.radians, c.lengthDelta), c.expected);
  // Opposite directions turn about some perpendicular axis.
  const glm::vec3 r = VectorMath::RotateTowards({0, 0, 1}, {0, 0, -1}, 1.5707963f, 0);
  EXPECT_NEAR(glm::length(r), 1.0f, 1e-5f);
  EXPECT_NEAR(r.z, 0.0f, 1e-5f);
}

TEST(VectorMath, LookRotationAndClampedLerp) {
  const glm::quat r = VectorMath::LookRotation({1, 0, 0}, {0, 1, 0});
  ExpectNear(r * glm::vec3(0, 0, 1), {1, 0, 0});
  ExpectNear(r * glm::vec3(0, 1, 0), {0, 1, 0});
  // The up vector need not be perpendicular to forward.
  const glm::quat tilted = VectorMath::LookRotation({0, 0, 1}, {0.3f, 1, 0.5f});
  ExpectNear(tilted * glm::vec3(0, 0, 1), {0, 0, 1});
  EXPECT_GT((tilted * glm::vec3(0, 1, 0)).x, 0.2f);
  EXPECT_EQ(VectorMath::LookRotation({0, 0, 0}), glm::quat(1, 0, 0, 0));

  EXPECT_FLOAT_EQ(VectorMath::Lerp(2.0f, 4.0f, 0.25f), 2.5f);
  EXPECT_FLOAT_EQ(VectorMath::Lerp(2.0f, 4.0f, 7.0f), 4.0f);
  ExpectNear(VectorMath::Lerp(glm::vec3(0), glm::vec3(10), -1.0f), glm::vec3(0));
  const glm::quat a(1, 0, 0, 0), b = glm::angleAxis(1.0f, glm::vec3(0, 1, 0));
  EXPECT_NEAR(glm::dot(VectorMath::Lerp(a, -b, 1.0f), b), 1.0f, 1e-6f);  // takes the shorter way
}

}  // namespace
