#pragma once
#include <memory>
#include <string>

#include "platform/core/MeshData.h"
#include "platform/render/Bounds.h"
#include "platform/render/GpuHandles.h"

namespace platform {

/// A triangle mesh shared by renderers. The vertex data stays readable on the CPU (bounds, physics,
/// tests); the GL copy is made when the mesh is first drawn after a change.
class Mesh {
 public:
  Mesh() = default;
  explicit Mesh(MeshData data, std::string name = {});
  Mesh(const Mesh&) = delete;
  Mesh& operator=(const Mesh&) = delete;

  [[nodiscard]] static std::shared_ptr<Mesh> Make(MeshData data, std::string name = {});

  std::string name;
  /// Hint that the data changes every frame or so (streamed instead of stored).
  bool dynamic = false;

  [[nodiscard]] const MeshData& data() const { return data_; }
  /// Write access to the vertex data; bounds and the GL copy are refreshed afterwards.
  MeshData& EditData() {
    ++version_;
    boundsValid_ = false;
    return data_;
  }
  void SetData(MeshData data);
  void RecalculateNormals();
  [[nodiscard]] const Bounds& bounds() const;
  [[nodiscard]] size_t vertexCount() const { return data_.vertexCount(); }
  [[nodiscard]] size_t triangleCount() const { return data_.triangleCount(); }
  [[nodiscard]] uint64_t version() const { return version_; }

  /// Why the data cannot be drawn (attribute lengths, indices out of range), or empty when it can.
  [[nodiscard]] std::string Validate() const;

  [[nodiscard]] gpu::MeshHandles& gpu() const { return gpu_; }

 private:
  MeshData data_;
  uint64_t version_ = 1;
  mutable Bounds bounds_;
  mutable bool boundsValid_ = false;
  mutable gpu::MeshHandles gpu_;
};

}  // namespace platform
