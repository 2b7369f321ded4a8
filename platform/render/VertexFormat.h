#pragma once
#include <cstddef>
#include <cstdint>
#include <glm/glm.hpp>
#include <vector>

namespace platform::gpu {

/// How one vertex attribute is stored in its GL buffer. Packed forms are normalized, so shaders
/// read the same floats (within a quantisation step) as from the float form.
enum class AttribFormat : uint8_t {
  Float,       ///< 32-bit floats, as the CPU copy holds them
  Snorm10x3,   ///< GL_INT_2_10_10_10_REV normalized: xyz in [-1, 1] (10 bits), w one of -1, 0, 1
  Unorm8x4,    ///< 4 x GL_UNSIGNED_BYTE normalized: every component in [0, 1]
};

/// Bytes per vertex of an attribute of `components` floats stored as `format`.
[[nodiscard]] size_t AttribBytes(AttribFormat format, int components);

/// The smallest form that holds every value of the array as the shader needs it. Normals may
/// overshoot 1 by a rounding error of their normalisation; anything else out of range, or not
/// finite, stays float.
[[nodiscard]] AttribFormat NormalFormat(const std::vector<glm::vec3>& normals);
[[nodiscard]] AttribFormat TangentFormat(const std::vector<glm::vec4>& tangents);
[[nodiscard]] AttribFormat ColorFormat(const std::vector<glm::vec4>& colors);

[[nodiscard]] uint32_t PackSnorm10x3(const glm::vec4& v);
[[nodiscard]] uint32_t PackUnorm8x4(const glm::vec4& c);
/// What GL hands the shader for a packed value (for tests and checks).
[[nodiscard]] glm::vec4 UnpackSnorm10x3(uint32_t packed);
[[nodiscard]] glm::vec4 UnpackUnorm8x4(uint32_t packed);

/// Writes `count` packed values from `src + first` (vec3 or vec4 floats) to `dst`, 4 bytes each.
void PackRange(AttribFormat format, const glm::vec3* src, size_t first, size_t count, uint8_t* dst);
void PackRange(AttribFormat format, const glm::vec4* src, size_t first, size_t count, uint8_t* dst);

/// Index width for a mesh of `vertexCount` vertices: 2 bytes while every index fits, else 4.
[[nodiscard]] inline size_t IndexBytes(size_t vertexCount) { return vertexCount <= 65536 ? 2 : 4; }
/// Writes `count` indices from `src + first` as `bytes`-wide integers.
void PackIndices(const uint32_t* src, size_t first, size_t count, size_t bytes, uint8_t* dst);

}  // namespace platform::gpu
