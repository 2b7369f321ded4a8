#include "game/skins/TugSkins.h"

#include <array>
#include <glm/gtc/matrix_transform.hpp>
#include <vector>

#include "game/skins/KeelhartSelectorView.h"
#include "platform/core/SceneObject.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ProceduralMesh.h"

namespace Keelhart {

namespace {

using platform::LoftStation;
using platform::MeshBuilder;
using platform::ProceduralMesh;

// The tug's body: every skin fits the same collider and floats the same way, deck this high over
// the body's origin.
constexpr float kLength = 4.2f, kBeam = 2.0f, kDepth = 1.0f, kDeck = 0.6f;

glm::mat4 At(const glm::vec3& p) { return glm::translate(glm::mat4(1.0f), p); }
glm::mat4 At(const glm::vec3& p, float degrees, const glm::vec3& axis) {
  return glm::rotate(At(p), glm::radians(degrees), axis);
}
glm::mat4 Scaled(const glm::mat4& m, const glm::vec3& s) { return glm::scale(m, s); }

const glm::vec4 kWhite{0.95f, 0.95f, 0.92f, 1.0f};
const glm::vec4 kBlack{0.1f, 0.11f, 0.13f, 1.0f};
const glm::vec4 kRubber{0.13f, 0.13f, 0.14f, 1.0f};
const glm::vec4 kWood{0.72f, 0.57f, 0.38f, 1.0f};
const glm::vec4 kWindow{0.16f, 0.26f, 0.38f, 1.0f};

/// A unit cross-section (x in -1..1, y from 0 at the deck down to -1) scaled to the hull.
std::vector<glm::vec2> Section(const std::vector<glm::vec2>& unit, float halfBeam, float depth) {
  std::vector<glm::vec2> out;
  for (const glm::vec2& p : unit) out.emplace_back(p.x * halfBeam, p.y * depth);
  return out;
}

const std::vector<glm::vec2> kRound = {{-1.0f, 0.0f}, {-0.97f, -0.4f}, {-0.8f, -0.75f}, {-0.4f, -1.0f},
                                       {0.4f, -1.0f},  {0.8f, -0.75f},  {0.97f, -0.4f},  {1.0f, 0.0f}};
const std::vector<glm::vec2> kBoxy = {{-1.0f, 0.0f}, {-1.0f, -0.55f}, {-0.88f, -0.95f}, {0.88f, -0.95f},
                                      {1.0f, -0.55f}, {1.0f, 0.0f}};
const std::vector<glm::vec2> kVee = {{-1.0f, 0.0f}, {-0.96f, -0.35f}, {-0.6f, -0.78f}, {0.0f, -1.0f},
                                     {0.6f, -0.78f}, {0.96f, -0.35f}, {1.0f, 0.0f}};

/// Stations given as (z as a share of the length, scale, lift as a share of the depth).
std::vector<LoftStation> Stations(std::initializer_list<std::array<float, 4>> list) {
  std::vector<LoftStation> out;
  for (const auto& s : list) out.push_back({s[0] * kLength, {s[1], s[2]}, s[3] * kDepth});
  return out;
}

/// The same stations a little wider and over a part of the depth only: a band along the hull.
std::vector<LoftStation> Band(std::vector<LoftStation> stations, float grow) {
  for (LoftStation& s : stations) s.scale.x *= grow;
  return stations;
}

/// The hull in `color`, a deck plate following its outline, and a band of `bandColor` along the
/// gunwale (`bandDepth` of the depth; none when 0).
void Hull(MeshBuilder& b, const std::vector<glm::vec2>& unit, const std::vector<LoftStation>& stations, glm::vec4 color,
          glm::vec4 deckColor, glm::vec4 bandColor, float bandDepth) {
  const float hb = kBeam * 0.5f;
  b.Append(ProceduralMesh::Loft(Section(unit, hb, kDepth), stations, color), At({0, kDeck, 0}));
  std::vector<LoftStation> deck = stations;
  for (LoftStation& s : deck) s.scale.x *= 0.93f, s.z *= 0.975f;
  b.Append(ProceduralMesh::Loft({{-hb, 0.0f}, {-hb, -0.01f}, {hb, -0.01f}, {hb, 0.0f}}, deck, deckColor), At({0, kDeck + 0.04f, 0}));
  if (bandDepth > 0)
    b.Append(ProceduralMesh::Loft({{-hb, 0.0f}, {-hb * 0.99f, -bandDepth * kDepth}, {hb * 0.99f, -bandDepth * kDepth}, {hb, 0.0f}},
                                  Band(stations, 1.025f), bandColor),
             At({0, kDeck + 0.01f, 0}));
}

/// Tyres along both sides, a thick fender round the bow and one across the stern.
void Fenders(MeshBuilder& b, float sideInset = 0.0f) {
  for (float side : {-1.0f, 1.0f})
    for (int i = 0; i < 4; ++i)
      b.Append(ProceduralMesh::Cylinder(0.17f, 0.14f, 10, kRubber),
               At({side * (kBeam * 0.5f + 0.02f - sideInset), kDeck - 0.2f, -1.2f + 0.7f * static_cast<float>(i)}, 90.0f, {0, 0, 1}));
  b.Append(ProceduralMesh::Cylinder(0.18f, kBeam * 0.8f, 10, kRubber), At({0, kDeck - 0.1f, -kLength * 0.45f}, 90.0f, {0, 0, 1}));
}

void BowFender(MeshBuilder& b) {
  b.Append(ProceduralMesh::Cylinder(0.2f, 0.9f, 10, kRubber), At({0, kDeck - 0.05f, kLength * 0.47f}, 90.0f, {0, 0, 1}));
  for (float side : {-1.0f, 1.0f})
    b.Append(ProceduralMesh::Cylinder(0.18f, 0.9f, 10, kRubber),
             At({side * 0.55f, kDeck - 0.05f, kLength * 0.37f}, 90.0f, {0, 0, 1}) *
                 glm::rotate(glm::mat4(1.0f), glm::radians(side * 55.0f), glm::vec3(1, 0, 0)));
}

/// A box with a band of windows round it near its top.
void Cabin(MeshBuilder& b, glm::vec3 size, glm::vec3 centre, glm::vec4 color, glm::vec4 roof, float windowAt = 0.62f) {
  b.Append(ProceduralMesh::Box(size, color), At(centre));
  const float wy = centre.y - size.y * 0.5f + size.y * windowAt;
  b.Append(ProceduralMesh::Box({size.x + 0.02f, size.y * 0.3f, size.z + 0.02f}, kWindow), At({centre.x, wy, centre.z}));
  b.Append(ProceduralMesh::Box({size.x + 0.12f, 0.07f, size.z + 0.12f}, roof), At({centre.x, centre.y + size.y * 0.5f + 0.035f, centre.z}));
}

// 0: the harbour tug everyone starts with: red hull, white cabin, yellow funnel.
platform::MeshData Classic() {
  const glm::vec4 red{0.86f, 0.22f, 0.16f, 1.0f};
  MeshBuilder b;
  b.Append(ProceduralMesh::Hull(kLength, kBeam, kDepth, red, {0.48f, 0.3f, 0.2f, 1.0f}), At({0, kDeck, 0}));
  b.Append(ProceduralMesh::Box({1.3f, 0.75f, 1.5f}, kWhite), At({0, kDeck + 0.38f, 0.15f}));
  b.Append(ProceduralMesh::Box({1.1f, 0.5f, 0.9f}, kWhite), At({0, kDeck + 1.0f, 0.35f}));
  b.Append(ProceduralMesh::Box({1.12f, 0.18f, 0.92f}, kWindow), At({0, kDeck + 1.05f, 0.35f}));
  b.Append(ProceduralMesh::Box({1.2f, 0.06f, 1.0f}, red), At({0, kDeck + 1.28f, 0.35f}));
  b.Append(ProceduralMesh::Cylinder(0.22f, 0.8f, 10, {0.98f, 0.78f, 0.18f, 1.0f}), At({0, kDeck + 0.95f, -0.75f}));
  b.Append(ProceduralMesh::Cylinder(0.23f, 0.18f, 10, kBlack), At({0, kDeck + 1.32f, -0.75f}));
  Fenders(b);
  BowFender(b);
  return b.Build();
}

// 1: a river pusher: a boxy navy hull with a square bow and push knees, a tall white wheelhouse
// tower and twin stacks side by side.
platform::MeshData Pusher() {
  const glm::vec4 navy{0.13f, 0.27f, 0.6f, 1.0f};
  const glm::vec4 steel{0.5f, 0.55f, 0.58f, 1.0f};
  MeshBuilder b;
  Hull(b, kBoxy, Stations({{-0.5f, 0.92f, 0.8f, 0.08f}, {-0.42f, 1.0f, 1.0f, 0.0f}, {0.4f, 1.0f, 1.0f, 0.0f},
                           {0.5f, 0.9f, 0.5f, 0.5f}}),
       navy, steel, kWhite, 0.2f);
  // Push knees: two tall black posts on the square bow.
  for (float side : {-1.0f, 1.0f})
    b.Append(ProceduralMesh::Box({0.22f, 0.95f, 0.3f}, kRubber), At({side * 0.58f, kDeck + 0.3f, kLength * 0.47f}));
  b.Append(ProceduralMesh::Box({1.6f, 0.12f, 0.16f}, kRubber), At({0, kDeck + 0.75f, kLength * 0.47f}));
  // The tower: a deckhouse, a narrower middle and the wheelhouse on top.
  Cabin(b, {1.6f, 0.6f, 1.7f}, {0, kDeck + 0.3f, -0.35f}, kWhite, steel, 0.55f);
  b.Append(ProceduralMesh::Box({1.0f, 0.7f, 1.0f}, kWhite), At({0, kDeck + 0.98f, -0.45f}));
  Cabin(b, {1.5f, 0.6f, 1.1f}, {0, kDeck + 1.62f, -0.4f}, kWhite, navy, 0.5f);
  b.Append(ProceduralMesh::Cylinder(0.04f, 0.7f, 6, kBlack), At({0, kDeck + 2.3f, -0.55f}));
  b.Append(ProceduralMesh::Box({0.7f, 0.05f, 0.1f}, kBlack), At({0, kDeck + 2.55f, -0.55f}));
  for (float side : {-1.0f, 1.0f}) {
    b.Append(ProceduralMesh::Cylinder(0.13f, 1.1f, 10, kWhite), At({side * 0.5f, kDeck + 0.95f, -1.45f}));
    b.Append(ProceduralMesh::Cylinder(0.14f, 0.2f, 10, navy), At({side * 0.5f, kDeck + 1.45f, -1.45f}));
  }
  Fenders(b);
  return b.Build();
}

// 2: a steamer: a dark green hull with a sweeping sheer and a gold band, a long cream deckhouse
// and a tall raked black funnel with a red band.
platform::MeshData Steamer() {
  const glm::vec4 green{0.1f, 0.4f, 0.27f, 1.0f};
  const glm::vec4 cream{0.96f, 0.9f, 0.74f, 1.0f};
  const glm::vec4 gold{0.93f, 0.72f, 0.25f, 1.0f};
  const glm::vec4 red{0.82f, 0.16f, 0.13f, 1.0f};
  MeshBuilder b;
  Hull(b, kRound, Stations({{-0.5f, 0.62f, 0.55f, 0.22f}, {-0.4f, 0.93f, 0.9f, 0.06f}, {-0.1f, 1.0f, 1.0f, 0.0f},
                            {0.2f, 0.97f, 1.0f, 0.02f}, {0.38f, 0.66f, 0.94f, 0.12f}, {0.5f, 0.05f, 0.72f, 0.38f}}),
       green, kWood, gold, 0.14f);
  Cabin(b, {1.15f, 0.62f, 2.0f}, {0, kDeck + 0.31f, 0.1f}, cream, green, 0.55f);
  b.Append(ProceduralMesh::Cylinder(0.575f, 0.62f, 12, cream), At({0, kDeck + 0.31f, 1.1f}));
  b.Append(ProceduralMesh::Cylinder(0.62f, 0.07f, 12, green), At({0, kDeck + 0.655f, 1.1f}));
  Cabin(b, {0.95f, 0.5f, 0.75f}, {0, kDeck + 0.95f, 0.65f}, cream, green, 0.5f);
  // The funnel, raked back, with its red band and black top.
  const glm::mat4 rake = At({0, kDeck + 1.35f, -0.35f}, -12.0f, {1, 0, 0});
  b.Append(ProceduralMesh::Cylinder(0.3f, 1.6f, 12, kBlack), rake);
  b.Append(ProceduralMesh::Cylinder(0.31f, 0.28f, 12, red), rake * At({0, 0.35f, 0}));
  b.Append(ProceduralMesh::Cylinder(0.04f, 0.55f, 6, gold), At({0.22f, kDeck + 1.5f, -0.05f}));
  b.Append(ProceduralMesh::Cylinder(0.045f, 1.9f, 6, {0.45f, 0.32f, 0.2f, 1.0f}), At({0, kDeck + 0.95f, 1.55f}));
  // Lifebuoys on the deckhouse sides.
  for (float side : {-1.0f, 1.0f}) {
    b.Append(ProceduralMesh::Cylinder(0.2f, 0.06f, 12, {1.0f, 0.45f, 0.15f, 1.0f}), At({side * 0.6f, kDeck + 0.35f, -0.3f}, 90.0f, {0, 0, 1}));
    b.Append(ProceduralMesh::Cylinder(0.1f, 0.08f, 10, cream), At({side * 0.6f, kDeck + 0.35f, -0.3f}, 90.0f, {0, 0, 1}));
  }
  Fenders(b, 0.03f);
  BowFender(b);
  return b.Build();
}

// 3: a coast guard launch: a white vee hull with an orange and blue slash, an inflatable collar, a
// grey wheelhouse with a radar bar and a blue light.
platform::MeshData CoastGuard() {
  const glm::vec4 orange{1.0f, 0.42f, 0.1f, 1.0f};
  const glm::vec4 blue{0.12f, 0.3f, 0.72f, 1.0f};
  const glm::vec4 grey{0.78f, 0.8f, 0.83f, 1.0f};
  const glm::vec4 collar{0.24f, 0.26f, 0.3f, 1.0f};
  MeshBuilder b;
  const std::vector<LoftStation> stations = Stations({{-0.5f, 0.9f, 0.7f, 0.1f}, {-0.3f, 1.0f, 1.0f, 0.0f}, {0.1f, 1.0f, 1.0f, 0.0f},
                                                     {0.3f, 0.8f, 0.95f, 0.08f}, {0.44f, 0.4f, 0.85f, 0.2f}, {0.5f, 0.03f, 0.7f, 0.35f}});
  Hull(b, kVee, stations, kWhite, {0.82f, 0.84f, 0.87f, 1.0f}, collar, 0.0f);
  // The inflatable collar: a fat rubber rim round the deck, its top just under the deck plate.
  const float hb = kBeam * 0.5f;
  b.Append(ProceduralMesh::Loft({{-hb, 0.0f}, {-hb * 1.02f, -0.13f}, {hb * 1.02f, -0.13f}, {hb, 0.0f}}, Band(stations, 1.04f), collar),
           At({0, kDeck + 0.02f, 0}));
  // The slash: an orange and a thin blue band across both sides.
  const std::vector<glm::vec2> side = {{-hb, -0.1f}, {-hb * 0.96f, -0.48f}, {hb * 0.96f, -0.48f}, {hb, -0.1f}};
  b.Append(ProceduralMesh::Loft(side, {{0.0f, {1.06f, 1.0f}, 0.0f}, {0.6f, {1.06f, 1.0f}, 0.0f}}, orange), At({0, kDeck, 0}));
  b.Append(ProceduralMesh::Loft(side, {{-0.25f, {1.06f, 1.0f}, 0.0f}, {-0.1f, {1.06f, 1.0f}, 0.0f}}, blue), At({0, kDeck, 0}));
  Cabin(b, {1.35f, 0.85f, 1.5f}, {0, kDeck + 0.43f, -0.15f}, grey, blue, 0.6f);
  b.Append(ProceduralMesh::Box({1.36f, 0.12f, 1.52f}, orange), At({0, kDeck + 0.2f, -0.15f}));
  // Mast, radar bar and lights.
  b.Append(ProceduralMesh::Cylinder(0.05f, 0.8f, 6, grey), At({0, kDeck + 1.3f, -0.45f}));
  b.Append(ProceduralMesh::Box({0.9f, 0.06f, 0.14f}, kBlack), At({0, kDeck + 1.55f, -0.45f}, 20.0f, {0, 1, 0}));
  b.Append(ProceduralMesh::Sphere(0.11f, 8, 5, {0.3f, 0.55f, 1.0f, 1.0f}), At({0, kDeck + 1.75f, -0.45f}));
  b.Append(ProceduralMesh::Box({0.22f, 0.1f, 0.1f}, {0.95f, 0.2f, 0.15f, 1.0f}), At({0.4f, kDeck + 0.95f, 0.2f}));
  // Twin outboards on the transom: white cowls over black legs.
  for (float x : {-0.45f, 0.45f}) {
    b.Append(ProceduralMesh::Box({0.34f, 0.42f, 0.42f}, kWhite), At({x, kDeck + 0.2f, -kLength * 0.5f - 0.12f}));
    b.Append(ProceduralMesh::Box({0.14f, 0.6f, 0.18f}, kBlack), At({x, kDeck - 0.3f, -kLength * 0.5f - 0.1f}));
  }
  return b.Build();
}

// 4: a tiger-striped racer: a long, fine orange vee hull ringed with black stripes, a low black
// cockpit with a raked windscreen and twin chrome exhausts.
platform::MeshData Tiger() {
  const glm::vec4 orange{1.0f, 0.5f, 0.06f, 1.0f};
  const glm::vec4 chrome{0.78f, 0.8f, 0.84f, 1.0f};
  MeshBuilder b;
  const std::vector<LoftStation> stations = Stations({{-0.5f, 0.95f, 0.75f, 0.1f}, {-0.45f, 1.0f, 1.0f, 0.0f}, {0.05f, 1.0f, 1.0f, 0.0f},
                                                     {0.25f, 0.78f, 0.95f, 0.08f}, {0.42f, 0.32f, 0.85f, 0.28f}, {0.5f, 0.02f, 0.8f, 0.45f}});
  const glm::vec4 cream{0.96f, 0.92f, 0.84f, 1.0f};
  Hull(b, kVee, stations, orange, cream, kWhite, 0.1f);
  // Slanted black stripes down both sides.
  const float hb = kBeam * 0.5f;
  for (float side : {-1.0f, 1.0f})
    for (float z : {-1.75f, -1.2f, -0.65f, -0.1f, 0.45f})
      b.Append(ProceduralMesh::Box({0.03f, 0.68f, 0.24f}, kBlack), At({side * (hb * (z > 0.3f ? 0.9f : 0.985f) + 0.005f), kDeck - 0.32f, z}, 32.0f, {1, 0, 0}));
  // The cockpit: a low wedge narrowing to a sloping screen.
  b.Append(ProceduralMesh::Loft({{0.7f, 0.0f}, {0.55f, 0.55f}, {-0.55f, 0.55f}, {-0.7f, 0.0f}},
                                {{-1.1f, {1.0f, 1.0f}, 0.0f}, {0.2f, {1.0f, 1.0f}, 0.0f}, {1.05f, {0.6f, 0.12f}, 0.0f}}, kBlack),
           At({0, kDeck + 0.02f, 0}));
  // Roll bar behind the cockpit.
  for (float side : {-1.0f, 1.0f}) b.Append(ProceduralMesh::Box({0.1f, 0.6f, 0.1f}, chrome), At({side * 0.62f, kDeck + 0.85f, -0.95f}));
  b.Append(ProceduralMesh::Box({1.34f, 0.1f, 0.14f}, chrome), At({0, kDeck + 1.15f, -0.95f}));
  for (float side : {-1.0f, 1.0f}) {
    const glm::mat4 pipe = At({side * 0.45f, kDeck + 0.5f, -1.7f}, -25.0f, {1, 0, 0});
    b.Append(ProceduralMesh::Cylinder(0.11f, 0.8f, 10, chrome), pipe);
    b.Append(ProceduralMesh::Cylinder(0.08f, 0.05f, 10, kBlack), pipe * At({0, 0.41f, 0}));
  }
  b.Append(ProceduralMesh::Cylinder(0.18f, kBeam * 0.8f, 10, kRubber), At({0, kDeck - 0.1f, -kLength * 0.45f}, 90.0f, {0, 0, 1}));
  return b.Build();
}

// 5: a rubber duck with a sailor's cap, on a round yellow float.
platform::MeshData Duck() {
  const glm::vec4 yellow{1.0f, 0.84f, 0.12f, 1.0f};
  const glm::vec4 wing{0.98f, 0.72f, 0.08f, 1.0f};
  const glm::vec4 beak{1.0f, 0.45f, 0.1f, 1.0f};
  const glm::vec4 capBlue{0.15f, 0.3f, 0.7f, 1.0f};
  MeshBuilder b;
  Hull(b, kRound, Stations({{-0.5f, 0.7f, 0.6f, 0.15f}, {-0.3f, 1.0f, 1.0f, 0.0f}, {0.25f, 1.0f, 1.0f, 0.0f},
                            {0.45f, 0.6f, 0.9f, 0.1f}, {0.5f, 0.25f, 0.8f, 0.2f}}),
       yellow, wing, {0.95f, 0.35f, 0.2f, 1.0f}, 0.12f);
  // The body: a squashed ball with its tail turned up at the back.
  b.Append(ProceduralMesh::Sphere(1.0f, 14, 8, yellow), Scaled(At({0, kDeck + 0.25f, -0.25f}), {0.88f, 0.62f, 1.45f}));
  b.Append(ProceduralMesh::Cone(0.42f, 0.7f, 10, yellow), At({0, kDeck + 0.65f, -1.55f}, -60.0f, {1, 0, 0}));
  for (float side : {-1.0f, 1.0f})
    b.Append(ProceduralMesh::Sphere(1.0f, 10, 6, wing), Scaled(At({side * 0.78f, kDeck + 0.35f, -0.4f}, side * -12.0f, {0, 0, 1}), {0.14f, 0.34f, 0.75f}));
  // Head, beak and eyes.
  const glm::vec3 head{0, kDeck + 1.25f, 0.75f};
  b.Append(ProceduralMesh::Sphere(0.62f, 14, 8, yellow), At(head));
  b.Append(ProceduralMesh::Sphere(1.0f, 10, 6, beak), Scaled(At(head + glm::vec3(0, -0.12f, 0.62f)), {0.32f, 0.1f, 0.3f}));
  for (float side : {-1.0f, 1.0f}) {
    b.Append(ProceduralMesh::Sphere(0.13f, 8, 5, kWhite), At(head + glm::vec3(side * 0.27f, 0.14f, 0.47f)));
    b.Append(ProceduralMesh::Sphere(0.08f, 8, 5, kBlack), At(head + glm::vec3(side * 0.29f, 0.15f, 0.56f)));
  }
  // The sailor's cap.
  b.Append(ProceduralMesh::Cylinder(0.4f, 0.12f, 12, kWhite), At(head + glm::vec3(0, 0.52f, -0.04f)));
  b.Append(ProceduralMesh::Cylinder(0.33f, 0.2f, 12, capBlue), At(head + glm::vec3(0, 0.66f, -0.04f)));
  return b.Build();
}

}  // namespace

const std::string& TugSkins::Name(int index) {
  static const std::array<std::string, kCount> names = {"Classic", "Pusher", "Steamer", "Coast Guard", "Tiger", "Duck"};
  static const std::string none;
  return index >= 0 && index < kCount ? names[static_cast<size_t>(index)] : none;
}

platform::MeshData TugSkins::BuildModel(int index) {
  switch (index) {
    case 0: return Classic();
    case 1: return Pusher();
    case 2: return Steamer();
    case 3: return CoastGuard();
    case 4: return Tiger();
    case 5: return Duck();
    default: return {};
  }
}

const std::shared_ptr<platform::Mesh>& TugSkins::Model(int index) {
  // Only the chosen skin shows, so a model is built when first drawn and let go once on the GPU.
  static const std::array<std::shared_ptr<platform::Mesh>, kCount> models = [] {
    std::array<std::shared_ptr<platform::Mesh>, kCount> m;
    for (int i = 0; i < kCount; ++i)
      m[static_cast<size_t>(i)] = platform::Mesh::Deferred([i] { return BuildModel(i); }, "Tug " + Name(i));
    return m;
  }();
  static const std::shared_ptr<platform::Mesh> none;
  return index >= 0 && index < kCount ? models[static_cast<size_t>(index)] : none;
}

KeelhartSkinView* TugSkins::AddTo(platform::SceneObject& tug) {
  platform::SceneObject* holder = platform::SceneObject::Create("Skins", &tug);
  auto* view = holder->AddComponent<KeelhartSkinView>();
  for (int i = 0; i < kCount; ++i) {
    platform::SceneObject* o = platform::SceneObject::Create("Tug " + Name(i), holder);
    o->AddComponent<platform::MeshRenderer>(Model(i), platform::Material::Make("lit"));
    view->skins.emplace_back(o);
  }
  // The default look until a selector says otherwise: a tug outside a level still shows.
  view->SetActiveSkin(0);
  return view;
}

}  // namespace Keelhart
