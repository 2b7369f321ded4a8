/*
 * A small software renderer that draws skin icons from meshes. DrawModelPicture turns the model,
 * fits it into a square, rasterises it at three times the final size against a depth buffer,
 * averages the samples down and adds an outline. MakeSkinIcon wraps this in two deferred textures,
 * the second with its colour replaced by white; each builds and draws the model for itself.
 */
#include "game/skins/SkinIcons.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/render/Texture.h"

namespace Keelhart {

namespace {

// Three-quarter view: the bow towards the right and a little towards the viewer, seen from above.
constexpr float kYawDegrees = 122.0f;
constexpr float kPitchDegrees = -28.0f;
// Samples along each axis of a pixel: 3 gives 9 samples, so coverage moves in steps of 1/9.
constexpr int kSupersample = 3;
// Free share on each side, where the outline goes: at 256 pixels it leaves about 15 for an outline
// of 2.
constexpr float kMargin = 0.06f;
constexpr int kOutline = 2;  ///< pixels of outline at the final size
// In view space, where negative z is towards the viewer: the light comes from the upper left, in
// front of the model.
const glm::vec3 kToLight = glm::normalize(glm::vec3(-0.35f, 0.8f, -0.75f));
constexpr float kAmbient = 0.5f, kDiffuse = 0.62f;
const glm::vec3 kOutlineColor{0.10f, 0.13f, 0.24f};

// Square buffers at the supersampled size, indexed y * size + x. A colour means something only
// where `covered` is 1.
struct Raster {
  int size = 0;
  std::vector<float> depth;
  std::vector<glm::vec3> color;
  std::vector<uint8_t> covered;
};

// Twice the signed area of the triangle a, b, p; the sign tells on which side of the line ab the
// point lies.
float Edge(glm::vec2 a, glm::vec2 b, glm::vec2 p) { return (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x); }

void DrawTriangle(Raster& r, const glm::vec3 v[3], glm::vec3 color) {
  const glm::vec2 a(v[0]), b(v[1]), c(v[2]);
  const float area = Edge(a, b, c);
  // A triangle seen edge-on has no area and would divide by zero below.
  if (std::fabs(area) < 1e-9f) return;
  const int x0 = std::max(0, static_cast<int>(std::floor(std::min({a.x, b.x, c.x}))));
  const int x1 = std::min(r.size - 1, static_cast<int>(std::ceil(std::max({a.x, b.x, c.x}))));
  const int y0 = std::max(0, static_cast<int>(std::floor(std::min({a.y, b.y, c.y}))));
  const int y1 = std::min(r.size - 1, static_cast<int>(std::ceil(std::max({a.y, b.y, c.y}))));
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x) {
      const glm::vec2 p(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f);
      // Barycentric weights. Dividing by the signed area makes them positive inside for either
      // winding, so the mesh needs no consistent winding order.
      const float w0 = Edge(b, c, p) / area, w1 = Edge(c, a, p) / area, w2 = Edge(a, b, p) / area;
      if (w0 < 0 || w1 < 0 || w2 < 0) continue;
      const float z = w0 * v[0].z + w1 * v[1].z + w2 * v[2].z;
      const size_t i = static_cast<size_t>(y) * static_cast<size_t>(r.size) + static_cast<size_t>(x);
      // Smaller z is nearer; on a tie the triangle drawn first stays.
      if (z >= r.depth[i]) continue;
      r.depth[i] = z;
      r.color[i] = color;
      r.covered[i] = 1;
    }
}

}  // namespace

