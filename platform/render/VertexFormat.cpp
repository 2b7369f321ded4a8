/*
 * Chooses a compact storage form for vertex attributes and converts float arrays and indices to
 * it. The format choosers scan a whole array and fall back to floats if a single value would not
 * survive packing; the chosen format then goes to AttribBytes for the stride and to PackRange for
 * the bytes, and all of these must agree on it. The unpack functions reverse the packing on the
 * CPU.
 */
#include "platform/render/VertexFormat.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace platform::gpu {
namespace {

// A normalised vector's components may come out a few ulps above 1.
constexpr float kUnitSlack = 1e-5f;

bool InUnitRange(float v) { return v >= -1.0f - kUnitSlack && v <= 1.0f + kUnitSlack; }  // false for NaN

// Returns the two's complement value in the low `bits` bits. With 10 bits the scale is 511, so 1
// gives 511, 0.5 gives 256, and -1 gives -511, stored as 513. NaN becomes 0, since converting it
// to an integer is undefined.
uint32_t Snorm(float v, int bits) {
  const float max = static_cast<float>((1 << (bits - 1)) - 1);
  const float x = std::isnan(v) ? 0.0f : std::clamp(v, -1.0f, 1.0f) * max;
  const auto c = static_cast<int32_t>(x + (x < 0.0f ? -0.5f : 0.5f));  // to nearest, halves away from zero
  // Without the mask, a negative value's sign bits would spill into the neighbouring fields.
  return static_cast<uint32_t>(c) & ((1u << bits) - 1u);
}

float FromSnorm(uint32_t raw, int bits) {
  const int32_t shift = 32 - bits;
  const int32_t c = static_cast<int32_t>(raw << shift) >> shift;  // sign-extend
  const float max = static_cast<float>((1 << (bits - 1)) - 1);
  // The lowest code, -512 in 10 bits, would come out just below -1, hence the floor.
  return std::fmax(static_cast<float>(c) / max, -1.0f);
}

uint8_t Unorm8(float v) { return std::isnan(v) ? 0 : static_cast<uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); }

// memcpy lets dst have any alignment.
void Store(uint32_t v, uint8_t* dst) { std::memcpy(dst, &v, sizeof v); }

}  // namespace

size_t AttribBytes(AttribFormat format, int components) {
  return format == AttribFormat::Float ? static_cast<size_t>(components) * sizeof(float) : 4u;
}

// One value out of range sends the whole array to floats, as an attribute has a single format. An
// empty array gets the packed form.
AttribFormat NormalFormat(const std::vector<glm::vec3>& normals) {
  for (const glm::vec3& n : normals)
    if (!InUnitRange(n.x) || !InUnitRange(n.y) || !InUnitRange(n.z)) return AttribFormat::Float;
  return AttribFormat::Snorm10x3;
}

AttribFormat TangentFormat(const std::vector<glm::vec4>& tangents) {
  // Two bits hold the handedness sign exactly, nothing in between.
  for (const glm::vec4& t : tangents)
    if (!InUnitRange(t.x) || !InUnitRange(t.y) || !InUnitRange(t.z) || (t.w != -1.0f && t.w != 0.0f && t.w != 1.0f))
      return AttribFormat::Float;
  return AttribFormat::Snorm10x3;
}

AttribFormat ColorFormat(const std::vector<glm::vec4>& colors) {
  // HDR or negative colours (tints above white) must reach the shader as they are.
  for (const glm::vec4& c : colors)
    for (int i = 0; i < 4; ++i)
      if (!(c[i] >= 0.0f && c[i] <= 1.0f)) return AttribFormat::Float;
  return AttribFormat::Unorm8x4;
}

// x sits in the lowest bits and w in the top two, where -1 is stored as binary 11.
uint32_t PackSnorm10x3(const glm::vec4& v) {
  return Snorm(v.x, 10) | Snorm(v.y, 10) << 10 | Snorm(v.z, 10) << 20 | Snorm(v.w, 2) << 30;
}

uint32_t PackUnorm8x4(const glm::vec4& c) {
  // Byte order in memory is r, g, b, a whatever the machine's endianness.
  const uint8_t bytes[4] = {Unorm8(c.r), Unorm8(c.g), Unorm8(c.b), Unorm8(c.a)};
  uint32_t v;
  std::memcpy(&v, bytes, sizeof v);
  return v;
}

glm::vec4 UnpackSnorm10x3(uint32_t p) {
  return {FromSnorm(p & 0x3ffu, 10), FromSnorm(p >> 10 & 0x3ffu, 10), FromSnorm(p >> 20 & 0x3ffu, 10), FromSnorm(p >> 30, 2)};
}

glm::vec4 UnpackUnorm8x4(uint32_t p) {
  uint8_t b[4];
  std::memcpy(b, &p, sizeof p);
  return glm::vec4(b[0], b[1], b[2], b[3]) / 255.0f;
}

// `first` offsets only the source; output starts at dst. Any format other than Float is packed as
// Snorm10x3 with w = 0.
void PackRange(AttribFormat format, const glm::vec3* src, size_t first, size_t count, uint8_t* dst) {
  if (format == AttribFormat::Float) {
    std::memcpy(dst, src + first, count * sizeof(glm::vec3));
    return;
  }
  for (size_t i = 0; i < count; ++i) Store(PackSnorm10x3(glm::vec4(src[first + i], 0.0f)), dst + i * 4);
}

void PackRange(AttribFormat format, const glm::vec4* src, size_t first, size_t count, uint8_t* dst) {
  switch (format) {
    case AttribFormat::Float:
      std::memcpy(dst, src + first, count * sizeof(glm::vec4));
      break;
    case AttribFormat::Snorm10x3:
      for (size_t i = 0; i < count; ++i) Store(PackSnorm10x3(src[first + i]), dst + i * 4);
      break;
    case AttribFormat::Unorm8x4:
      for (size_t i = 0; i < count; ++i) Store(PackUnorm8x4(src[first + i]), dst + i * 4);
      break;
  }
}

// Any width other than 4 is written as 16 bits. The cast would wrap index 65536 to 0, so the width
// must come from a vertex count of at most 65536, whose highest index is 65535.
void PackIndices(const uint32_t* src, size_t first, size_t count, size_t bytes, uint8_t* dst) {
  if (bytes == 4) {
    std::memcpy(dst, src + first, count * sizeof(uint32_t));
    return;
  }
  for (size_t i = 0; i < count; ++i) {
    const auto v = static_cast<uint16_t>(src[first + i]);
    std::memcpy(dst + i * 2, &v, sizeof v);
  }
}

}  // namespace platform::gpu
