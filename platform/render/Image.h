#pragma once
#include <cstdint>
#include <filesystem>
#include <glm/glm.hpp>
#include <string>
#include <vector>

namespace platform {

/// RGBA pixels, 8 bits a channel, rows from the top down.
struct Image {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> pixels;  ///< width * height * 4 bytes

  Image() = default;
  Image(int w, int h, glm::u8vec4 fill = {0, 0, 0, 0});

  [[nodiscard]] bool empty() const { return width <= 0 || height <= 0; }
  /// The pixel at column x, row y counted from the top; out-of-range reads give transparent black.
  [[nodiscard]] glm::u8vec4 At(int x, int y) const;
  void Set(int x, int y, glm::u8vec4 c);
  /// Reverses the row order (GL reads framebuffers bottom-up).
  void FlipVertically();

  /// Writes a PNG; on failure returns false and names the file and the fault in `error`.
  bool WritePng(const std::filesystem::path& path, std::string* error = nullptr) const;
};

}  // namespace platform
