/*
 * Checks water height, normals and spline queries against values worked out by hand. Height is the
 * spline's height plus one sine wave across the river and one along it, so a test sets one
 * amplitude to zero to study the other. The fixture builds a straight or a winding river, after
 * which the tests override wave values and the clock. The last tests cover the clock, queries
 * without a spline and the positioner itself.
 */
#include <cmath>

#include "game/water/RiverWater.h"
#include "platform/core/VectorMath.h"
#include "tests/game/water/WaterFixture.h"

namespace Keelhart {
namespace {

using testing::WaterFixture;

class RiverWaterTest : public WaterFixture {
 protected:
  // Makes the height read the lateral coordinate: spline y + sin(u).
  void LateralProbe() {
    river->amplitudeX = 1;
    river->frequenceX = 1;
    river->amplitudeY = 0;
    river->waterTime = 0;
  }
};

TEST_F(RiverWaterTest, LateralCoordinateAcrossTheRiver) {
  StraightRiver(2);
  LateralProbe();
  // The river runs along +z, so its side vector Cross(up, tangent) points to +x.
  struct Case {
    float x;
    // Across the river this is 0.5 + x / 20, so x = 5 gives 0.75 and x = -30 gives -1.
    float u;
  };
  const Case cases[] = {
      {0, 0.5f},     // exactly on the spline counts as the negative side: u = 0.5 either way
      {10, 1.0f},    // Width / 2 on the positive side
      {-10, 0.0f},   // Width / 2 on the other side
      {5, 0.75f},
      {20, 1.5f},    // outside the river the formula still applies
      {-30, -1.0f},
  };
  for (const Case& c : cases)
    EXPECT_NEAR(river->GetWaterHeight({c.x, 7, 50}), 2 + std::sin(c.u), 1e-5f) << "x = " << c.x;
}

TEST_F(RiverWaterTest, CalmWaterIsTheSplineHeightWithAStraightUpNormal) {
  SRiver(400, 9, 40);
  Calm();
  for (float d : {0.0f, 57.0f, 203.0f, 399.0f}) {
    // The offset moves the point sideways and up, to show that neither changes the height of calm
    // water.
    const glm::vec3 p = positioner->GetPositionAtDistance(d) + glm::vec3(3, 5, -2);
    EXPECT_FLOAT_EQ(river->GetWaterHeight(p), positioner->GetClosestPoint(p).position.y);
    EXPECT_EQ(river->GetWaterNormal(p), glm::vec3(0, 1, 0));
  }
}

TEST_F(RiverWaterTest, WorkedExampleAtTheStartAtTimeZero) {
  StraightRiver(1.5f);
  river->waterTime = 0;
  // On the spline the lateral coordinate is 0.5 and at the start the distance is 0, so the second
  // wave adds nothing and the height is about 1.561.
  EXPECT_NEAR(river->GetWaterHeight({0, 0, 0}), 1.5f + 0.857f * std::sin(0.5f * 0.143f) + 0.988f * std::sin(0.0f), 1e-6f);
}

TEST_F(RiverWaterTest, PointsBeyondTheEndsProjectToThem) {
  SRiver(400, 9, 40);
  EXPECT_EQ(river->GetSplineInfo({0, 0, -30}).totalDistance, 0.0f);
  EXPECT_FLOAT_EQ(river->GetSplineInfo({0, 0, 450}).totalDistance, spline->Length());
  EXPECT_EQ(river->GetPointOnSpline({0, 0, -30}), spline->nodes().front().position);
  // The longitudinal coordinate uses the distance along the river.
  river->amplitudeX = 0;
  river->waterTime = 0;
  // Past the end the wave takes its phase from the end of the spline, Length() / 20, and not from
  // the point's own z.
  EXPECT_NEAR(river->GetWaterHeight({0, 0, 450}), 0.988f * std::sin(spline->Length() / 20 * 0.387f), 1e-4f);
}

TEST_F(RiverWaterTest, NormalTiltsAgainstTheSlope) {
  StraightRiver();
  river->amplitudeX = 0;
  river->amplitudeY = 1;
  river->frequenceY = 3;
  river->waterTime = 0;
  // Along the river h = sin(0.15 z): at z = 1 the surface rises towards +z.
  const glm::vec3 n = river->GetWaterNormal({2, 0, 1});
  // The derivative of sin(0.15 z) at z = 1, about 0.148. Dividing n.z by n.y compares slopes
  // without relying on the normal having length 1.
  const float slope = 0.15f * std::cos(0.15f);
  EXPECT_GT(n.y, 0.0f);
  EXPECT_NEAR(n.z / n.y, -slope, 1e-3f);
  EXPECT_NEAR(n.x, 0.0f, 1e-6f);
  EXPECT_LT(glm::length(n), 1.0f + 1e-6f);
}

TEST_F(RiverWaterTest, WaveClockFollowsTheScaledGameTime) {
  StraightRiver();
  river->wavesSpeed = 2;
  Frames(10);
  EXPECT_FLOAT_EQ(river->waterTime, static_cast<float>(engine.time()) * 2);
  engine.SetTimeScale(0);
  // Read after the time scale is set to zero, so the frames that follow must leave it exactly as
  // it is.
  const float stopped = river->waterTime;
  Frames(5);
  EXPECT_EQ(river->waterTime, stopped);
}

TEST_F(RiverWaterTest, WithoutASplineQueriesStillAnswer) {
  river = engine.CreateObject("river")->AddComponent<RiverWater>();
  EXPECT_FALSE(RiverWater::CanQuery());
  EXPECT_TRUE(std::isfinite(river->GetWaterHeight({3, 0, 4})));
  // A positioner without a spline still registers as the instance, so having an instance is not
  // enough for CanQuery(). The queries must then return finite numbers.
  auto* empty = engine.CreateObject("empty")->AddComponent<SplinePositioner>();
  EXPECT_EQ(SplinePositioner::instance, empty);
  EXPECT_FALSE(RiverWater::CanQuery());
  EXPECT_TRUE(std::isfinite(river->GetWaterNormal({3, 0, 4}).y));
}

TEST_F(RiverWaterTest, PositionerAnswersAlongTheSpline) {
  SRiver(400, 9, 40);
  EXPECT_EQ(SplinePositioner::instance, positioner);
  EXPECT_FLOAT_EQ(positioner->GetLength(), spline->Length());
  for (float d : {0.0f, 49.0f, 50.5f, 250.0f}) {
    const SplinePointInfo at = positioner->GetPointAtDistance(d);
    // GetPointAtDistance leaves totalDistance at 0 even for d = 250. Whoever needs the distance
    // has to get it from GetClosestPoint, as the next lines do.
    EXPECT_EQ(at.totalDistance, 0.0f);
    const SplinePointInfo closest = positioner->GetClosestPoint(at.position + glm::vec3(0, 3, 0));
    EXPECT_NEAR(closest.totalDistance, d, 1e-2f);
    EXPECT_LT(glm::length(closest.position - at.position), 1e-2f);
    // The rotation turns +z onto the direction of the river.
    EXPECT_LT(glm::length(closest.rotation * glm::vec3(0, 0, 1) - closest.tangent), 1e-4f);
  }
  platform::SceneObject* boat = engine.CreateObject("boat");
  positioner->SetPositionAtDistance(*boat, 120, false);
  const SplinePointInfo p = positioner->GetPointAtDistance(120);
  EXPECT_EQ(boat->transform().position(), p.position);
  // A quaternion and its negative are the same rotation, hence the absolute value.
  EXPECT_NEAR(std::abs(glm::dot(boat->transform().rotation(), p.rotation)), 1.0f, 1e-6f);

  engine.DestroyImmediate(&positioner->sceneObject());
  EXPECT_EQ(SplinePositioner::instance, nullptr);
}

}  // namespace
}  // namespace Keelhart
