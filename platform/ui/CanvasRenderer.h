#pragma once
#include <memory>
#include <vector>

#include "platform/core/MeshData.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/Renderable.h"

namespace platform {

class Canvas;
class Camera;

/// A part of a batch's indices drawn with one fill state. A software rasteriser pays for every
/// fragment, so triangles that only sample opaque white texels skip the texture, and those that
/// also come out fully opaque skip blending; the pixels are the same either way.
struct CanvasBatchRange {
  uint32_t firstIndex = 0, indexCount = 0;
  bool textured = true;
  bool blended = true;
  bool operator==(const CanvasBatchRange&) const = default;
};

/// Vertices of one texture run of a canvas, in the canvas's local space.
struct CanvasBatch {
  std::shared_ptr<Texture> texture;
  MeshData mesh;
  /// The mesh's indices in drawing order, split where the fill state changes.
  std::vector<CanvasBatchRange> ranges;
};

/// Turns a canvas's graphics, in drawing order, into as few batches as their textures allow:
/// consecutive graphics on one texture share a batch. Colours carry the tint and the canvas-group
/// alpha; rectangular masks cut the triangles on the CPU, so that clipping never splits a batch.
/// Fully transparent graphics are left out (they still take pointers). Inside a batch, a graphic's
/// triangles join an earlier range of the same fill state when nothing drawn since overlaps them.
[[nodiscard]] std::vector<CanvasBatch> BuildCanvasBatches(Canvas& canvas);

/// Draws a root canvas. An overlay canvas is drawn by a UI camera made on first use (orthographic,
/// one world unit a pixel, after every other camera); a camera canvas by its own camera. Each
/// batch is one draw of the "unlit" shader with blending and no depth test.
class CanvasRenderer : public Renderable {
 public:
  CanvasRenderer();

  [[nodiscard]] Bounds bounds() const override;
  void CollectDraws(const Camera& camera, std::vector<DrawItem>& out) override;
  void LateUpdate() override;

  /// Lays the canvas out and rebuilds its batches now (drawing does it once a frame by itself).
  void Rebuild();
  [[nodiscard]] size_t batchCount() const { return batches_.size(); }
  /// Draws issued for this canvas (a batch draws once per fill-state range).
  [[nodiscard]] size_t drawCount() const;
  [[nodiscard]] size_t triangleCount() const;

  /// Appends this canvas's opaque, untextured ranges as depth-only draws (see Renderer's screen
  /// occluders).
  void AppendOccluders(std::vector<DrawItem>& out) const;
  /// Whether opaque parts of overlay canvases spare the scene below them from being shaded (the
  /// pixels are the same either way).
  static inline bool occludeScene = true;
  /// Whether the overlay builds its untextured programs in the second frame with empty draws,
  /// rather than in the frame that first shows such a fill (a software GL's compile stalls it).
  static inline bool warmUpPrograms = false;

  /// The camera that draws overlay canvases, made when first needed while drawing; null headless.
  [[nodiscard]] static Camera* overlayCamera();
  /// The overlay camera's layer: other cameras never draw canvases.
  static constexpr int kLayer = Layers::UI;

 private:
  void EnsureBuilt() const;
  [[nodiscard]] Camera* TargetCamera() const;
  struct Batch {
    std::shared_ptr<Mesh> mesh;
    std::vector<CanvasBatchRange> ranges;
    std::vector<std::shared_ptr<Material>> materials;  ///< one a range
  };
  mutable std::vector<Batch> batches_;
  mutable long long builtFrame_ = -1;
  uint64_t builtPass_ = 0;  ///< the canvas's layout pass the batches were built after
  const Canvas* builtCanvas_ = nullptr;
  mutable Bounds bounds_;
};

}  // namespace platform
