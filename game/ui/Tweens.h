#pragma once
#include <glm/glm.hpp>

#include "CorvaneTools/ui/TweenInTime.h"
#include "platform/core/Ref.h"
#include "platform/core/SceneObject.h"

namespace HcUtils {

/// Swings its target by `jiggle` from where it started and back, once per duration.
class TweenJiggle : public CorvaneTools::ui::TweenInTime {
 public:
  /// Its own object when unset.
  platform::Ref<platform::SceneObject> target;
  glm::vec3 jiggle{0.0f};
  glm::vec3 startPosition{0.0f};
  /// Eases the swing out (fast start, soft end).
  bool easeOut = false;
  void Awake() override;
  void OnProgress(float progress) override;
};

/// Spins its target while the tween plays.
class TweenSpinning : public CorvaneTools::ui::TweenInTime {
 public:
  platform::Ref<platform::SceneObject> target;
  /// Degrees per second.
  glm::vec3 rotation{0.0f};
  void OnProgress(float progress) override;
};

}  // namespace HcUtils
