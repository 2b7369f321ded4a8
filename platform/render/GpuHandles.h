#pragma once
#include <cstddef>
#include <cstdint>

#include "platform/render/VertexFormat.h"

namespace platform::gpu {

/// The GL context made current by the live window, 0 when there is none (headless). GL objects
/// remember the context that made them and are only deleted while that context is live, so CPU-side
/// objects may outlive the window and headless code never reaches GL.
uint64_t LiveContext();
void SetLiveContext(uint64_t id);
uint64_t NewContextId();

/// GL objects of one mesh.
struct MeshHandles {
  uint32_t vao = 0, vbo = 0, ibo = 0;
  uint64_t context = 0;
  uint64_t version = 0;  ///< the CPU data version last uploaded
  size_t vboBytes = 0, iboBytes = 0;
  size_t indexBytes = 4;  ///< width of one stored index: 2 or 4
  [[nodiscard]] size_t indexCount() const { return iboBytes / indexBytes; }
  /// How the attributes that may be packed were stored.
  AttribFormat normalFormat = AttribFormat::Float, tangentFormat = AttribFormat::Float, colorFormat = AttribFormat::Float;
  /// Which of the optional attributes the uploaded data has (drawing must not need the CPU copy).
  bool hasNormals = false, hasUvs = false, hasTangents = false, hasColors = false;
  bool valid = false;    ///< the last upload passed validation
  MeshHandles() = default;
  MeshHandles(const MeshHandles&) = delete;
  MeshHandles& operator=(const MeshHandles&) = delete;
  ~MeshHandles();
  void Release();
};

struct TextureHandle {
  uint32_t id = 0;
  uint64_t context = 0;
  uint64_t version = 0;
  int width = 0, height = 0, format = -1;  ///< the immutable storage made for `id`
  TextureHandle() = default;
  TextureHandle(const TextureHandle&) = delete;
  TextureHandle& operator=(const TextureHandle&) = delete;
  ~TextureHandle();
  void Release();
};

}  // namespace platform::gpu
