/*
 * Turns a river spline and a few settings into low-poly geometry: banks with scattered plants and
 * rocks, wall capsules, decoration and obstacle models, and the water materials. Two helpers carry
 * the land: FrameAt gives position and direction along the river, even past its ends, and
 * BankHeight gives ground height by distance from the centre line. Terrain, far land and scatter
 * read the same cross-section, so they agree on where the ground is. Random variation comes from
 * LevelRandom values seeded by the caller, so adding or moving one draw changes what later draws
 * from that generator produce.
 */
#include "game/levels/build/LevelModels.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <iterator>
#include <vector>

namespace Keelhart::leveldata {

using platform::MeshBuilder;
using platform::MeshData;
using platform::ProceduralMesh;

namespace {

// Scales the colour but keeps alpha. The result isn't clamped, so a bright channel can pass 1:
// 0.97 times 1.05 is about 1.02.
glm::vec4 Shade(const glm::vec4& c, float k) { return {glm::vec3(c) * k, c.a}; }
glm::mat4 At(const glm::vec3& p) { return glm::translate(glm::mat4(1.0f), p); }

struct Palette {
  glm::vec4 bed, shallows, sand, beach;
  // Ordered outward from the river: the strips start at index 0 near the beach, while the far land
  // uses indices 1 to 3.
  glm::vec4 grass[4];
  glm::vec4 leaves[3];
  glm::vec4 rock, reed;
  float pines;  ///< share of trees that are pines
};

// Returns a reference to a function-local static, so it stays valid for the whole run and callers
// can hold it without copying. Meadow is also the fallback for a style without its own case.
const Palette& PaletteOf(BankStyle style) {
  static const Palette kMeadow{{0.5f, 0.52f, 0.38f, 1},
                               {0.66f, 0.62f, 0.45f, 1},
                               {0.86f, 0.78f, 0.56f, 1},
                               {0.95f, 0.87f, 0.64f, 1},
                               {{0.56f, 0.8f, 0.36f, 1}, {0.5f, 0.76f, 0.33f, 1}, {0.46f, 0.72f, 0.31f, 1}, {0.42f, 0.68f, 0.3f, 1}},
                               {{0.24f, 0.58f, 0.27f, 1}, {0.32f, 0.66f, 0.26f, 1}, {0.2f, 0.5f, 0.3f, 1}},
                               {0.64f, 0.62f, 0.58f, 1},
                               {0.55f, 0.66f, 0.3f, 1},
                               0.3f};
  static const Palette kForest{{0.45f, 0.48f, 0.36f, 1},
                               {0.6f, 0.58f, 0.42f, 1},
                               {0.8f, 0.72f, 0.52f, 1},
                               {0.88f, 0.8f, 0.6f, 1},
                               {{0.42f, 0.68f, 0.3f, 1}, {0.36f, 0.62f, 0.28f, 1}, {0.32f, 0.57f, 0.27f, 1}, {0.3f, 0.54f, 0.27f, 1}},
                               {{0.16f, 0.44f, 0.26f, 1}, {0.2f, 0.5f, 0.24f, 1}, {0.14f, 0.4f, 0.28f, 1}},
                               {0.58f, 0.58f, 0.56f, 1},
                               {0.46f, 0.6f, 0.28f, 1},
                               0.75f};
  static const Palette kAutumn{{0.5f, 0.5f, 0.38f, 1},
                               {0.66f, 0.6f, 0.45f, 1},
                               {0.86f, 0.76f, 0.55f, 1},
                               {0.94f, 0.84f, 0.62f, 1},
                               {{0.66f, 0.76f, 0.34f, 1}, {0.62f, 0.72f, 0.32f, 1}, {0.58f, 0.68f, 0.3f, 1}, {0.55f, 0.64f, 0.3f, 1}},
                               {{0.92f, 0.55f, 0.18f, 1}, {0.86f, 0.32f, 0.16f, 1}, {0.95f, 0.76f, 0.22f, 1}},
                               {0.66f, 0.62f, 0.56f, 1},
                               {0.72f, 0.66f, 0.34f, 1},
                               0.2f};
  static const Palette kSand{{0.62f, 0.56f, 0.4f, 1},
                             {0.76f, 0.68f, 0.48f, 1},
                             {0.9f, 0.8f, 0.56f, 1},
                             {0.97f, 0.88f, 0.64f, 1},
                             {{0.95f, 0.86f, 0.6f, 1}, {0.86f, 0.8f, 0.52f, 1}, {0.62f, 0.74f, 0.36f, 1}, {0.54f, 0.7f, 0.34f, 1}},
                             {{0.36f, 0.62f, 0.28f, 1}, {0.44f, 0.68f, 0.26f, 1}, {0.3f, 0.56f, 0.28f, 1}},
                             {0.78f, 0.62f, 0.48f, 1},
                             {0.64f, 0.66f, 0.34f, 1},
                             0.0f};
  switch (style) {
    case BankStyle::forest: return kForest;
    case BankStyle::autumn: return kAutumn;
    case BankStyle::sand: return kSand;
    default: return kMeadow;
  }
}

// One bank's cross-section, outward from the centre line: the bed under the water, a sand slope
// that rises above the highest crest before the water mesh ends (so its edge never shows), a
// beach, then grass rolling up into low hills. `jitter` roughens the height for a low-poly look.
struct BankPoint {
  // Metres from the centre line, not from the water's edge. Laterals must not decrease from point
  // to point, because BankHeight searches them in order.
  float lateral;
  float height;
  // Full width of the random height spread: 0.6 moves a point by up to 0.3 either way. It is zero
  // on the first four points, so the bed and water's edge stay exact.
  float jitter;
};
constexpr size_t kProfilePoints = 10;

std::array<BankPoint, kProfilePoints> Profile(float riverWidth) {
  const float w = riverWidth * 0.5f;
  // Keeps the underwater slope about 3.4 m wide on broad rivers without swallowing the bed of
  // narrow ones. Width 20 gives w = 10 and max(6.5, 6) = 6.5; width 10 gives w = 5 and max(1.5, 3)
  // = 3. The two terms meet at width 17.5.
  const float slope = std::max(w - 3.5f, w * 0.6f);
  return {{{0.0f, -2.4f, 0.0f},
           {slope * 0.6f, -2.0f, 0.0f},
           {slope, -1.4f, 0.0f},
           {w - 0.1f, 0.9f, 0.0f},
           {w + 2.5f, 1.25f, 0.1f},
           {w + 6.0f, 1.6f, 0.3f},
           {w + 13.0f, 2.3f, 0.6f},
           {w + 24.0f, 3.5f, 1.0f},
           {w + 40.0f, 5.4f, 1.5f},
           {w + 75.0f, 8.0f, 2.0f}}};
}

glm::vec4 ProfileColor(const Palette& p, size_t i) {
  switch (i) {
    case 0: return p.bed;
    case 1: return p.shallows;
    case 2: return p.sand;
    case 3: return p.beach;
    // Points 4 to 7 take the four grass tones, and points further out repeat the last one.
    default: return p.grass[std::min<size_t>(i - 4, 3)];
  }
}

// Picks the winding whose normal points up, so callers can pass corners in either order; the left
// and right banks run in mirrored directions. A triangle of zero area passes through in the order
// given.
void AddUpward(MeshBuilder& b, const glm::vec3& p0, const glm::vec3& p1, const glm::vec3& p2, const glm::vec4& color) {
  if (glm::cross(p1 - p0, p2 - p0).y >= 0)
    b.AddTriangle(p0, p1, p2, color);
  else
    b.AddTriangle(p0, p2, p1, color);
}

// Parts are placed by their centres, so half a part's height is added to lift its base onto the
// foot. The pine's cones overlap: at size 1 they span 1.1 to 3.7, 2.5 to 4.7 and 3.8 to 5.6, which
// leaves no gaps between tiers.
void AddTree(MeshBuilder& b, const glm::vec3& foot, float size, const glm::vec4& leaf, bool pine) {
  const glm::vec4 trunk{0.5f, 0.34f, 0.22f, 1.0f};
  if (pine) {
    b.Append(ProceduralMesh::Cylinder(0.22f * size, 1.4f * size, 6, trunk), At(foot + glm::vec3(0, 0.7f * size, 0)));
    b.Append(ProceduralMesh::Cone(1.5f * size, 2.6f * size, 7, leaf), At(foot + glm::vec3(0, 2.4f * size, 0)));
    b.Append(ProceduralMesh::Cone(1.15f * size, 2.2f * size, 7, Shade(leaf, 1.06f)), At(foot + glm::vec3(0, 3.6f * size, 0)));
    b.Append(ProceduralMesh::Cone(0.75f * size, 1.8f * size, 7, Shade(leaf, 1.12f)), At(foot + glm::vec3(0, 4.7f * size, 0)));
  } else {
    b.Append(ProceduralMesh::Cylinder(0.25f * size, 1.8f * size, 6, trunk), At(foot + glm::vec3(0, 0.9f * size, 0)));
    b.Append(ProceduralMesh::Sphere(1.5f * size, 7, 5, leaf), At(foot + glm::vec3(0, 2.9f * size, 0)));
    b.Append(ProceduralMesh::Sphere(1.0f * size, 6, 4, Shade(leaf, 1.1f)), At(foot + glm::vec3(0.6f * size, 3.8f * size, 0.3f * size)));
  }
}

// Uses its own generator, so the number of draws made here doesn't disturb the caller's sequence
// beyond the one that produced the seed.
void AddReeds(MeshBuilder& b, const glm::vec3& foot, float size, const glm::vec4& color, uint32_t seed) {
  LevelRandom r(seed);
  for (int i = 0; i < 6; ++i) {
    const glm::vec3 p = foot + glm::vec3((r.Unit() - 0.5f) * 1.4f * size, 0, (r.Unit() - 0.5f) * 1.4f * size);
    // The height is needed twice, for the cone and for raising its centre by half, so it is drawn
    // once and kept. At size 1 a stalk is 0.9 to just under 1.6 m tall.
    const float h = (0.9f + 0.7f * r.Unit()) * size;
    b.Append(ProceduralMesh::Cone(0.09f * size, h, 3, Shade(color, 0.9f + 0.2f * r.Unit())), At(p + glm::vec3(0, h * 0.5f, 0)));
  }
  b.Append(ProceduralMesh::Cylinder(0.08f * size, 0.35f * size, 4, {0.55f, 0.36f, 0.2f, 1}),
           At(foot + glm::vec3(0.2f * size, 1.3f * size, 0)));
}

void AddHouse(MeshBuilder& b, float size, uint32_t seed) {
  LevelRandom r(seed);
  const glm::vec4 walls[] = {{0.96f, 0.92f, 0.82f, 1}, {0.95f, 0.84f, 0.66f, 1}, {0.86f, 0.9f, 0.95f, 1}};
  const glm::vec4 roofs[] = {{0.82f, 0.3f, 0.24f, 1}, {0.3f, 0.42f, 0.62f, 1}, {0.5f, 0.36f, 0.28f, 1}};
  const glm::vec4 wall = walls[r.Next() % 3], roof = roofs[r.Next() % 3];
  b.Append(ProceduralMesh::Box(glm::vec3(4.0f, 3.0f, 5.0f) * size, wall), At(glm::vec3(0, 1.5f * size, 0)));
  // A four-sided cone turned by 45 degrees is a hip roof over the box.
  const glm::mat4 roofAt = glm::rotate(At(glm::vec3(0, 4.0f * size, 0)), glm::radians(45.0f), glm::vec3(0, 1, 0));
  b.Append(ProceduralMesh::Cone(3.9f * size, 2.0f * size, 4, roof), glm::scale(roofAt, glm::vec3(1.0f, 1.0f, 1.25f)));
  // The door is centred on the wall's +z face, so half its thickness stands proud of the wall and
  // the two faces don't coincide.
  b.Append(ProceduralMesh::Box(glm::vec3(1.0f, 1.6f, 0.1f) * size, {0.45f, 0.3f, 0.2f, 1}),
           At(glm::vec3(0, 0.8f * size, 2.5f * size)));
  b.Append(ProceduralMesh::Box(glm::vec3(0.5f, 1.4f, 0.5f) * size, {0.6f, 0.4f, 0.35f, 1}),
           At(glm::vec3(1.2f * size, 4.6f * size, -1.0f * size)));
}

// A plank deck on posts along z, its deck at `deckHeight` above the origin.
void AddPier(MeshBuilder& b, const glm::vec3& size, float deckHeight) {
  const glm::vec4 deck{0.66f, 0.48f, 0.3f, 1}, post{0.46f, 0.32f, 0.2f, 1};
  // Whole planks of about a metre that fill the length exactly; 0.92 of each pitch is wood and the
  // rest is gap. A length of 10 gives ten planks, and 2.6 gives three with a pitch of 0.87. The
  // minimum of one keeps the division below valid.
  const float planks = std::max(1.0f, std::round(size.z / 1.0f));
  for (int i = 0; i < static_cast<int>(planks); ++i) {
    const float z = -size.z * 0.5f + (static_cast<float>(i) + 0.5f) * size.z / planks;
    b.Append(ProceduralMesh::Box({size.x, 0.22f, size.z / planks * 0.92f}, Shade(deck, i % 2 ? 0.94f : 1.04f)),
             At({0, deckHeight, z}));
  }
  // At least two rows, since the spacing divides by posts - 1. A length of 10 gives four rows,
  // from z = -4.7 to 4.7.
  const int posts = std::max(2, static_cast<int>(size.z / 3.0f) + 1);
  // With the centre placed half this length under the deck, posts end 3 m below the origin
  // whatever the deck height.
  const float postLength = deckHeight + 3.0f;
  for (int i = 0; i < posts; ++i) {
    const float z = -size.z * 0.5f + 0.3f + (size.z - 0.6f) * static_cast<float>(i) / static_cast<float>(posts - 1);
    for (float x : {-size.x * 0.5f + 0.2f, size.x * 0.5f - 0.2f})
      b.Append(ProceduralMesh::Cylinder(0.18f, postLength, 6, post), At({x, deckHeight - postLength * 0.5f, z}));
  }
}

}  // namespace

// Samples inside the spline, then moves the position by whatever distance lies outside it. For
// distance -5 the sample is taken at 0 and shifted 5 m backwards. The shift follows the flattened
// direction, so the extension is straight and level even where the river slopes.
RiverFrame FrameAt(const platform::Spline& spline, float distance) {
  const float length = spline.Length();
  const platform::CurveSample s = spline.GetSampleAtDistance(std::clamp(distance, 0.0f, length));
  RiverFrame f;
  glm::vec3 flat(s.tangent.x, 0, s.tangent.z);
  // A vertical tangent has no horizontal direction to normalise, so +z stands in for it.
  f.forward = glm::length(flat) > 1e-6f ? glm::normalize(flat) : glm::vec3(0, 0, 1);
  f.side = {f.forward.z, 0, -f.forward.x};
  // For a level river up x tangent points right and has no y part. Once the surface is banked, its
  // y part is how far the right-hand side rises.
  const glm::vec3 tilted = glm::cross(s.up, s.tangent);
  f.bankSlope = tilted.y;
  f.position = s.location;
  if (distance < 0) f.position += f.forward * distance;
  if (distance > length) f.position += f.forward * (distance - length);
  return f;
}

// Interpolates linearly between profile points, the same on both banks. With width 20 and lateral
// 11, the neighbours are 9.9 (height 0.9) and 12.5 (1.25), so t is 0.42 and the result about 1.05.
// Jitter is left out, and beyond the last point the height stays at 8.
float BankHeight(float riverWidth, float lateral) {
  const auto profile = Profile(riverWidth);
  const float x = std::abs(lateral);
  if (x <= profile[0].lateral) return profile[0].height;
  for (size_t i = 1; i < profile.size(); ++i)
    if (x <= profile[i].lateral) {
      // The earlier points have already failed the test, so x is greater than the previous lateral
      // and the divisor is positive even if two points coincide.
      const float t = (x - profile[i - 1].lateral) / (profile[i].lateral - profile[i - 1].lateral);
      return profile[i - 1].height + t * (profile[i].height - profile[i - 1].height);
    }
  return profile.back().height;
}

float BankWallOffset(float riverWidth) { return riverWidth * 0.5f - 1.5f; }

namespace {

// Ground height past the ends of the river: the trench fills up to a beach over `kClose` metres.
constexpr float kClose = 3.0f;
// Raises ground below 1.1 m and leaves higher ground alone. A bed at -2.4 is at -0.65 after 1.5 m
// and at 1.1 from 3 m on.
float Filled(float height, float beyond) {
  const float fill = std::clamp(beyond / kClose, 0.0f, 1.0f);
  return height + fill * std::max(0.0f, 1.1f - height);
}

// The land beyond the strips: a coarse height field over the whole level from the distance to
// the river, so that tight bends cannot fold it. Near the river it stays below the strips, which
// cover it there.
void AppendFarLand(MeshBuilder& b, const platform::Spline& spline, float riverWidth, float stripEnd, const Palette& pal,
                   LevelRandom& rnd) {
  constexpr float kCell = 4.0f, kMargin = 110.0f;
  // Starts inside out, so the first sample sets both corners.
  glm::vec2 lo(1e9f), hi(-1e9f);
  // The last few metres may fall between samples; the margin added below easily covers them.
  for (float d = 0; d <= spline.Length(); d += 4.0f) {
    const glm::vec3 p = spline.GetSampleAtDistance(d).location;
    lo = glm::min(lo, glm::vec2(p.x, p.z));
    hi = glm::max(hi, glm::vec2(p.x, p.z));
  }
  lo -= kMargin;
  hi += kMargin;
  const int nx = static_cast<int>(std::ceil((hi.x - lo.x) / kCell)), nz = static_cast<int>(std::ceil((hi.y - lo.y) / kCell));
  std::vector<glm::vec3> grid(static_cast<size_t>((nx + 1) * (nz + 1)));
  std::vector<float> lateralOf(grid.size());
  const float length = spline.Length();
  for (int iz = 0; iz <= nz; ++iz)
    for (int ix = 0; ix <= nx; ++ix) {
      const glm::vec3 p(lo.x + kCell * static_cast<float>(ix), 0, lo.y + kCell * static_cast<float>(iz));
      const platform::CurveSample c = spline.GetProjectionSample(p);
      const glm::vec3 off(p.x - c.location.x, 0, p.z - c.location.z);
      // The tiny z term keeps normalise from receiving a zero vector when the tangent is vertical.
      const glm::vec3 fwd = glm::normalize(glm::vec3(c.tangent.x, 0, c.tangent.z) + glm::vec3(0, 0, 1e-6f));
      const float along = glm::dot(off, fwd);
      const float at = spline.DistanceToCurve(c.curveIndex) + c.distanceInCurve;
      float beyond = 0;
      // A point counts as past an end when its projection is pinned to that end and it lies
      // outward of it. Points beside the river keep beyond at 0.
      if (at <= 0.01f && along < 0) beyond = -along;
      if (at >= length - 0.01f && along > 0) beyond = along;
      // Past an end, distance is split into forward and sideways parts so the bank's cross-section
      // continues straight on. A point 4 m beyond and 3 m aside has lateral 3 there, not 5,
      // matching how FrameAt extends the river.
      const float lateral = beyond > 0 ? std::abs(glm::dot(off, glm::vec3(fwd.z, 0, -fwd.x))) : glm::length(off);
      float y = Filled(BankHeight(riverWidth, lateral), beyond) + c.location.y;
      // Sunk under the strips near the water, rising to meet their outer edge.
      y -= 0.5f * std::clamp((stripEnd + 2.0f - std::max(lateral, beyond)) / 2.0f, 0.0f, 1.0f);
      // Roughness grows with distance: up to 0.5 m either way at 25 m, and capped at 0.8 m from 40
      // m on.
      y += (rnd.Unit() - 0.5f) * std::min(1.6f, 0.04f * std::max(lateral, beyond));
      const size_t i = static_cast<size_t>(iz * (nx + 1) + ix);
      grid[i] = {p.x, y, p.z};
      lateralOf[i] = std::max(lateral, beyond);
    }
  const float w = riverWidth * 0.5f;
  for (int iz = 0; iz < nz; ++iz)
    for (int ix = 0; ix < nx; ++ix) {
      // Rows run along x, so a and c are neighbours in x, and d and e are the same pair one row
      // further in z. The diagonal a to e is shared by both triangles.
      const size_t a = static_cast<size_t>(iz * (nx + 1) + ix), c = a + 1, d = a + static_cast<size_t>(nx + 1), e = d + 1;
      const float lateral = (lateralOf[a] + lateralOf[e]) * 0.5f;
      if (lateral < w) continue;  // under the water and the strips: never seen
      const size_t band = lateral < w + 13 ? 1 : lateral < w + 30 ? 2 : 3;
      AddUpward(b, grid[a], grid[c], grid[e], Shade(pal.grass[band], 0.95f + 0.1f * rnd.Unit()));
      AddUpward(b, grid[a], grid[e], grid[d], Shade(pal.grass[band], 0.95f + 0.1f * rnd.Unit()));
    }
}

}  // namespace

// Works in passes: frames along the river, limits on the inside of bends, vertex rings, triangles,
// far land, then scatter. Jitter, shading and scatter share one generator, so the order of the
// passes is part of what a seed means. Rings are finished before triangles because each quad needs
// two neighbouring stations.
void AppendBankTerrain(MeshBuilder& b, const platform::Spline& spline, float riverWidth, const BanksDef& banks) {
  constexpr float kStep = 3.0f, kOverhang = 45.0f;
  constexpr size_t kStripPoints = 8;  // the strips reach the hills; the far land goes on from there
  const Palette& pal = PaletteOf(banks.style);
  const auto profile = Profile(riverWidth);
  const float w = riverWidth * 0.5f;
  const float length = spline.Length();
  // Rounds up and adds one so the last station reaches at least the full overhang. A 100 m river
  // gives 65 stations, from -45 to 147.
  const int stations = static_cast<int>(std::ceil((length + 2 * kOverhang) / kStep)) + 1;
  LevelRandom rnd(banks.seed);
  std::vector<RiverFrame> frames(static_cast<size_t>(stations));
  for (int s = 0; s < stations; ++s) frames[static_cast<size_t>(s)] = FrameAt(spline, -kOverhang + kStep * static_cast<float>(s));
  // On the inside of a bend, cross-sections longer than the bend's radius would cross each
  // other; there the strip stops short and the far land shows instead.
  std::vector<std::array<float, 2>> reach(frames.size(), {1e9f, 1e9f});
  for (size_t s = 1; s + 1 < frames.size(); ++s) {
    // Estimates curvature from the change of direction over two steps, positive for a right turn.
    // A right bend of radius 20 gives about 0.05.
    const float turn = glm::dot(frames[s + 1].forward - frames[s - 1].forward, frames[s].side) / (2 * kStep);
    // Nearly straight stretches need no limit, and skipping them avoids dividing by a value near
    // zero.
    if (std::abs(turn) < 1e-5f) continue;
    // Stops at 80 percent of the bend's radius, 16 m for radius 20, but never before the first
    // grass point, so the beach is kept in tight bends.
    const float radius = std::max(0.8f / std::abs(turn), w + 2.5f);
    const size_t inner = turn > 0 ? 1 : 0;
    // Applies the limit to ten stations (30 m) either way and keeps the smallest, since long
    // cross-sections near a bend can reach into it too. The test on s stops the unsigned
    // subtraction from wrapping.
    for (size_t t = s > 10 ? s - 10 : 0; t < std::min(frames.size(), s + 11); ++t) reach[t][inner] = std::min(reach[t][inner], radius);
  }
  // rings[s][side][i]: the profile points of one station, on the left (0) and right (1) bank.
  std::vector<std::array<std::array<glm::vec3, kStripPoints>, 2>> rings(frames.size());
  std::vector<float> filled(frames.size());
  for (size_t s = 0; s < frames.size(); ++s) {
    const float d = -kOverhang + kStep * static_cast<float>(s);
    const RiverFrame& at = frames[s];
    // Past either end the trench fills up to a beach, so the land closes around the water's end.
    const float beyond = d < 0 ? -d : d > length ? d - length : 0.0f;
    filled[s] = std::clamp(beyond / kClose, 0.0f, 1.0f);
    for (size_t k = 0; k < 2; ++k)
      for (size_t i = 0; i < kStripPoints; ++i) {
        const BankPoint& p = profile[i];
        const float sign = k == 0 ? -1.0f : 1.0f;
        // Points past the limit all move to it rather than being dropped, so every ring keeps the
        // same number of points and still joins its neighbours. The height is then looked up at
        // the new lateral, which keeps the cut edge on the ground line.
        const float lateral = std::min(p.lateral, reach[s][k]);
        const float height = lateral < p.lateral ? BankHeight(riverWidth, lateral) : p.height;
        float y = Filled(height + p.jitter * (rnd.Unit() - 0.5f), beyond);
        // A banked river tilts the water; the land near it follows.
        y += sign * at.bankSlope * std::min(lateral, w);
        rings[s][k][i] = at.position + at.side * (sign * lateral) + glm::vec3(0, y, 0);
      }
  }
  for (size_t s = 0; s + 1 < rings.size(); ++s)
    for (size_t k = 0; k < 2; ++k)
      for (size_t i = 0; i + 1 < kStripPoints; ++i) {
        const glm::vec3 &a = rings[s][k][i], &c = rings[s][k][i + 1], &d = rings[s + 1][k][i], &e = rings[s + 1][k][i + 1];
        // Past the ends the trench is a beach where it closes and meadow beyond, not river bed.
        const bool closing = filled[s] != filled[s + 1], dry = filled[s] >= 1.0f && filled[s + 1] >= 1.0f;
        const glm::vec4 color = ProfileColor(pal, dry ? std::max<size_t>(i, 4) : closing ? std::max<size_t>(i, 3) : i);
        AddUpward(b, a, c, e, Shade(color, 0.95f + 0.1f * rnd.Unit()));
        AddUpward(b, a, e, d, Shade(color, 0.95f + 0.1f * rnd.Unit()));
      }
  AppendFarLand(b, spline, riverWidth, profile[kStripPoints - 1].lateral, pal, rnd);

  // Scattered on the shore: trees and rocks on the grass, reeds at the water's edge.
  for (float d = -kOverhang + 6.0f; d < length + kOverhang - 6.0f; d += 5.0f) {
    for (float sign : {-1.0f, 1.0f}) {
      // The offset of up to 5 m breaks up the regular spacing, and each bank draws its own so the
      // sides don't mirror each other.
      const RiverFrame at = FrameAt(spline, d + 5.0f * rnd.Unit());
      // One roll decides between tree, rock and nothing, so the two shares add up. With trees 0.4
      // and rocks 0.2, a roll of 0.5 gives a rock and 0.7 leaves the spot empty.
      const float roll = rnd.Unit();
      if (roll < banks.trees) {
        const float lateral = w + 4.0f + 40.0f * rnd.Unit();
        // BankHeight knows nothing of the jitter in the drawn ground, so sinking the foot a little
        // helps hide a gap under the trunk.
        const glm::vec3 foot = at.position + at.side * (sign * lateral) + glm::vec3(0, BankHeight(riverWidth, lateral) - 0.2f, 0);
        const float size = 1.0f + 0.7f * rnd.Unit();
        AddTree(b, foot, size, pal.leaves[rnd.Next() % 3], rnd.Unit() < pal.pines);
      } else if (roll < banks.trees + banks.rocks) {
        const float lateral = w + 3.0f + 20.0f * rnd.Unit();
        const glm::vec3 foot = at.position + at.side * (sign * lateral) + glm::vec3(0, BankHeight(riverWidth, lateral), 0);
        b.Append(ProceduralMesh::Rock(0.7f + 0.8f * rnd.Unit(), rnd.Next(), pal.rock), At(foot));
      }
      // Reeds have a roll of their own and can share a spot with a tree or rock. They stay between
      // the river's ends because the trench is filled beyond them.
      if (d > 0 && d < length && rnd.Unit() < banks.reeds) {
        const float lateral = w - 0.6f + 1.8f * rnd.Unit();
        const glm::vec3 foot = at.position + at.side * (sign * lateral) + glm::vec3(0, BankHeight(riverWidth, lateral) - 0.1f, 0);
        AddReeds(b, foot, 0.9f + 0.4f * rnd.Unit(), pal.reed, rnd.Next());
      }
    }
  }
}

std::vector<WallSegment> BankWallSegments(const platform::Spline& spline, float riverWidth) {
  constexpr float kStep = 4.0f;
  const float length = spline.Length();
  // The capsule axis lies one radius outside the inner surface: for width 20 the surface is at 8.5
  // and the axis at 10.5.
  const float axis = BankWallOffset(riverWidth) + kBankWallRadius;
  // Divides the length evenly so the chain ends exactly at the river's ends: 10 m makes three
  // segments of 3.33 m. At least one segment keeps the division valid for a spline of zero length.
  const int stations = std::max(1, static_cast<int>(std::ceil(length / kStep)));
  std::vector<WallSegment> out;
  for (float sign : {-1.0f, 1.0f}) {
    glm::vec3 last{0.0f};
    for (int s = 0; s <= stations; ++s) {
      const RiverFrame at = FrameAt(spline, length * static_cast<float>(s) / static_cast<float>(stations));
      const glm::vec3 p = at.position + at.side * (sign * axis);
      if (s > 0) out.push_back({last, p});
      last = p;
    }
  }
  // Across either end, just outside the water, so nothing leaves the river at its start or end.
  for (float d : {-kBankWallRadius, length + kBankWallRadius}) {
    const RiverFrame at = FrameAt(spline, d);
    out.push_back({at.position - at.side * axis, at.position + at.side * axis});
  }
  return out;
}

MeshData DecorationMesh(DecorationKind kind, float scale, BankStyle style, uint32_t seed) {
  const Palette& pal = PaletteOf(style);
  LevelRandom r(seed);
  MeshBuilder b;
  switch (kind) {
    case DecorationKind::tree: AddTree(b, {}, scale, pal.leaves[r.Next() % 3], false); break;
    case DecorationKind::pine: AddTree(b, {}, scale, pal.leaves[r.Next() % 3], true); break;
    case DecorationKind::bush:
      b.Append(ProceduralMesh::Sphere(0.9f * scale, 6, 4, pal.leaves[r.Next() % 3]), At({0, 0.5f * scale, 0}));
      b.Append(ProceduralMesh::Sphere(0.6f * scale, 6, 4, Shade(pal.leaves[r.Next() % 3], 1.1f)),
               At({0.7f * scale, 0.4f * scale, 0.2f * scale}));
      break;
    case DecorationKind::reeds: AddReeds(b, {}, scale, pal.reed, r.Next()); break;
    case DecorationKind::rock: b.Append(ProceduralMesh::Rock(1.2f * scale, r.Next(), pal.rock), At({0, 0.2f * scale, 0})); break;
    case DecorationKind::house: AddHouse(b, scale, r.Next()); break;
    // Scale changes the width and length, but the deck stays 1 m above the origin: scale 2 gives a
    // 6 by 20 m pier at the same height.
    case DecorationKind::pier: AddPier(b, glm::vec3(3.0f, 0, 10.0f) * scale, 1.0f); break;
  }
  return b.Build();
}

glm::vec3 DefaultObstacleSize(ObstacleKind kind) {
  switch (kind) {
    case ObstacleKind::log: return {6.0f, 0.9f, 0.9f};
    case ObstacleKind::buoy: return {1.2f, 2.2f, 1.2f};
    case ObstacleKind::pier: return {3.0f, 1.2f, 10.0f};
    default: return {3.6f, 3.0f, 3.6f};
  }
}

// The lift decides how much shows above the water. A default buoy, 2.2 tall, is raised 0.55 and
// spans -0.55 to 1.65; a default rock spans -1.05 to 1.95. Logs and piers stay centred on the
// water line.
float ObstacleLift(ObstacleKind kind, const glm::vec3& size) {
  switch (kind) {
    case ObstacleKind::log: return 0.0f;
    case ObstacleKind::buoy: return size.y * 0.25f;
    case ObstacleKind::pier: return 0.0f;
    default: return size.y * 0.15f;
  }
}

MeshData ObstacleMesh(ObstacleKind kind, const glm::vec3& size, uint32_t seed) {
  MeshBuilder b;
  switch (kind) {
    case ObstacleKind::rock: {
      // A unit rock reaches about 1.2 across and 1.0 up; stretch it to the box.
      const glm::vec4 rock{0.6f, 0.58f, 0.55f, 1};
      b.Append(ProceduralMesh::Rock(1.0f, seed, rock), glm::scale(glm::mat4(1.0f), size / glm::vec3(2.3f, 1.9f, 2.3f)));
      break;
    }
    case ObstacleKind::log: {
      const glm::vec4 bark{0.52f, 0.36f, 0.22f, 1}, cut{0.86f, 0.7f, 0.46f, 1};
      // The thinner of the two dimensions sets the radius, so a round log doesn't bulge out of a
      // flat box.
      const float radius = std::min(size.y, size.z) * 0.5f;
      // The cylinder stands along y: lay it along x.
      const glm::mat4 lay = glm::rotate(glm::mat4(1.0f), glm::radians(90.0f), glm::vec3(0, 0, 1));
      b.Append(ProceduralMesh::Cylinder(radius, size.x - 0.1f, 8, bark), lay);
      // Each pale end cap overlaps the bark by 2.5 cm, so their end faces don't lie in one plane.
      // At length 6 the bark stops at 2.95 and the cap begins at 2.925.
      for (float x : {-1.0f, 1.0f})
        b.Append(ProceduralMesh::Cylinder(radius * 0.8f, 0.1f, 8, cut), glm::translate(glm::mat4(1.0f), {x * (size.x - 0.05f) * 0.5f, 0, 0}) * lay);
      break;
    }
    case ObstacleKind::buoy:
      // Width comes from x alone; z isn't used, as a buoy is round.
      b.Append(ProceduralMesh::Buoy(size.x * 0.5f, size.y, {0.92f, 0.22f, 0.18f, 1}, {0.98f, 0.98f, 0.95f, 1}));
      break;
    // Half the height puts the deck's centre at the top of the obstacle's box, while the posts run
    // on down below it.
    case ObstacleKind::pier: AddPier(b, size, size.y * 0.5f); break;
  }
  return b.Build();
}

std::shared_ptr<platform::Material> WaterMaterial(bool realistic) {
  auto m = std::make_shared<platform::Material>("water", realistic ? "Realistic Water" : "Simple Water");
  // The realistic colour's alpha of 0.85 takes effect through the transparent blend mode set
  // below; the simple colour has alpha 1 to match its opaque drawing.
  m->SetColor("_Color", realistic ? glm::vec4(0.32f, 0.78f, 0.8f, 0.85f) : glm::vec4(0.24f, 0.62f, 0.86f, 1.0f));
  m->SetColor("_DeepColor", {0.1f, 0.42f, 0.66f, 1.0f});
  m->SetFloat("_Realistic", realistic ? 1.0f : 0.0f);
  if (realistic) {
    m->blendMode = platform::BlendMode::Transparent;
  } else {
    // Opaque water goes ahead of the other opaque draws: the bed and bank slopes under it then fail
    // the depth test instead of being shaded and then drawn over (most of a software-drawn frame).
    m->renderQueue = platform::RenderQueue::Geometry - 1;
  }
  return m;
}

}  // namespace Keelhart::leveldata
