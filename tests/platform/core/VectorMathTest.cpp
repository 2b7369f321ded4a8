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

TEST(VectorMath, SignedAngles) {
  struct Case {
    glm::vec3 from, to, axis;
    float degrees;
  };
  const Case cases[] = {
      {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}, 90},     // a positive turn about up takes +z to +x
      {{0, 0, 1}, {-1, 0, 0}, {0, 1, 0}, -90},
      {{0, 0, 1}, {1, 0, 0}, {0, -1, 0}, -90},   // the axis decides the sign
      {{0, 0, 1}, {0, 0, 5}, {0, 1, 0}, 0},
      {{0, 0, 1}, {0, 0, -1}, {0, 1, 0}, 180},
      {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 0},      // zero input: no angle, no NaN
      {{0, 0, 1}, {1, 0, 1}, {0, 1, 0}, 45},
  };
  for (const Case& c : cases) EXPECT_NEAR(VectorMath::SignedAngle(c.from, c.to, c.axis), c.degrees, 1e-3f);
  EXPECT_NEAR(VectorMath::SignedAngle(glm::vec2(1, 0), glm::vec2(0, 1)), 90, 1e-4f);
  EXPECT_NEAR(VectorMath::SignedAngle(glm::vec2(1, 0), glm::vec2(1, -1)), -45, 1e-4f);
  EXPECT_NEAR(VectorMath::SignedAngle(glm::vec2(0, 0), glm::vec2(1, -1)), 0, 1e-6f);
}

TEST(VectorMath, SmoothDampApproachesWithoutOvershootAndCapsSpeed) {
  glm::vec3 pos(0), vel(0);
  const glm::vec3 target(10, 0, 0);
  float prev = 0;
  for (int i = 0; i < 200; ++i) {
    pos = VectorMath::SmoothDamp(pos, target, vel, 0.5f, 1000.0f, 0.02f);
    EXPECT_LE(pos.x, 10.0f);
    EXPECT_GE(pos.x, prev);  // monotone: critically damped
    prev = pos.x;
  }
  EXPECT_NEAR(pos.x, 10.0f, 1e-2f);
  // About 90% of the way after smoothTime * 2 seconds (the usual critically damped curve).
  pos = glm::vec3(0), vel = glm::vec3(0);
  for (int i = 0; i < 50; ++i) pos = VectorMath::SmoothDamp(pos, target, vel, 0.5f, 1000.0f, 0.02f);
  EXPECT_GT(pos.x, 8.0f);
  EXPECT_LT(pos.x, 9.9f);
  // The speed cap: 1 unit a second for 1 second moves about 1 unit.
  pos = glm::vec3(0), vel = glm::vec3(0);
  for (int i = 0; i < 50; ++i) pos = VectorMath::SmoothDamp(pos, target, vel, 0.1f, 1.0f, 0.02f);
  EXPECT_NEAR(pos.x, 1.0f, 0.15f);
  // A zero delta changes nothing.
  EXPECT_EQ(VectorMath::SmoothDamp(glm::vec3(1), target, vel, 0.5f, 10.0f, 0.0f), glm::vec3(1));
  float v = 0;
  float x = 0;
  for (int i = 0; i < 200; ++i) x = VectorMath::SmoothDamp(x, -4.0f, v, 0.3f, 100.0f, 0.02f);
  EXPECT_NEAR(x, -4.0f, 1e-2f);
}

}  // namespace
