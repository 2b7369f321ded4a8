#pragma once
#include <glm/glm.hpp>

#include "game/water/SplinePositioner.h"
#include "game/water/WaveFields.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"

namespace Keelhart {

/// The river surface: a ribbon along the scene's spline whose height moves in two crossing sine
/// waves. The same formula runs here for the floating bodies and in the water shader, animated
/// through the properties set each frame: the river draws the tiling's mesh with the base height
/// and the coordinates of this formula at every vertex, so the shader only adds the waves.
class RiverWater : public platform::Component, public WaveFields {
 public:
  /// The renderer of the river mesh on the same object, taken at creation.
  platform::Ref<platform::MeshRenderer> meshRenderer;
  platform::MaterialPropertyBlock propertyBlock;
  /// River width that normalises the lateral coordinate.
  float Width = 20;
  /// Length along the river that makes one unit of the longitudinal coordinate.
  float Height = 20;

  /// The water height under the horizontal position of `pos`.
  [[nodiscard]] float GetWaterHeight(const glm::vec3& pos) const;
  /// The same, for a spline point already found.
  [[nodiscard]] float GetWaterHeight(const glm::vec3& pos, const SplinePointInfo& info) const;
  /// Surface normal by central differences; points up and is not normalised again.
  [[nodiscard]] glm::vec3 GetWaterNormal(const glm::vec3& pos) const;
  [[nodiscard]] SplinePointInfo GetSplineInfo(const glm::vec3& pos) const;
  [[nodiscard]] glm::vec3 GetPointOnSpline(const glm::vec3& pos) const;
  /// True when a positioner with a spline is there to answer queries; without one the queries
  /// answer for a flat spline point at the origin.
  [[nodiscard]] static bool CanQuery();

  void Awake() override;
  void Update() override;

 private:
  struct SurfacePoint {
    float u, v;  ///< lateral and longitudinal coordinates
    float base;  ///< height without the waves
  };
  [[nodiscard]] SurfacePoint SurfaceAt(const glm::vec3& pos, const SplinePointInfo& info) const;
  /// The laid mesh moved onto the still surface, with the coordinates as texture coordinates.
  [[nodiscard]] platform::MeshData SurfaceMesh(platform::MeshData laid) const;
  void SyncTilings();

  uint64_t uploadedMesh_ = 0;
  float uploadedWidth_ = 0, uploadedHeight_ = 0;
  glm::mat4 uploadedMatrix_{0.0f};
};

}  // namespace Keelhart
