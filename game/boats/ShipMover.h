#pragma once
#include <glm/glm.hpp>

#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/core/Ref.h"
#include "platform/physics/Rigidbody.h"

namespace Keelhart {

class FloatingRigidbody;

/// The ship's own propulsion: always forward along the heading it has.
class ShipMover : public platform::Component {
 public:
  platform::Ref<platform::Rigidbody> _rigidbody;
  platform::Ref<FloatingRigidbody> floatingRigidbody;
  float MaxSpeed = 3;
  float moveForce = 1;

  void OnConfigChanged();
  void MoveForward();
  /// No more push from here on.
  void Stop();

  void Awake() override;
  void Start() override;
  void OnDestroy() override;

 private:
  void Move(const glm::vec3& direction, float MoveForce);
  platform::Event<>::Token configToken_ = 0;
  bool stopped_ = false;
};

}  // namespace Keelhart
