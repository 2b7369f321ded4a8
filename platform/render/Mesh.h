#pragma once
#include <functional>
#include <memory>
#include <string>

#include "platform/core/MeshData.h"
#include "platform/render/Bounds.h"
#include "platform/render/GpuHandles.h"

namespace platform {

/// A triangle mesh shared by renderers. The vertex data stays readable on the CPU (bounds, physics,
/// tests); the GL copy is made when the mesh is first drawn after a change. A generated mesh lets
/// its CPU copy go once the GL copy is made and builds it again when it is read or a new GL context
/// needs it: for static meshes that nothing but drawing reads.
class Mesh {
 public:
  Mesh() = default;
  explicit Mesh(MeshData data, std::string name = {});
  Mesh(const Mesh&) = delete;
  Mesh& operator=(const Mesh&) = delete;

  [[nodiscard]] static std::shared_ptr<Mesh> Make(MeshData data, std::string name = {});
  /// Builds the data once now (for the bounds) and again whenever it is needed after being let go.
  [[nodiscard]] static std::shared_ptr<Mesh> Generated(std::function<MeshData()> build, std::string name = {});
  /// A generated mesh that builds nothing until it is first read or drawn: for models that may
  /// never show (a skin not chosen, a piece that only appears when something breaks).
  [[nodiscard]] static std::shared_ptr<Mesh> Deferred(std::function<MeshData()> build, std::string name = {});

  std::string name;
  /// Hint that the data changes every frame or so (streamed instead of stored).
  bool dynamic = false;

  [[nodiscard]] const MeshData& data() const {
    if (released_) Rebuild();
    return data_;
  }
  /// Write access to the vertex data; bounds and the GL copy are refreshed afterwards. A generated
  /// mesh becomes an ordinary one.
  MeshData& EditData() {
    if (released_) Rebuild();
    build_ = nullptr;
    ++version_;
    boundsValid_ = false;
    return data_;
  }
  [[nodiscard]] bool generated() const { return static_cast<bool>(build_); }
  /// Whether the vertex data is held on the CPU now (a generated mesh may have let it go).
  [[nodiscard]] bool dataResident() const { return !released_; }
  /// After the GL copy is made: a generated mesh lets its CPU copy go.
  void ReleaseGeneratedData() const;
  void SetData(MeshData data);
  void RecalculateNormals();
  [[nodiscard]] const Bounds& bounds() const;
  [[nodiscard]] size_t vertexCount() const {
    if (released_ && !counted_) Rebuild();
    return released_ ? vertexCount_ : data_.vertexCount();
  }
  [[nodiscard]] size_t triangleCount() const {
    if (released_ && !counted_) Rebuild();
    return released_ ? triangleCount_ : data_.triangleCount();
  }
  [[nodiscard]] uint64_t version() const { return version_; }

  /// Why the data cannot be drawn (attribute lengths, indices out of range), or empty when it can.
  [[nodiscard]] std::string Validate() const;

  [[nodiscard]] gpu::MeshHandles& gpu() const { return gpu_; }

 private:
  void Rebuild() const;

  mutable MeshData data_;
  std::function<MeshData()> build_;
  mutable bool released_ = false;
  mutable bool counted_ = false;                        // the counts below are known
  mutable size_t vertexCount_ = 0, triangleCount_ = 0;  // while released
  uint64_t version_ = 1;
  mutable Bounds bounds_;
  mutable bool boundsValid_ = false;
  mutable gpu::MeshHandles gpu_;
};

}  // namespace platform
