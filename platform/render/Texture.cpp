#include "platform/render/Texture.h"

#include <algorithm>
#include <cstring>

namespace platform {

Texture::Texture(int width, int height, TextureFormat format) : width_(0), height_(0), format_(format) {
  Resize(width, height);
}

void Texture::Resize(int width, int height) {
  width_ = std::clamp(width, 1, 8192);
  height_ = std::clamp(height, 1, 8192);
  pixels_.assign(static_cast<size_t>(width_) * static_cast<size_t>(height_) * static_cast<size_t>(bytesPerPixel()), 0);
  ++version_;
}

std::shared_ptr<Texture> Texture::FromImage(const Image& image) {
  auto t = std::make_shared<Texture>(image.width, image.height, TextureFormat::RGBA8);
  if (!image.empty() && image.pixels.size() == t->pixels_.size()) t->pixels_ = image.pixels;
  return t;
}

const std::shared_ptr<Texture>& Texture::White() {
  static const std::shared_ptr<Texture> white = [] {
    auto t = std::make_shared<Texture>(1, 1);
    t->name = "White";
    t->SetPixel(0, 0, {255, 255, 255, 255});
    return t;
  }();
  return white;
}

void Texture::SetPixel(int x, int y, glm::u8vec4 color) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  const size_t bpp = static_cast<size_t>(bytesPerPixel());
  uint8_t* p = &pixels_[(static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)) * bpp];
  if (bpp == 4)
    std::memcpy(p, &color, 4);
  else
    p[0] = color.a;
  ++version_;
}

glm::u8vec4 Texture::GetPixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return {0, 0, 0, 0};
  const size_t bpp = static_cast<size_t>(bytesPerPixel());
  const uint8_t* p = &pixels_[(static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)) * bpp];
  if (bpp == 4) return {p[0], p[1], p[2], p[3]};
  return {255, 255, 255, p[0]};
}

}  // namespace platform
