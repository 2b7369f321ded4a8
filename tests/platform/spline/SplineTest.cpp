#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "platform/core/Engine.h"
#include "platform/spline/Spline.h"
#include "platform/spline/SplineMeshTiling.h"

using namespace platform;

namespace {

class SplineTest : public ::testing::Test {
 protected:
  Engine engine{EngineDef{.fixedFrameDelta = 0.02}};
  Spline* Make(std::vector<SplineNode> nodes) {
    Spline* s = engine.CreateObject("spline")->AddComponent<Spline>();
    s->SetNodes(std::move(nodes));
    return s;
  }
  // An S-shaped river: 400 m long, swinging 40 m to either side, gently sloping.
  Spline* River() {
    std::vector<SplineNode> nodes;
    for (int i = 0; i <= 20; ++i) {
      const float z = 20.0f * static_cast<float>(i);
      nodes.push_back({{40.0f * std::sin(z / 400.0f * 6.2831853f), -0.01f * z, z}});
    }
    return Make(nodes);
  }
};

TEST_F(SplineTest, PassesThroughItsNodesWithUnitFrames) {
  Spline* s = River();
  ASSERT_EQ(s->curves().size(), 20u);
  for (size_t k = 0; k < s->nodes().size(); ++k) {
    const float d = k < s->curves().size() ? s->DistanceToCurve(static_cast<int>(k)) : s->Length();
    const CurveSample smp = s->GetSampleAtDistance(d);
    EXPECT_LT(glm::length(smp.location - s->nodes()[k].position), 1e-3f) << "node " << k;
    EXPECT_NEAR(glm::length(smp.tangent), 1.0f, 1e-5f);
    EXPECT_NEAR(glm::dot(smp.tangent, smp.up), 0.0f, 1e-5f);
    // Unbanked: the side vector stays horizontal.
    EXPECT_NEAR(glm::cross(smp.up, smp.tangent).y, 0.0f, 1e-5f);
    const glm::quat r = smp.rotation();
    EXPECT_LT(glm::length(r * glm::vec3(0, 0, 1) - smp.tangent), 1e-4f);
  }
}

TEST_F(SplineTest, LengthAndDistancesAreArcLengths) {
  Spline* line = Make({{{0, 0, 0}}, {{0, 0, 30}}, {{0, 0, 100}}});
  EXPECT_NEAR(line->Length(), 100.0f, 1e-3f);
  EXPECT_NEAR(line->GetSampleAtDistance(65).location.z, 65.0f, 1e-3f);

  // A quarter circle of radius 50 through many nodes.
  std::vector<SplineNode> arc;
  for (int i = 0; i <= 12; ++i) {
    const float a = 1.5707963f * static_cast<float>(i) / 12.0f;
    arc.push_back({{50 * std::cos(a), 0, 50 * std::sin(a)}});
  }
  Spline* s = Make(arc);
  EXPECT_NEAR(s->Length(), 50 * 1.5707963f, 0.01f);
  // Halfway along the length is halfway along the angle.
  const glm::vec3 mid = s->GetSampleAtDistance(s->Length() / 2).location;
  EXPECT_NEAR(std::atan2(mid.z, mid.x), 0.785398f, 1e-3f);
  // Out-of-range distances clamp to the ends.
  EXPECT_LT(glm::length(s->GetSampleAtDistance(-5).location - arc.front().position), 1e-4f);
  EXPECT_LT(glm::length(s->GetSampleAtDistance(1e6f).location - arc.back().position), 1e-3f);
}

TEST_F(SplineTest, BankingTurnsTheUpVectorAboutTheTangent) {
  Spline* s = Make({{{0, 0, 0}, 90}, {{0, 0, 10}, 90}});
  const CurveSample smp = s->GetSampleAtDistance(5);
  EXPECT_NEAR(std::abs(smp.up.x), 1.0f, 1e-5f);
  EXPECT_NEAR(smp.up.y, 0.0f, 1e-5f);
}

TEST_F(SplineTest, ProjectionMatchesDenseBruteForce) {
  Spline* s = River();
  // The truth: the nearest of 200,000 points spread evenly along the curve parameter, with its
  // distance along the river summed from the chords between them (in double, so it does not drift).
  std::vector<glm::vec3> dense;
  std::vector<double> along0;
  double run = 0;
  for (const SplineCurve& c : s->curves())
    for (int i = 0; i <= 10000; ++i) {
      const glm::vec3 p = c.Location(static_cast<float>(i) / 10000.0f);
      if (!dense.empty()) run += glm::length(glm::dvec3(p) - glm::dvec3(dense.back()));
      dense.push_back(p);
      along0.push_back(run);
    }
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> along(0, s->Length()), across(-12, 12);
  for (int q = 0; q < 100; ++q) {
    const CurveSample on = s->GetSampleAtDistance(along(rng));
    const glm::vec3 side = glm::cross(on.up, on.tangent);
    const glm::vec3 p = on.location + side * across(rng) + glm::vec3(0, across(rng), 0);
    float best = 1e30f;
    size_t truth = 0;
    for (size_t i = 0; i < dense.size(); ++i) {
      const glm::vec3& d = dense[i];
      const float dd = (d.x - p.x) * (d.x - p.x) + (d.z - p.z) * (d.z - p.z);
      if (dd < best) {
        best = dd;
        truth = i;
      }
    }
    const CurveSample found = s->GetProjectionSample(p);
    EXPECT_LT(glm::length(found.location - dense[truth]), 0.01f) << "query " << q;
    // The distance along the river that the water's longitudinal coordinate is made of.
    EXPECT_NEAR(s->DistanceToCurve(found.curveIndex) + found.distanceInCurve, along0[truth], 0.01) << "query " << q;
  }
}

TEST_F(SplineTest, ProjectionFarAwayAndBeyondTheEnds) {
  Spline* s = River();
  const CurveSample start = s->GetProjectionSample({0, 0, -50});
  EXPECT_EQ(start.curveIndex, 0);
  EXPECT_FLOAT_EQ(start.timeInCurve, 0.0f);
  const CurveSample end = s->GetProjectionSample({0, 0, 500});
  EXPECT_EQ(end.curveIndex, 19);
  EXPECT_FLOAT_EQ(end.timeInCurve, 1.0f);
  EXPECT_FLOAT_EQ(s->DistanceToCurve(end.curveIndex) + end.distanceInCurve, s->Length());
  // Far outside the grid the projection still finds the nearest part of the river.
  const CurveSample far = s->GetProjectionSample({1000, 0, 100});
  EXPECT_NEAR(far.location.z, 100.0f, 15.0f);
  EXPECT_GT(far.location.x, 35.0f);
}

TEST_F(SplineTest, DegenerateSplinesAnswerWithoutCrashing) {
  Spline* empty = Make({});
  EXPECT_EQ(empty->Length(), 0.0f);
  EXPECT_EQ(empty->GetProjectionSample({1, 2, 3}).location, glm::vec3(0.0f));
  Spline* one = Make({{{1, 2, 3}}});
  EXPECT_EQ(one->GetSampleAtDistance(5).location, glm::vec3(1, 2, 3));
  Spline* repeated = Make({{{0, 0, 0}}, {{0, 0, 0}}, {{0, 0, 10}}});
  const CurveSample smp = repeated->GetProjectionSample({1, 0, 5});
  EXPECT_NEAR(smp.location.z, 5.0f, 1e-3f);
  EXPECT_FALSE(std::isnan(repeated->GetSampleAtDistance(0).tangent.x));
}

TEST_F(SplineTest, TilingLaysTheMeshAlongTheSplineWithRiverCoordinates) {
  Spline* s = Make({{{0, 0, 0}}, {{0, 0, 100}}});
  auto* tiling = s->sceneObject().AddComponent<SplineMeshTiling>();
  tiling->uvLength = 20;
  MeshData grid;  // 10 wide, 30 long, one cell
  grid.positions = {{-5, 0, -15}, {5, 0, -15}, {-5, 0, 15}, {5, 0, 15}};
  grid.indices = {0, 2, 1, 1, 2, 3, 0, 9, 1};  // the last triangle is out of range and dropped
  tiling->SetSourceMesh(grid, "grid");
  const MeshData& m = tiling->mesh();
  // 100 m over 30 m pieces: three copies stretched to 33.3 m each.
  ASSERT_EQ(m.vertexCount(), 12u);
  EXPECT_EQ(m.triangleCount(), 6u);
  EXPECT_NEAR(m.positions[11].z, 100.0f, 1e-3f);
  EXPECT_NEAR(m.positions[5].z, 33.333f, 1e-2f);
  EXPECT_NEAR(m.positions[1].x, 5.0f, 1e-5f);  // x of the source is the side (right) offset
  EXPECT_NEAR(m.uvs[0].x, 0.0f, 1e-6f);
  EXPECT_NEAR(m.uvs[1].x, 1.0f, 1e-6f);
  EXPECT_NEAR(m.uvs[11].y, 5.0f, 1e-4f);
  for (const auto& n : m.normals) EXPECT_NEAR(n.y, 1.0f, 1e-5f);

  // A wider band for the lateral coordinate keeps it equal to offset / width + 0.5.
  tiling->uvWidth = 20;
  tiling->Build();
  EXPECT_NEAR(tiling->mesh().uvs[1].x, 0.75f, 1e-6f);
}

}  // namespace
