#pragma once
#include <glm/glm.hpp>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/Routine.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/Rigidbody.h"

namespace Keelhart {

/// One hull model of the ship.
class ShipSkin : public platform::Component {
 public:
  /// What the model does when the ship dies; nothing in the base.
  virtual void OnDead() {}
  void Show(bool show) { sceneObject().SetActive(show); }
};

/// A hull that breaks and sinks stern-up: a weight low in the stern drags it down while the world
/// falls at a third of its gravity, and after three seconds the bow breaks off.
class TitanicSkin : public ShipSkin {
 public:
  /// Seconds of the stern-up sinking before the bow breaks off.
  static constexpr float kSinkSeconds = 3.0f;
  /// Metres below where the bow broke off at which the sunk hull comes to rest.
  static constexpr float kRestDepth = 15.0f;

  /// The weight inside the model, inactive until death.
  platform::Ref<platform::SceneObject> weightRigidbody;
  platform::Ref<platform::Rigidbody> parentBody;
  glm::vec3 localWeightPos{0.0f};
  glm::vec3 invertWeightPos{0.0f};
  /// The bow piece that moves with the hull until the break.
  platform::Ref<platform::SceneObject> frontKinematic;
  /// The free-falling bow piece, inactive until the break.
  platform::Ref<platform::SceneObject> frontRBody;

  void OnDead() override;
  [[nodiscard]] bool sinking() const { return sinking_; }
  void OnDestroy() override;

 private:
  platform::Routine Sinking();
  void RestoreGravity();
  bool sinking_ = false;
  glm::vec3 savedGravity_{0.0f};
};

}  // namespace Keelhart
