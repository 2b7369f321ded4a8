/*
 * Builds meshes from a few dimensions, as plain vertex and index arrays. Plane and Quad write
 * their arrays directly; the other shapes hand corners to QuadFacing or TriangleFacing, which pick
 * the winding from an outward hint, and MeshBuilder then stores each face with vertices of its
 * own, giving flat shading. Frustum carries the round shapes built from bands and LoftImpl the
 * ones swept along z. Throughout, a triangle a, b, c shows the side that cross(b - a, c - a)
 * points to, and new shapes have to keep to that.
 */
#include "platform/render/ProceduralMesh.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/constants.hpp>

namespace platform {
namespace {

// The cross product's length is twice the triangle's area; when it is nearly zero there is no
// direction to normalise, and straight up is returned instead of NaN.
glm::vec3 FaceNormal(const glm::vec3& a, const glm::vec3& b, const glm::vec3& c) {
  glm::vec3 n = glm::cross(b - a, c - a);
  float len = glm::length(n);
  return len > 1e-12f ? n / len : glm::vec3(0, 1, 0);
}

/// Adds a quad wound so that it faces `outward`, whichever order the corners came in.
void QuadFacing(MeshBuilder& b, glm::vec3 p0, glm::vec3 p1, glm::vec3 p2, glm::vec3 p3, const glm::vec3& outward,
                const glm::vec4& color) {
  // Adding the normals of both halves keeps a usable direction when one half has collapsed to zero
  // area.
  glm::vec3 n = glm::cross(p1 - p0, p2 - p0) + glm::cross(p2 - p0, p3 - p0);
  // Swapping p1 and p3 reverses the walk round the quad but keeps the p0 to p2 diagonal, which the
  // splits below rely on.
  if (glm::dot(n, outward) < 0) std::swap(p1, p3);
  // A quad squeezed into a triangle (a pole or a pointed end) must not leave a degenerate face.
  if (glm::length(p1 - p0) < 1e-7f || glm::length(p2 - p1) < 1e-7f) {
    // p1 coincides with a neighbour, so dropping it loses nothing; the next branch does the same
    // for p3.
    b.AddTriangle(p0, p2, p3, color);
  } else if (glm::length(p3 - p2) < 1e-7f || glm::length(p0 - p3) < 1e-7f) {
    b.AddTriangle(p0, p1, p2, color);
  } else if (glm::dot(FaceNormal(p0, p1, p2), FaceNormal(p0, p2, p3)) < 0.9999f) {
    // A twisted quad (lofts between unequal sections) is two flat faces.
    b.AddTriangle(p0, p1, p2, color);
    b.AddTriangle(p0, p2, p3, color);
  } else {
    // Reached only when both halves are within about 0.8 degrees of each other, because AddQuad
    // gives all four corners a single normal.
    b.AddQuad(p0, p1, p2, p3, color);
  }
}

// Only the sign of the dot product counts, so `outward` may have any length and need only be
// roughly right.
void TriangleFacing(MeshBuilder& b, glm::vec3 p0, glm::vec3 p1, glm::vec3 p2, const glm::vec3& outward,
                    const glm::vec4& color) {
  if (glm::dot(glm::cross(p1 - p0, p2 - p0), outward) < 0) std::swap(p1, p2);
  b.AddTriangle(p0, p1, p2, color);
}

/// A ring-to-ring band around y with optional caps.
void Frustum(MeshBuilder& b, float r0, float r1, float y0, float y1, int segments, const glm::vec4& side,
             const glm::vec4* bottomCap, const glm::vec4* topCap) {
  // At least three segments are also needed for the outward direction below: with two, d0 and d1
  // would be opposite and their sum could not be normalised.
  segments = std::clamp(segments, 3, 256);
  const float step = glm::two_pi<float>() / static_cast<float>(segments);
  for (int i = 0; i < segments; ++i) {
    const float a0 = step * static_cast<float>(i), a1 = step * static_cast<float>(i + 1);
    const glm::vec3 d0(std::sin(a0), 0, std::cos(a0)), d1(std::sin(a1), 0, std::cos(a1));
    // Stays horizontal even for a sloping side, which is enough to choose the winding.
    const glm::vec3 out = glm::normalize(d0 + d1);
    const glm::vec3 b0 = d0 * r0 + glm::vec3(0, y0, 0), b1 = d1 * r0 + glm::vec3(0, y0, 0);
    const glm::vec3 t0 = d0 * r1 + glm::vec3(0, y1, 0), t1 = d1 * r1 + glm::vec3(0, y1, 0);
    // A zero radius at one end makes two corners meet, and QuadFacing then emits a triangle; that
    // is how Cone gets its tip.
    if (r0 > 1e-6f || r1 > 1e-6f) QuadFacing(b, b0, b1, t1, t0, out, side);
    // Caps are fans around the axis. A null colour leaves the cap out, for open ends and for
    // joints where another band continues.
    if (bottomCap && r0 > 1e-6f) TriangleFacing(b, glm::vec3(0, y0, 0), b0, b1, {0, -1, 0}, *bottomCap);
    if (topCap && r1 > 1e-6f) TriangleFacing(b, glm::vec3(0, y1, 0), t0, t1, {0, 1, 0}, *topCap);
  }
}

// Advances the caller's state and returns it. The state must not be zero, since zero maps to
// itself.
uint32_t NextRandom(uint32_t& state) {
  // xorshift32: small, and the same everywhere.
  state ^= state << 13;
  state ^= state >> 17;
  state ^= state << 5;
  return state;
}

// Sweeps a closed xy profile through the stations along z and caps both ends. Stations must run in
// ascending z, as the first cap faces -z and the last +z. Fewer than three points or two stations
// add nothing.
void LoftImpl(MeshBuilder& b, const std::vector<glm::vec2>& profile, const std::vector<LoftStation>& stations,
              const std::vector<glm::vec4>& edgeColors, const glm::vec4& capColor) {
  const size_t n = profile.size();
  if (n < 3 || stations.size() < 2) return;
  // Scales the profile about its own origin first and lifts it afterwards, so the lift is not
  // scaled.
  auto at = [&](size_t s, size_t i) {
    const LoftStation& st = stations[s];
    return glm::vec3(profile[i].x * st.scale.x, profile[i].y * st.scale.y + st.lift, st.z);
  };
  glm::vec2 centre(0.0f);
  for (const auto& p : profile) centre += p / static_cast<float>(n);
  for (size_t s = 0; s + 1 < stations.size(); ++s) {
    for (size_t i = 0; i < n; ++i) {
      const size_t j = (i + 1) % n;
      glm::vec3 p0 = at(s, i), p1 = at(s, j), p2 = at(s + 1, j), p3 = at(s + 1, i);
      // Outward: away from the profile's centre, whichever way round the profile runs.
      const glm::vec2 e = profile[j] - profile[i];
      glm::vec2 edgeOut(e.y, -e.x);
      // For an edge from (1, -1) to (1, 1) around centre (0, 0), edgeOut is (2, 0) and the dot
      // product 2, so it stays. Run the other way it is (-2, 0) and gets flipped.
      if (glm::dot((profile[i] + profile[j]) * 0.5f - centre, edgeOut) < 0) edgeOut = -edgeOut;
      // Colours repeat around the profile, so a single entry paints every edge; the list must not
      // be empty.
      QuadFacing(b, p0, p1, p2, p3, glm::vec3(edgeOut, 0.0f), edgeColors[i % edgeColors.size()]);
    }
  }
  // The caps fan out from profile point 0, so the profile has to be convex, or at least fully
  // visible from that point.
  for (size_t i = 1; i + 1 < n; ++i) {
    TriangleFacing(b, at(0, 0), at(0, i), at(0, i + 1), {0, 0, -1}, capColor);
    const size_t last = stations.size() - 1;
    TriangleFacing(b, at(last, 0), at(last, i), at(last, i + 1), {0, 0, 1}, capColor);
  }
}

}  // namespace

void MeshBuilder::AddTriangle(const glm::vec3& a, const glm::vec3& b, const glm::vec3& c, const glm::vec4& color) {
  const glm::vec3 n = FaceNormal(a, b, c);
  // Taken before the corners are pushed, so the new indices start at the first of them.
  const auto base = static_cast<uint32_t>(data_.positions.size());
  for (const glm::vec3* p : {&a, &b, &c}) {
    data_.positions.push_back(*p);
    data_.normals.push_back(n);
    data_.colors.push_back(color);
    data_.uvs.emplace_back(p->x, p->z);
  }
  data_.indices.insert(data_.indices.end(), {base, base + 1, base + 2});
}

// The normal comes from a, b and c alone, so d must lie in their plane. Both triangles share the a
// to c diagonal.
void MeshBuilder::AddQuad(const glm::vec3& a, const glm::vec3& b, const glm::vec3& c, const glm::vec3& d,
                          const glm::vec4& color) {
  const glm::vec3 n = FaceNormal(a, b, c);
  const auto base = static_cast<uint32_t>(data_.positions.size());
  const glm::vec2 uv[4] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
  int k = 0;
  for (const glm::vec3* p : {&a, &b, &c, &d}) {
    data_.positions.push_back(*p);
    data_.normals.push_back(n);
    data_.colors.push_back(color);
    data_.uvs.push_back(uv[k++]);
  }
  data_.indices.insert(data_.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
}

void MeshBuilder::Append(const MeshData& other, const glm::mat4& m) {
  const auto base = static_cast<uint32_t>(data_.positions.size());
  // Normals need the inverse transpose to stay perpendicular under uneven scaling, so `m` must be
  // invertible: a scale of zero on one axis has no inverse.
  const glm::mat3 nm = glm::transpose(glm::inverse(glm::mat3(m)));
  const bool mirrored = glm::determinant(glm::mat3(m)) < 0;
  const size_t n = other.positions.size();
  for (size_t i = 0; i < n; ++i) {
    data_.positions.emplace_back(m * glm::vec4(other.positions[i], 1.0f));
    // Attribute arrays shorter than the positions are filled up with defaults, which keeps all the
    // builder's arrays the same length.
    data_.normals.push_back(i < other.normals.size() ? glm::normalize(nm * other.normals[i]) : glm::vec3(0, 1, 0));
    data_.colors.push_back(i < other.colors.size() ? other.colors[i] : glm::vec4(1.0f));
    data_.uvs.push_back(i < other.uvs.size() ? other.uvs[i] : glm::vec2(0.0f));
  }
  for (size_t i = 0; i + 2 < other.indices.size(); i += 3) {
    uint32_t a = other.indices[i], b = other.indices[i + 1], c = other.indices[i + 2];
    // Checked before `base` is added; otherwise a bad index could land on another part's vertex.
    if (a >= n || b >= n || c >= n) continue;
    // A mirroring transform turns triangles inside out, and swapping two corners turns them back.
    if (mirrored) std::swap(b, c);
    data_.indices.insert(data_.indices.end(), {base + a, base + b, base + c});
  }
}

MeshData ProceduralMesh::Box(const glm::vec3& size, const glm::vec4& color) {
  MeshBuilder b;
  const glm::vec3 h = size * 0.5f;
  for (int axis = 0; axis < 3; ++axis) {
    for (float sgn : {-1.0f, 1.0f}) {
      glm::vec3 n(0.0f);
      n[axis] = sgn;
      // The two axes spanning the face: for axis 1 (y) they are 2 (z) and 0 (x). The corner order
      // flips handedness between opposite faces, which QuadFacing evens out.
      const int u = (axis + 1) % 3, v = (axis + 2) % 3;
      glm::vec3 c[4];
      const float su[4] = {-1, 1, 1, -1}, sv[4] = {-1, -1, 1, 1};
      for (int k = 0; k < 4; ++k) {
        c[k][axis] = sgn * h[axis];
        c[k][u] = su[k] * h[u];
        c[k][v] = sv[k] * h[v];
      }
      QuadFacing(b, c[0], c[1], c[2], c[3], n, color);
    }
  }
  return b.Build();
}

MeshData ProceduralMesh::Cylinder(float radius, float height, int segments, const glm::vec4& color) {
  MeshBuilder b;
  Frustum(b, radius, radius, -height * 0.5f, height * 0.5f, segments, color, &color, &color);
  return b.Build();
}

MeshData ProceduralMesh::Cone(float radius, float height, int segments, const glm::vec4& color) {
  MeshBuilder b;
  Frustum(b, radius, 0.0f, -height * 0.5f, height * 0.5f, segments, color, &color, nullptr);
  return b.Build();
}

MeshData ProceduralMesh::Sphere(float radius, int segments, int rings, const glm::vec4& color) {
  MeshBuilder b;
  segments = std::clamp(segments, 3, 256);
  rings = std::clamp(rings, 2, 256);
  auto point = [&](int ring, int seg) {
    const float theta = glm::pi<float>() * static_cast<float>(ring) / static_cast<float>(rings);
    const float phi = glm::two_pi<float>() * static_cast<float>(seg) / static_cast<float>(segments);
    return radius * glm::vec3(std::sin(theta) * std::sin(phi), std::cos(theta), std::sin(theta) * std::cos(phi));
  };
  for (int r = 0; r < rings; ++r)
    for (int s = 0; s < segments; ++s) {
      glm::vec3 p0 = point(r, s), p1 = point(r, s + 1), p2 = point(r + 1, s + 1), p3 = point(r + 1, s);
      // The sphere is centred on the origin, so the sum of the corners points outwards. On ring 0
      // p0 and p1 coincide, and the quad becomes a triangle.
      QuadFacing(b, p0, p1, p2, p3, p0 + p1 + p2 + p3, color);
    }
  return b.Build();
}

// Unlike the builder's faces, neighbouring cells share vertices, which works because every normal
// is +y. At the upper limit that is 1025 * 1025 vertices.
MeshData ProceduralMesh::Plane(float width, float depth, int cellsX, int cellsZ, const glm::vec4& color) {
  MeshData m;
  cellsX = std::clamp(cellsX, 1, 1024);
  cellsZ = std::clamp(cellsZ, 1, 1024);
  for (int z = 0; z <= cellsZ; ++z)
    for (int x = 0; x <= cellsX; ++x) {
      const float u = static_cast<float>(x) / static_cast<float>(cellsX), v = static_cast<float>(z) / static_cast<float>(cellsZ);
      m.positions.emplace_back((u - 0.5f) * width, 0.0f, (v - 0.5f) * depth);
      m.normals.emplace_back(0, 1, 0);
      m.uvs.emplace_back(u, v);
      m.colors.push_back(color);
    }
  const auto row = static_cast<uint32_t>(cellsX + 1);
  for (uint32_t z = 0; z < static_cast<uint32_t>(cellsZ); ++z)
    for (uint32_t x = 0; x < static_cast<uint32_t>(cellsX); ++x) {
      // With 2 cells across, a row has 3 vertices; cell x = 1, z = 1 starts at 4 and gives
      // triangles 4, 7, 8 and 4, 8, 5.
      const uint32_t i = z * row + x;
      // Seen from above (+y), +z is "up" on screen and +x right: these run clockwise.
      m.indices.insert(m.indices.end(), {i, i + row, i + row + 1, i, i + row + 1, i + 1});
    }
  return m;
}

// Lies in the xy plane facing -z, with uv (0, 0) at the lower left corner.
MeshData ProceduralMesh::Quad(float width, float height, const glm::vec4& color) {
  MeshData m;
  const float w = width * 0.5f, h = height * 0.5f;
  m.positions = {{-w, -h, 0}, {-w, h, 0}, {w, h, 0}, {w, -h, 0}};
  m.normals.assign(4, {0, 0, -1});
  m.uvs = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
  m.colors.assign(4, color);
  m.indices = {0, 1, 2, 0, 2, 3};
  return m;
}

MeshData ProceduralMesh::Loft(const std::vector<glm::vec2>& profile, const std::vector<LoftStation>& stations,
                              const glm::vec4& color) {
  MeshBuilder b;
  LoftImpl(b, profile, stations, {color}, color);
  return b.Build();
}

MeshData ProceduralMesh::Hull(float length, float beam, float depth, const glm::vec4& color, const glm::vec4& deckColor) {
  const float hb = beam * 0.5f;
  // Half a rounded U from the left gunwale over the keel to the right one; the closing edge is the deck.
  const std::vector<glm::vec2> unit = {{-1.0f, 0.0f},  {-0.97f, -0.4f}, {-0.8f, -0.75f}, {-0.4f, -1.0f},
                                       {0.4f, -1.0f},  {0.8f, -0.75f},  {0.97f, -0.4f},  {1.0f, 0.0f}};
  std::vector<glm::vec2> profile;
  // Half the beam scales x and the full depth scales y: with beam 4 and depth 2, (0.8, -0.75)
  // becomes (1.6, -1.5).
  for (const auto& p : unit) profile.emplace_back(p.x * hb, p.y * depth);
  std::vector<glm::vec4> edgeColors(profile.size(), color);
  // LoftImpl colours edge i from point i to i + 1, so the last entry belongs to the closing edge.
  edgeColors.back() = deckColor;  // the edge from the last point back to the first
  const float l = length;
  // Each station is z, scale and lift. At the +z end the width shrinks to 4% and the bottom rises
  // from -depth to (-0.62 + 0.25) * depth = -0.37 * depth, while the deck edge climbs to 0.25 *
  // depth.
  const std::vector<LoftStation> stations = {
      {-0.5f * l, {0.82f, 0.8f}, 0.02f * depth}, {-0.35f * l, {1.0f, 1.0f}, 0.0f},
      {0.15f * l, {1.0f, 1.0f}, 0.0f},           {0.32f * l, {0.78f, 0.95f}, 0.04f * depth},
      {0.44f * l, {0.38f, 0.82f}, 0.12f * depth}, {0.5f * l, {0.04f, 0.62f}, 0.25f * depth}};
  MeshBuilder b;
  LoftImpl(b, profile, stations, edgeColors, deckColor);
  return b.Build();
}

// The same seed gives the same rock, since all variation comes from NextRandom.
MeshData ProceduralMesh::Rock(float radius, uint32_t seed, const glm::vec4& color) {
  const int segments = 7, rings = 5;
  uint32_t state = seed * 2654435761u + 0x9e3779b9u;
  if (state == 0) state = 1;
  // One displacement per lattice point, so neighbouring faces stay joined.
  std::vector<float> scale(static_cast<size_t>((rings + 1) * segments));
  // Ranges from 0.75 to just under 1.2; a remainder of 500 gives 0.975.
  for (auto& s : scale) s = 0.75f + 0.45f * static_cast<float>(NextRandom(state) % 1000u) / 1000.0f;
  const float squash = 0.65f + 0.2f * static_cast<float>(NextRandom(state) % 1000u) / 1000.0f;
  auto point = [&](int ring, int seg) {
    // Wraps the last column onto the first, so both read the same displacement and the seam
    // closes.
    seg %= segments;
    const float theta = glm::pi<float>() * static_cast<float>(ring) / static_cast<float>(rings);
    const float phi = glm::two_pi<float>() * static_cast<float>(seg) / static_cast<float>(segments);
    // All segments of a pole share one entry; separate ones would pull the pole apart into several
    // points.
    const float s = (ring == 0 || ring == rings) ? scale[static_cast<size_t>(ring * segments)]
                                                 : scale[static_cast<size_t>(ring * segments + seg)];
    return radius * s * glm::vec3(std::sin(theta) * std::sin(phi), std::cos(theta) * squash, std::sin(theta) * std::cos(phi));
  };
  MeshBuilder b;
  for (int r = 0; r < rings; ++r)
    for (int s = 0; s < segments; ++s) {
      glm::vec3 p0 = point(r, s), p1 = point(r, s + 1), p2 = point(r + 1, s + 1), p3 = point(r + 1, s);
      // Displaced quads are not planar: split them so every face is flat.
      glm::vec3 out = p0 + p1 + p2 + p3;
      // On the top ring p0 and p1 meet, on the bottom ring p2 and p3, so one of the two triangles
      // has no area there and is skipped.
      if (glm::length(p0 - p1) > 1e-7f) TriangleFacing(b, p0, p1, p2, out, color);
      if (glm::length(p2 - p3) > 1e-7f) TriangleFacing(b, p0, p2, p3, out, color);
    }
  return b.Build();
}

MeshData ProceduralMesh::Buoy(float radius, float height, const glm::vec4& color, const glm::vec4& stripeColor) {
  MeshBuilder b;
  const int seg = 10;
  // The body takes the lower 60%: height 10 puts the bands at -5 to -3, -3 to -1 and -1 to 1, and
  // the taper from 1 to 5.
  const float body = height * 0.6f, y0 = -height * 0.5f;
  const int bands = 3;
  for (int i = 0; i < bands; ++i) {
    const float ya = y0 + body * static_cast<float>(i) / bands, yb = y0 + body * static_cast<float>(i + 1) / bands;
    const glm::vec4& c = (i % 2 == 0) ? color : stripeColor;
    // Only the lowest band gets a cap, because the others would be hidden inside.
    Frustum(b, radius, radius, ya, yb, seg, c, i == 0 ? &c : nullptr, nullptr);
  }
  Frustum(b, radius, radius * 0.15f, y0 + body, height * 0.5f, seg, color, nullptr, &color);
  return b.Build();
}

MeshData ProceduralMesh::Coin(float radius, float thickness, int segments, const glm::vec4& color) {
  MeshBuilder flat;
  // Darkens the edge to 70% so it stands out from the faces; alpha is left as it was.
  const glm::vec4 rim(glm::vec3(color) * 0.7f, color.a);
  Frustum(flat, radius, radius, -thickness * 0.5f, thickness * 0.5f, segments, rim, &color, &color);
  MeshBuilder b;
  // Up (the top face) turned to -z, towards the viewer.
  b.Append(flat.data(), glm::mat4(glm::mat3(glm::vec3(1, 0, 0), glm::vec3(0, 0, -1), glm::vec3(0, 1, 0))));
  return b.Build();
}

}  // namespace platform
