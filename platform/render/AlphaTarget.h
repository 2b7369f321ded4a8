#pragma once

namespace platform {

/// Something whose colour alpha an animation clip can drive (renderers, UI graphics).
class IAlphaTarget {
 public:
  virtual ~IAlphaTarget() = default;
  [[nodiscard]] virtual float alpha() const = 0;
  virtual void SetAlpha(float alpha) = 0;
};

}  // namespace platform
