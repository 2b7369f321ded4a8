#pragma once
#include <cstdint>
#include <glm/glm.hpp>
#include <vector>

#include "platform/core/MeshData.h"

namespace platform {

/// Builds flat-shaded low-poly meshes face by face. Faces are given clockwise as seen from the
/// side they face (the left-handed front face).
class MeshBuilder {
 public:
  void AddTriangle(const glm::vec3& a, const glm::vec3& b, const glm::vec3& c, const glm::vec4& color);
  /// a, b, c, d clockwise around the face.
  void AddQuad(const glm::vec3& a, const glm::vec3& b, const glm::vec3& c, const glm::vec3& d, const glm::vec4& color);
  /// Appends another mesh moved by `m` (normals turned with it).
  void Append(const MeshData& other, const glm::mat4& m = glm::mat4(1.0f));
  [[nodiscard]] MeshData& data() { return data_; }
  [[nodiscard]] MeshData Build() { return std::move(data_); }

 private:
  MeshData data_;
};

/// A cross-section station of a lofted shape: where along z, and how the profile is scaled and raised.
struct LoftStation {
  float z = 0.0f;
  glm::vec2 scale{1.0f};
  float lift = 0.0f;
};

/// The shapes the game draws, built without model files. Sizes are in world units; shapes stand
/// centred on the origin unless told otherwise.
struct ProceduralMesh {
  static MeshData Box(const glm::vec3& size, const glm::vec4& color);
  /// Upright along y, from -height/2 to +height/2.
  static MeshData Cylinder(float radius, float height, int segments, const glm::vec4& color);
  /// Upright along y, base at -height/2, tip at +height/2.
  static MeshData Cone(float radius, float height, int segments, const glm::vec4& color);
  static MeshData Sphere(float radius, int segments, int rings, const glm::vec4& color);
  /// A plane on y = 0 facing up.
  static MeshData Plane(float width, float depth, int cellsX, int cellsZ, const glm::vec4& color);
  /// A quad on z = 0 facing -z (towards a camera looking along +z): sprites and particles.
  static MeshData Quad(float width, float height, const glm::vec4& color = glm::vec4(1.0f));
  /// Sweeps a closed convex profile (in x, y; clockwise seen from -z) through the stations along z
  /// and closes both ends.
  static MeshData Loft(const std::vector<glm::vec2>& profile, const std::vector<LoftStation>& stations,
                       const glm::vec4& color);
  /// A boat hull along +z (bow forward): a rounded section narrowing to a pointed bow and a blunt
  /// stern, with a deck in `deckColor`.
  static MeshData Hull(float length, float beam, float depth, const glm::vec4& color, const glm::vec4& deckColor);
  /// A lumpy low-poly rock; the same seed gives the same rock.
  static MeshData Rock(float radius, uint32_t seed, const glm::vec4& color);
  /// A floating buoy: a striped body with a conical top.
  static MeshData Buoy(float radius, float height, const glm::vec4& color, const glm::vec4& stripeColor);
  /// A coin facing -z, with a darker rim.
  static MeshData Coin(float radius, float thickness, int segments, const glm::vec4& color);
};

}  // namespace platform