platform::Image DrawModelPicture(const platform::MeshData& mesh, int size) {
  size = std::clamp(size, 8, 2048);
  // Applied right to left: the yaw turns the model about its own upright axis first, then the
  // pitch tilts the result.
  const glm::mat4 view = glm::rotate(glm::mat4(1.0f), glm::radians(kPitchDegrees), glm::vec3(1, 0, 0)) *
                         glm::rotate(glm::mat4(1.0f), glm::radians(kYawDegrees), glm::vec3(0, 1, 0));
  const glm::mat3 turn(view);
  std::vector<glm::vec3> p(mesh.positions.size());
  glm::vec2 lo(std::numeric_limits<float>::max()), hi(-std::numeric_limits<float>::max());
  for (size_t i = 0; i < p.size(); ++i) {
    p[i] = turn * mesh.positions[i];
    lo = glm::min(lo, glm::vec2(p[i]));
    hi = glm::max(hi, glm::vec2(p[i]));
  }
  platform::Image out(size, size);
  if (p.empty()) return out;

  // Fit the model into the square, centred; screen rows run top down.
  Raster r;
  r.size = size * kSupersample;
  const size_t n = static_cast<size_t>(r.size) * static_cast<size_t>(r.size);
  r.depth.assign(n, std::numeric_limits<float>::max());
  r.color.assign(n, glm::vec3(0.0f));
  r.covered.assign(n, 0);
  // The floor keeps the scale finite when all points fall on one spot.
  const glm::vec2 extent = glm::max(hi - lo, glm::vec2(1e-6f));
  const float usable = static_cast<float>(r.size) * (1.0f - 2.0f * kMargin);
  // One scale for both axes keeps the proportions. At size 256 the raster is 768 wide and 676
  // usable, so a model 4 wide and 2 high covers about 676 x 338 samples.
  const float scale = usable / std::max(extent.x, extent.y);
  const glm::vec2 centre = (lo + hi) * 0.5f;
  auto toScreen = [&](const glm::vec3& q) {
    const glm::vec2 s = (glm::vec2(q) - centre) * scale;
    return glm::vec3(static_cast<float>(r.size) * 0.5f + s.x, static_cast<float>(r.size) * 0.5f - s.y, q.z);
  };
  for (size_t t = 0; t + 2 < mesh.indices.size(); t += 3) {
    const uint32_t ia = mesh.indices[t], ib = mesh.indices[t + 1], ic = mesh.indices[t + 2];
    if (ia >= p.size() || ib >= p.size() || ic >= p.size()) continue;
    const glm::vec3 v[3] = {toScreen(p[ia]), toScreen(p[ib]), toScreen(p[ic])};
    // Flat shading: the face's own normal, turned to face the viewer.
    glm::vec3 normal = glm::cross(p[ib] - p[ia], p[ic] - p[ia]);
    const float len = glm::length(normal);
    if (len < 1e-12f) continue;
    normal /= len;
    // A positive z points away from the viewer; flipping it lights both sides of a face alike.
    if (normal.z > 0) normal = -normal;
    const glm::vec4 albedo = ia < mesh.colors.size() ? mesh.colors[ia] : glm::vec4(1.0f);
    // Can reach 1.12 for a face turned straight to the light, hence the cap at 1 on the drawn
    // colour.
    const float light = kAmbient + kDiffuse * std::max(0.0f, glm::dot(normal, kToLight));
    DrawTriangle(r, v, glm::min(glm::vec3(albedo) * light, glm::vec3(1.0f)));
  }

  // Average the samples of each pixel, then ring the shape with the outline.
  std::vector<float> alpha(static_cast<size_t>(size) * static_cast<size_t>(size), 0.0f);
  std::vector<glm::vec3> rgb(alpha.size(), kOutlineColor);
  constexpr float kSamples = static_cast<float>(kSupersample * kSupersample);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      glm::vec3 sum(0.0f);
      int hits = 0;
      for (int sy = 0; sy < kSupersample; ++sy)
        for (int sx = 0; sx < kSupersample; ++sx) {
          const size_t i = static_cast<size_t>(y * kSupersample + sy) * static_cast<size_t>(r.size) +
                           static_cast<size_t>(x * kSupersample + sx);
          if (!r.covered[i]) continue;
          sum += r.color[i];
          ++hits;
        }
      const size_t o = static_cast<size_t>(y) * static_cast<size_t>(size) + static_cast<size_t>(x);
      alpha[o] = static_cast<float>(hits) / kSamples;
      // Divided by the hits, not by 9, so empty samples thin the alpha without darkening the
      // colour: 3 red samples give full red at alpha 1/3.
      if (hits > 0) rgb[o] = sum / static_cast<float>(hits);
    }
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      const size_t o = static_cast<size_t>(y) * static_cast<size_t>(size) + static_cast<size_t>(x);
      // The outline: the strongest coverage within its radius, under the model's own pixel.
      float ring = 0.0f;
      for (int dy = -kOutline; dy <= kOutline; ++dy)
        for (int dx = -kOutline; dx <= kOutline; ++dx) {
          const int nx = x + dx, ny = y + dy;
          // The + 1 rounds the disc: offsets up to a squared length of 5 count, so (2, 1) is in
          // and (2, 2) is out.
          if (nx < 0 || ny < 0 || nx >= size || ny >= size || dx * dx + dy * dy > kOutline * kOutline + 1) continue;
          ring = std::max(ring, alpha[static_cast<size_t>(ny) * static_cast<size_t>(size) + static_cast<size_t>(nx)]);
        }
      const float a = alpha[o];
      const glm::vec3 c = rgb[o] * a + kOutlineColor * (1.0f - a);
      // An edge pixel with a = 1/3 beside a fully covered one becomes one third model and two
      // thirds outline, at full alpha.
      const float total = std::max(a, ring);
      out.Set(x, y, glm::u8vec4(glm::clamp(c, 0.0f, 1.0f) * 255.0f + 0.5f, static_cast<uint8_t>(total * 255.0f + 0.5f)));
    }
  return out;
}

SkinIcon MakeSkinIcon(std::function<platform::MeshData()> model, int size, const std::string& name) {
  // Drawn only once the skins window shows them, and let go once on the GPU.
  auto picture = [model = std::move(model), size] { return DrawModelPicture(model(), size); };
  auto mask = [picture] {
    platform::Image m = picture();
    // Alpha is left as drawn, so the mask keeps the soft edge and includes the outline.
    for (size_t i = 0; i + 3 < m.pixels.size(); i += 4) m.pixels[i] = m.pixels[i + 1] = m.pixels[i + 2] = 255;
    return m;
  };
  SkinIcon icon;
  icon.picture = platform::Sprite::FromTexture(platform::Texture::Generated(size, size, picture), name);
  icon.silhouette = platform::Sprite::FromTexture(platform::Texture::Generated(size, size, mask), name + " Silhouette");
  return icon;
}

}  // namespace Keelhart
