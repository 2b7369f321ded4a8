#pragma once
#include <cstdint>
#include <functional>
#include <glm/glm.hpp>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/render/GpuHandles.h"
#include "platform/render/Image.h"

namespace platform {

enum class TextureFormat { RGBA8, R8 };
enum class FilterMode { Point, Bilinear };
enum class TextureWrap { Clamp, Repeat };

/// A 2D texture: CPU pixels (rows top down, as images are) uploaded to GL when first drawn after a
/// change, whole after EditPixels, in parts after WriteRegion. Texture coordinates run bottom up:
/// v = 0 is the last row.
class Texture {
 public:
  /// `residentRows` below the height keeps only that many rows on the CPU (see KeepRowsOnCpu).
  Texture(int width, int height, TextureFormat format = TextureFormat::RGBA8, int residentRows = 1 << 30,
          glm::u8vec4 fill = {0, 0, 0, 0});
  Texture(const Texture&) = delete;
  Texture& operator=(const Texture&) = delete;

  [[nodiscard]] static std::shared_ptr<Texture> FromImage(const Image& image);
  /// A texture whose pixels `make` draws when they are first needed (an upload, a pixel read) and
  /// that lets them go after each whole upload, drawing them again only for a new GL context: for
  /// pictures that may never be shown. An image of another size gives a transparent texture.
  [[nodiscard]] static std::shared_ptr<Texture> Generated(int width, int height, std::function<Image()> make);
  /// A shared 1x1 white texture: what an unset texture property samples.
  [[nodiscard]] static const std::shared_ptr<Texture>& White();

  std::string name;
  FilterMode filterMode = FilterMode::Bilinear;
  TextureWrap wrapMode = TextureWrap::Clamp;

  [[nodiscard]] int width() const { return width_; }
  [[nodiscard]] int height() const { return height_; }
  [[nodiscard]] TextureFormat format() const { return format_; }
  [[nodiscard]] int bytesPerPixel() const { return format_ == TextureFormat::RGBA8 ? 4 : 1; }
  /// The pixels kept on the CPU: the first `residentRows()` rows.
  [[nodiscard]] const std::vector<uint8_t>& pixels() const {
    if (generator_ && !generatedNow_) Generate();
    return pixels_;
  }
  /// Whether the kept pixels are held on the CPU now (a generated texture lets them go).
  [[nodiscard]] bool pixelsHeld() const { return !generator_ || generatedNow_; }
  /// Write access to the kept pixels; the texture is uploaded whole again before its next draw.
  /// A generated texture becomes an ordinary one.
  std::vector<uint8_t>& EditPixels() {
    MakeOrdinary();
    ++version_;
    return pixels_;
  }
  /// Made by Generated and not edited since.
  [[nodiscard]] bool generated() const { return generator_ && !ownerDraws_; }
  /// The kept rows are not held either: `draw` gives them (width x residentRows x bytesPerPixel
  /// bytes, rows top down) when they are needed (a whole upload, a pixel read) and they go again
  /// after each whole upload. The owner still writes with WriteRegion, and `draw` must give what was
  /// written into the kept rows since; resizing and changing the kept rows keep `draw`. For an
  /// atlas whose owner can draw its contents again.
  void DrawKeptRowsWith(std::function<std::vector<uint8_t>()> draw);
  /// After a whole upload: a generated texture's pixels are let go until they are needed again.
  void ReleaseGeneratedPixels() const;
  /// Resizes and clears to zero (to `fill` below the kept rows).
  void Resize(int width, int height);

  /// Rows from the top whose pixels are kept on the CPU (all of them unless told otherwise).
  [[nodiscard]] int residentRows() const { return residentRows_; }
  /// Keeps only the first `rows` rows on the CPU; the rows below live on the GPU alone, start as
  /// `fill` and change only through WriteRegion. Whatever was written there is gone when the texture
  /// must be uploaded whole again (a new GL context, a resize, EditPixels): the owner writes it again.
  void KeepRowsOnCpu(int rows, glm::u8vec4 fill);
  [[nodiscard]] glm::u8vec4 fill() const { return fill_; }
  /// Writes a block of w x h pixels (rows top down) at (x, y): into the kept rows where it falls
  /// there, and queued for a partial upload while a GL context is live (headless, the rows kept on
  /// the GPU alone take nothing). Out-of-range blocks are clipped.
  void WriteRegion(int x, int y, int w, int h, const uint8_t* data);
  struct PendingWrite {
    int x = 0, y = 0, w = 0, h = 0;
    std::vector<uint8_t> bytes;
  };
  /// The queued partial uploads, in order (the renderer takes them when it uploads).
  [[nodiscard]] std::vector<PendingWrite> TakePendingWrites() const { return std::exchange(pending_, {}); }
  [[nodiscard]] bool hasPendingWrites() const { return !pending_.empty(); }
  void SetPixel(int x, int y, glm::u8vec4 color);
  [[nodiscard]] glm::u8vec4 GetPixel(int x, int y) const;
  /// Whether every texel in rows y0..y1 and columns x0..x1 (inclusive, clipped) is opaque white
  /// (one-byte textures: alpha 255); false past the kept rows. A texture drawn by its owner answers
  /// from a bit per texel while its pixels are away.
  [[nodiscard]] bool AllOpaqueWhite(int x0, int y0, int x1, int y1) const;
  [[nodiscard]] uint64_t version() const { return version_; }

  [[nodiscard]] gpu::TextureHandle& gpu() const { return gpu_; }

 private:
  int width_, height_;
  TextureFormat format_;
  mutable std::vector<uint8_t> pixels_;
  int residentRows_ = 0;
  glm::u8vec4 fill_{0, 0, 0, 0};
  mutable std::vector<PendingWrite> pending_;
  uint64_t version_ = 1;
  mutable gpu::TextureHandle gpu_;
  std::function<std::vector<uint8_t>()> generator_;  ///< draws the kept rows
  mutable bool generatedNow_ = false;
  bool ownerDraws_ = false;
  mutable std::vector<uint64_t> opaque_;  ///< a bit per kept texel, for a texture its owner draws
  mutable bool opaqueKnown_ = false;

  void Generate() const;
  void MakeOrdinary();
  /// Back to no pixels held; the next upload is whole and draws them again.
  void DropDrawnPixels();
  void MarkOpaque(int x, int y, int w, int h, const uint8_t* data, size_t pitch) const;
};

}  // namespace platform
