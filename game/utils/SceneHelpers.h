#pragma once
#include <cstdint>
#include <glm/glm.hpp>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/SceneObject.h"

namespace platform {
class Camera;
}

namespace HcUtils {

/// Shows one of its objects: the chosen `index` (modulo the count), or a random one when negative.
class ObjectSelector : public platform::Component {
 public:
  int32_t index = -1;
  std::vector<platform::Ref<platform::SceneObject>> objects;
  void Awake() override;
};

/// Turns the global fog off while its camera renders.
class FogDisabler : public platform::Component {
 public:
  bool previousFogState = false;
  void OnPreRender(platform::Camera& camera) override;
  void OnPostRender(platform::Camera& camera) override;
};

/// Copies a camera's rotation each frame; the base has no camera, derived ones say which.
class BillboardCameraAligned : public platform::Component {
 public:
  [[nodiscard]] virtual platform::Camera* Camera() const { return nullptr; }
  void Update() override;
};

/// A billboard facing the main camera.
class BillboardMainCameraAligned : public BillboardCameraAligned {
 public:
  [[nodiscard]] platform::Camera* Camera() const override;
};

}  // namespace HcUtils

namespace Keelhart {

/// Spins its target at a constant rate.
class TransformRotator : public platform::Component {
 public:
  /// Its own object when unset.
  platform::Ref<platform::SceneObject> target;
  /// Degrees per second about x, y and z.
  glm::vec3 rotation{0.0f};
  void Update() override;
};

}  // namespace Keelhart
