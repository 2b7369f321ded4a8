#pragma once
#include <glm/glm.hpp>
#include <vector>

#include "platform/core/Component.h"

namespace platform {

/// The scene's directional light: it shines along its object's forward (+z).
class Light : public Component {
 public:
  Light();
  ~Light() override;

  glm::vec4 color{1.0f, 0.96f, 0.9f, 1.0f};
  float intensity = 1.0f;

  /// The first active light of the running engine, or null (then only ambient light shades).
  [[nodiscard]] static Light* main();

 private:
  static std::vector<Light*>& Registry();
};

}  // namespace platform
