#pragma once
#include <algorithm>
#include <glm/glm.hpp>
#include <limits>

namespace platform {

/// An axis-aligned box given by its centre and half size.
struct Bounds {
  glm::vec3 center{0.0f};
  glm::vec3 extents{0.0f};

  [[nodiscard]] static Bounds FromMinMax(const glm::vec3& mn, const glm::vec3& mx) {
    return {(mn + mx) * 0.5f, (mx - mn) * 0.5f};
  }
  [[nodiscard]] glm::vec3 min() const { return center - extents; }
  [[nodiscard]] glm::vec3 max() const { return center + extents; }
  [[nodiscard]] glm::vec3 size() const { return extents * 2.0f; }
  [[nodiscard]] bool Contains(const glm::vec3& p) const {
    glm::vec3 d = glm::abs(p - center);
    return d.x <= extents.x && d.y <= extents.y && d.z <= extents.z;
  }
  void Encapsulate(const glm::vec3& p) { *this = FromMinMax(glm::min(min(), p), glm::max(max(), p)); }
  void Encapsulate(const Bounds& b) { *this = FromMinMax(glm::min(min(), b.min()), glm::max(max(), b.max())); }

  /// The axis-aligned box around this box moved by an affine matrix.
  [[nodiscard]] Bounds Transformed(const glm::mat4& m) const {
    glm::vec3 c(m * glm::vec4(center, 1.0f));
    glm::mat3 a(m);
    glm::vec3 e(0.0f);
    for (int col = 0; col < 3; ++col) e += glm::abs(a[col]) * extents[col];
    return {c, e};
  }
};

}  // namespace platform
