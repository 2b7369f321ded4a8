#pragma once
#include <cstdint>
#include <string>

#include "platform/core/Component.h"
#include "platform/core/MeshData.h"
#include "platform/core/Ref.h"
#include "platform/spline/Spline.h"

namespace platform {

/// Lays a source mesh along a spline, repeated end to end and stretched so that the copies cover
/// the whole length. The source's x runs across the spline, y along its up vector and z along it.
/// The result is in this object's local space; texture coordinates carry the lateral coordinate
/// (x / uvWidth + 0.5: 0..1 across a uvWidth-wide band) and the longitudinal one (distance /
/// uvLength), so that a shader can rebuild the spline coordinates from the mesh.
class SplineMeshTiling : public Component {
 public:
  /// The spline to follow; null: the nearest Spline on this object or above it.
  Ref<Spline> spline;
  /// Name of the material the renderer draws the mesh with.
  std::string material;
  /// Metres across that make the lateral coordinate run 0..1; 0: the source mesh's width.
  float uvWidth = 0;
  /// Metres along the spline per unit of the longitudinal coordinate.
  float uvLength = 20;

  /// Replaces the source mesh and lays it out at once when a spline is there.
  void SetSourceMesh(MeshData mesh, std::string name = {});
  [[nodiscard]] const MeshData& sourceMesh() const { return source_; }
  [[nodiscard]] const std::string& sourceName() const { return sourceName_; }

  /// Lays the source mesh along the spline again (after the spline or the settings changed).
  void Build();
  [[nodiscard]] const MeshData& mesh() const;
  /// The laid mesh, handed over to a renderer that keeps it: the tiling lets its own copy go and
  /// lays the same mesh out again when it is next asked for it.
  [[nodiscard]] MeshData TakeMesh();
  /// Grows with every Build, so that a renderer knows when to upload again.
  [[nodiscard]] uint64_t meshVersion() const { return meshVersion_; }

  void Start() override;

 private:
  [[nodiscard]] Spline* FindSpline() const;
  void Lay() const;
  MeshData source_;
  std::string sourceName_;
  mutable MeshData mesh_;
  mutable bool taken_ = false;
  uint64_t meshVersion_ = 0;
};

}  // namespace platform
