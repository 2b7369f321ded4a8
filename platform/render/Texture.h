#pragma once
#include <cstdint>
#include <glm/glm.hpp>
#include <memory>
#include <string>
#include <vector>

#include "platform/render/GpuHandles.h"
#include "platform/render/Image.h"

namespace platform {

enum class TextureFormat { RGBA8, R8 };
enum class FilterMode { Point, Bilinear };
enum class TextureWrap { Clamp, Repeat };

/// A 2D texture: CPU pixels (rows top down, as images are) uploaded to GL when first drawn after a
/// change. Texture coordinates run bottom up: v = 0 is the last row.
class Texture {
 public:
  Texture(int width, int height, TextureFormat format = TextureFormat::RGBA8);
  Texture(const Texture&) = delete;
  Texture& operator=(const Texture&) = delete;

  [[nodiscard]] static std::shared_ptr<Texture> FromImage(const Image& image);
  /// A shared 1x1 white texture: what an unset texture property samples.
  [[nodiscard]] static const std::shared_ptr<Texture>& White();

  std::string name;
  FilterMode filterMode = FilterMode::Bilinear;
  TextureWrap wrapMode = TextureWrap::Clamp;

  [[nodiscard]] int width() const { return width_; }
  [[nodiscard]] int height() const { return height_; }
  [[nodiscard]] TextureFormat format() const { return format_; }
  [[nodiscard]] int bytesPerPixel() const { return format_ == TextureFormat::RGBA8 ? 4 : 1; }
  [[nodiscard]] const std::vector<uint8_t>& pixels() const { return pixels_; }
  /// Rows from the top whose pixels are kept on the CPU (all of them unless told otherwise).
  [[nodiscard]] int residentRows() const { return height_; }
  /// Write access to the pixels; the texture is uploaded again before its next draw.
  std::vector<uint8_t>& EditPixels() {
    ++version_;
    return pixels_;
  }
  /// Resizes and clears to zero.
  void Resize(int width, int height);
  void SetPixel(int x, int y, glm::u8vec4 color);
  [[nodiscard]] glm::u8vec4 GetPixel(int x, int y) const;
  [[nodiscard]] uint64_t version() const { return version_; }

  [[nodiscard]] gpu::TextureHandle& gpu() const { return gpu_; }

 private:
  int width_, height_;
  TextureFormat format_;
  std::vector<uint8_t> pixels_;
  uint64_t version_ = 1;
  mutable gpu::TextureHandle gpu_;
};

}  // namespace platform
