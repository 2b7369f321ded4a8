/*
 * Holds an RGBA image in one tightly packed array, edits it and saves it as a PNG. At and Set turn
 * a column and row into a byte offset using the width, so the dimensions and the array size must
 * agree; WritePng checks this before the encoder reads the memory.
 */
#include "platform/render/Image.h"

#include <stb/stb_image_write.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <system_error>

namespace platform {

Image::Image(int w, int h, glm::u8vec4 fill) : width(std::max(0, w)), height(std::max(0, h)) {
  // Widening before the multiplication avoids int overflow: 40000 by 20000 pixels need 3.2 billion
  // bytes.
  pixels.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
  for (size_t i = 0; i < pixels.size(); i += 4) std::memcpy(&pixels[i], &fill, 4);
}

glm::u8vec4 Image::At(int x, int y) const {
  if (x < 0 || y < 0 || x >= width || y >= height) return {0, 0, 0, 0};
  // In an image 10 wide, pixel (3, 2) starts at byte (2 * 10 + 3) * 4 = 92.
  const uint8_t* p = &pixels[(static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4];
  return {p[0], p[1], p[2], p[3]};
}

void Image::Set(int x, int y, glm::u8vec4 c) {
  if (x < 0 || y < 0 || x >= width || y >= height) return;
  uint8_t* p = &pixels[(static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4];
  p[0] = c.r;
  p[1] = c.g;
  p[2] = c.b;
  p[3] = c.a;
}

void Image::FlipVertically() {
  const size_t row = static_cast<size_t>(width) * 4;
  // Rows swap from both ends towards the middle: with height 5, 0 swaps with 4 and 1 with 3, while
  // row 2 stays.
  for (int y = 0; y < height / 2; ++y)
    std::swap_ranges(pixels.begin() + static_cast<std::ptrdiff_t>(static_cast<size_t>(y) * row),
                     pixels.begin() + static_cast<std::ptrdiff_t>(static_cast<size_t>(y + 1) * row),
                     pixels.begin() + static_cast<std::ptrdiff_t>(static_cast<size_t>(height - 1 - y) * row));
}

bool Image::WritePng(const std::filesystem::path& path, std::string* error) const {
  auto fail = [&](const std::string& why) {
    if (error) *error = "Cannot write " + path.string() + ": " + why;
    return false;
  };
  if (empty() || pixels.size() != static_cast<size_t>(width) * static_cast<size_t>(height) * 4)
    return fail("the image is empty");
  std::error_code ec;
  if (path.has_parent_path() && !std::filesystem::exists(path.parent_path(), ec))
    return fail("the folder " + path.parent_path().string() + " does not exist");
  // Cleared so that an earlier call's error is not reported as the reason for this failure.
  errno = 0;
  if (!stbi_write_png(path.c_str(), width, height, 4, pixels.data(), width * 4))
    return fail(errno ? std::strerror(errno) : "the PNG encoder failed");
  return true;
}

}  // namespace platform
