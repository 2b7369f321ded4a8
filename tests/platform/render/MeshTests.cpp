/*
 * Checks mesh data, mesh bounds and material overrides, mostly without drawing anything. The shape
 * tests run each generated mesh through two geometric measures, signed volume and edge pairing,
 * which together show that the surface is closed and that its triangles face outwards. The later
 * tests edit or spoil a mesh and read back its faults and bounds, then give two renderers one
 * shared material and check that changes made through one renderer never show in the other.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <glm/gtc/constants.hpp>
#include <map>
#include <tuple>

#include "RenderTestSupport.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ProceduralMesh.h"

using namespace platform;

namespace {

/// Signed volume of a closed mesh: positive when cross(b - a, c - a), the front side, points out.
double SignedVolume(const MeshData& m) {
  // Each triangle and the origin span a tetrahedron of signed volume a . (b x c) / 6. On a closed
  // mesh the parts outside the surface cancel, so the origin need not lie inside it.
  double v = 0.0;
  for (size_t i = 0; i + 2 < m.indices.size(); i += 3) {
    // Doubles keep rounding small while positive and negative parts cancel.
    glm::dvec3 a(m.positions[m.indices[i]]), b(m.positions[m.indices[i + 1]]), c(m.positions[m.indices[i + 2]]);
    v += glm::dot(a, glm::cross(b, c)) / 6.0;
  }
  return v;
}

/// Every edge, with positions welded, must be used once in each direction: the surface is closed
/// and consistently wound.
std::string ClosedAndConsistent(const MeshData& m) {
  // Flat shading needs several vertices at one place, so edges are matched by position and not by
  // index. Rounding to steps of 0.0001 welds them: 1.0 and 1.00001 both become 10000.
  auto key = [&](uint32_t i) {
    glm::vec3 p = m.positions[i] * 1e4f;
    return std::make_tuple(std::lround(p.x), std::lround(p.y), std::lround(p.z));
  };
  std::map<std::pair<std::tuple<long, long, long>, std::tuple<long, long, long>>, int> edges;
  for (size_t i = 0; i + 2 < m.indices.size(); i += 3)
    for (int k = 0; k < 3; ++k) {
      auto a = key(m.indices[i + static_cast<size_t>(k)]), b = key(m.indices[i + static_cast<size_t>((k + 1) % 3)]);
      // An edge whose ends weld to one point has no direction and would be its own reverse, so it
      // is left out.
      if (a != b) ++edges[{a, b}];
    }
  for (const auto& [e, n] : edges) {
    auto back = edges.find({e.second, e.first});
    // Two neighbours with the same winding run along their shared edge in opposite directions. A
    // count above 1 means a repeated direction, and a missing reverse means a hole or a flipped
    // neighbour.
    if (n != 1 || back == edges.end() || back->second != 1) return "an edge is open or wound twice the same way";
  }
  return {};
}

}  // namespace

struct ShapeCase {
  const char* name;
  std::function<MeshData()> build;
  double expectedVolume;  // 0: only its sign is checked
};

TEST(ProceduralMesh, ShapesAreClosedAndFaceOutwards) {
  const glm::vec4 c(1, 0, 0, 1);
  const double pi = glm::pi<double>();
  // The expected volumes come from the plain solids: 2 * 3 * 4 = 24 for the box, pi * 1 * 2 for
  // the cylinder, pi * 1 * 3 / 3 for the cone and a 2 by 2 square over a length of 2 for the loft.
  const std::vector<ShapeCase> cases = {
      {"box", [&] { return ProceduralMesh::Box({2, 3, 4}, c); }, 24.0},
      {"cylinder", [&] { return ProceduralMesh::Cylinder(1, 2, 64, c); }, pi * 2.0},
      {"cone", [&] { return ProceduralMesh::Cone(1, 3, 64, c); }, pi},
      {"sphere", [&] { return ProceduralMesh::Sphere(1, 48, 32, c); }, 4.0 / 3.0 * pi},
      {"hull", [&] { return ProceduralMesh::Hull(6, 2, 1, c, c); }, 0.0},
      {"rock", [&] { return ProceduralMesh::Rock(1, 7, c); }, 0.0},
      {"buoy", [&] { return ProceduralMesh::Buoy(0.5f, 2, c, c); }, 0.0},
      {"coin", [&] { return ProceduralMesh::Coin(1, 0.2f, 64, c); }, pi * 0.2},
      {"loft", [&] { return ProceduralMesh::Loft({{-1, 1}, {1, 1}, {1, -1}, {-1, -1}}, {{0, {1, 1}, 0}, {2, {1, 1}, 0}}, c); }, 8.0},
  };
  for (const auto& sc : cases) {
    SCOPED_TRACE(sc.name);
    MeshData m = sc.build();
    Mesh mesh(m);
    EXPECT_EQ(mesh.Validate(), "");
    EXPECT_EQ(ClosedAndConsistent(m), "");
    const double v = SignedVolume(m);
    EXPECT_GT(v, 0.0);
    if (sc.expectedVolume > 0) {
      // Flat facets inside a curve enclose a little less than the true solid: a regular 64-gon in
      // a unit circle has an area of about 3.1365 instead of pi, 0.16 % short. The 2 % leaves room
      // for that.
      EXPECT_NEAR(v, sc.expectedVolume, sc.expectedVolume * 0.02);
    }
    // Stored flat normals agree with the winding, as RecalculateNormals would make them.
    for (size_t i = 0; i + 2 < m.indices.size(); i += 3) {
      glm::vec3 a = m.positions[m.indices[i]], b = m.positions[m.indices[i + 1]], cc = m.positions[m.indices[i + 2]];
      glm::vec3 n = glm::normalize(glm::cross(b - a, cc - a));
      // A dot product of 0.99 allows about 8 degrees between the two. Only the normal of the
      // triangle's first corner is compared.
      ASSERT_GT(glm::dot(n, m.normals[m.indices[i]]), 0.99f) << "triangle " << i / 3;
    }
  }
}

TEST(ProceduralMesh, RockIsRepeatableBySeed) {
  const glm::vec4 c(0.5f);
  EXPECT_EQ(ProceduralMesh::Rock(1, 3, c).positions, ProceduralMesh::Rock(1, 3, c).positions);
  EXPECT_NE(ProceduralMesh::Rock(1, 3, c).positions, ProceduralMesh::Rock(1, 4, c).positions);
}

TEST(ProceduralMesh, QuadAndCoinFaceTheCamera) {
  // A camera looks along +z, so a face towards it has a normal of -z.
  MeshData q = ProceduralMesh::Quad(1, 1);
  EXPECT_EQ(q.normals[0], glm::vec3(0, 0, -1));
  MeshData coin = ProceduralMesh::Coin(1, 0.1f, 16, glm::vec4(1));
  int front = 0;
  // The comparison adds 1 for each normal that points at the camera; the rim and the far face add
  // nothing.
  for (const auto& n : coin.normals) front += n.z < -0.99f;
  EXPECT_GT(front, 0);
  MeshData plane = ProceduralMesh::Plane(2, 2, 2, 2, glm::vec4(1));
  MeshData copy = plane;
  // The normals are made again from the winding, so the check below proves that the triangles
  // themselves face up and not just that the stored normals say so.
  copy.RecalculateNormals();
  for (const auto& n : copy.normals) EXPECT_GT(n.y, 0.99f);
}

TEST(Mesh, ValidateNamesTheFault) {
  struct Case {
    const char* name;
    std::function<void(MeshData&)> spoil;
    const char* fault;
  };
  // Every case starts from a fresh four-vertex quad and breaks one thing, so the message can be
  // tied to that one fault.
  const std::vector<Case> cases = {
      {"index past the vertices", [](MeshData& m) { m.indices[4] = 99; }, "index 4 is 99"},
      {"indices not in threes", [](MeshData& m) { m.indices.pop_back(); }, "not a multiple of 3"},
      {"short colours", [](MeshData& m) { m.colors.pop_back(); }, "colors has 3 entries for 4 vertices"},
      {"long normals", [](MeshData& m) { m.normals.emplace_back(0, 1, 0); }, "normals has 5 entries"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MeshData m = ProceduralMesh::Quad(1, 1);
    c.spoil(m);
    Mesh mesh(m);
    EXPECT_NE(mesh.Validate().find(c.fault), std::string::npos) << mesh.Validate();
  }
}

TEST(Mesh, BoundsFollowEditsAndRendererBoundsAreInWorldSpace) {
  auto mesh = Mesh::Make(ProceduralMesh::Box({2, 2, 2}, glm::vec4(1)));
  EXPECT_EQ(mesh->bounds().size(), glm::vec3(2));
  // Doubling x turns -1..1 into -2..2. The bounds were already read once above, so a stale cached
  // value would still give 2 here.
  for (auto& p : mesh->EditData().positions) p.x *= 2.0f;
  EXPECT_EQ(mesh->bounds().size(), glm::vec3(4, 2, 2));

  Engine engine(render_test::FixedDelta());
  SceneObject* o = engine.CreateObject("box");
  auto* r = o->AddComponent<MeshRenderer>(mesh, Material::Make("lit"));
  o->transform().localPosition = {10, 0, 0};
  o->transform().localScale = {1, 3, 1};
  o->transform().SetEulerAngles({0, 90, 0});  // x and z swap
  // The edited mesh measures 4 x 2 x 2. Scaling makes it 4 x 6 x 2, and the quarter turn about y
  // then gives 2 x 6 x 4 in world space.
  Bounds b = r->bounds();
  EXPECT_NEAR(b.center.x, 10.0f, 1e-4f);
  EXPECT_NEAR(b.size().x, 2.0f, 1e-4f);
  EXPECT_NEAR(b.size().y, 6.0f, 1e-4f);
  EXPECT_NEAR(b.size().z, 4.0f, 1e-4f);
}

TEST(Material, PropertyBlockOverridesWithoutTouchingTheMaterial) {
  Engine engine(render_test::FixedDelta());
  auto shared = Material::Make("lit", {1, 0, 0, 1});
  shared->SetFloat("_FrequenceX", 1.0f);
  SceneObject* a = engine.CreateObject("a");
  SceneObject* b = engine.CreateObject("b");
  auto* ra = a->AddComponent<MeshRenderer>(Mesh::Make(ProceduralMesh::Quad(1, 1)), shared);
  auto* rb = b->AddComponent<MeshRenderer>(Mesh::Make(ProceduralMesh::Quad(1, 1)), shared);

  MaterialPropertyBlock block;
  block.SetFloat("_FrequenceX", 3.0f);
  ra->SetPropertyBlock(block);
  block.SetFloat("_FrequenceX", 4.0f);  // the renderer keeps its own copy
  MaterialPropertyBlock read;
  ra->GetPropertyBlock(read);
  EXPECT_EQ(read.GetFloat("_FrequenceX"), 3.0f);
  EXPECT_EQ(shared->GetFloat("_FrequenceX"), 1.0f);

  // Alpha goes through the block: the shared material stays as it was.
  ra->SetAlpha(0.25f);
  EXPECT_EQ(ra->alpha(), 0.25f);
  EXPECT_EQ(rb->alpha(), 1.0f);
  EXPECT_EQ(shared->color().a, 1.0f);

  // An own material instance detaches from the shared one.
  ra->material()->SetColor({0, 1, 0, 1});
  EXPECT_EQ(shared->color(), glm::vec4(1, 0, 0, 1));
  EXPECT_EQ(rb->sharedMaterial, shared);
  EXPECT_NE(ra->sharedMaterial, shared);
}
