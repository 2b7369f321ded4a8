#pragma once
#include <cstdint>
#include <glm/glm.hpp>
#include <memory>
#include <vector>

#include "game/levels/data/LevelDef.h"
#include "platform/core/MeshData.h"
#include "platform/render/Material.h"
#include "platform/render/ProceduralMesh.h"
#include "platform/spline/Spline.h"

namespace Keelhart::leveldata {

/// A deterministic xorshift source, so that the same level file always makes the same land.
struct LevelRandom {
  uint32_t state;
  explicit LevelRandom(uint32_t seed) : state(seed ? seed : 0x5eed1234u) {}
  uint32_t Next() {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state;
  }
  float Unit() { return static_cast<float>(Next() % 10000u) / 10000.0f; }
};

/// A point of the river carried straight on past either end, so the land outlasts the water.
/// `side` is the horizontal unit vector to the right of travel.
struct RiverFrame {
  glm::vec3 position{0.0f};
  glm::vec3 forward{0.0f, 0.0f, 1.0f};
  glm::vec3 side{1.0f, 0.0f, 0.0f};
  /// Rise of the banked water surface per metre to the right.
  float bankSlope = 0;
};
[[nodiscard]] RiverFrame FrameAt(const platform::Spline& spline, float distance);

/// Height of the bank's ground above the spline at `lateral` metres from the centre line.
[[nodiscard]] float BankHeight(float riverWidth, float lateral);

/// Both banks and the bed between them along the spline, the trench closed past either end, with
/// trees, rocks and reeds scattered as `banks` asks; one vertex-coloured, flat-shaded mesh.
void AppendBankTerrain(platform::MeshBuilder& out, const platform::Spline& spline, float riverWidth, const BanksDef& banks);

/// One capsule of the walls that keep boats in the water, from axis point `a` to `b`.
struct WallSegment {
  glm::vec3 a{0.0f}, b{0.0f};
};
/// Radius of the wall capsules; they lie at the water line.
inline constexpr float kBankWallRadius = 2.0f;
/// The walls: a chain of capsules along each bank, whose inner surface stands BankWallOffset from
/// the centre line, and one across either end. Round, and sharing their end spheres, they give a
/// hull no edge to catch on: a boat pushed into a bank slides along it.
[[nodiscard]] std::vector<WallSegment> BankWallSegments(const platform::Spline& spline, float riverWidth);
/// Lateral distance of the walls' inner surface from the centre line.
[[nodiscard]] float BankWallOffset(float riverWidth);

/// A decoration model standing on its foot at the origin, facing +z.
[[nodiscard]] platform::MeshData DecorationMesh(DecorationKind kind, float scale, BankStyle style, uint32_t seed);
/// An obstacle model centred on the origin within `size` (x across, y up, z along).
[[nodiscard]] platform::MeshData ObstacleMesh(ObstacleKind kind, const glm::vec3& size, uint32_t seed);
/// The extent an obstacle kind gets when its file gives none.
[[nodiscard]] glm::vec3 DefaultObstacleSize(ObstacleKind kind);
/// How high above the water line an obstacle's centre sits.
[[nodiscard]] float ObstacleLift(ObstacleKind kind, const glm::vec3& size);

/// The river's two water materials: index 0 the simple one, index 1 the realistic one.
[[nodiscard]] std::shared_ptr<platform::Material> WaterMaterial(bool realistic);

}  // namespace Keelhart::leveldata
