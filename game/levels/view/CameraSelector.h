#pragma once
#include <cstdint>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/SceneObject.h"

namespace HcUtils {

/// Switches between a location's camera rigs: the camera parent eases towards the chosen rig's
/// transform (or, in a cinematic, quickly towards the cinematic one).
class CameraSelector : public platform::Component {
 public:
  /// One per rig.
  std::vector<platform::Ref<platform::SceneObject>> cameras;
  /// One per rig: where the camera parent goes.
  std::vector<platform::Ref<platform::SceneObject>> transforms;
  platform::Ref<platform::SceneObject> cameraParent;
  platform::Ref<platform::SceneObject> cinematicTransform;
  platform::Ref<platform::SceneObject> targetTransform;
  bool cinematic = false;

  [[nodiscard]] virtual int32_t activeIndex() const { return 0; }
  void Start() override;
  virtual void StartCinematic();
  virtual void SetActiveCamera(int32_t index);
  void Update() override;
  [[nodiscard]] int32_t Count() const { return static_cast<int32_t>(cameras.size()); }

  /// The rig `current` moves to by one step (the step clamped to -1..1), wrapping over `count`
  /// rigs; without rigs the plain sum.
  [[nodiscard]] static int32_t StepIndex(int32_t current, int32_t step, int32_t count);
};

}  // namespace HcUtils
