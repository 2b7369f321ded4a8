#pragma once
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace Keelhart {

class FloatingRigidbody;

/// Keeps a floating body's requested heading equal to the way it faces, so that it keeps the
/// heading collisions give it and only tilts with the water.
class FloatingForwardRotator : public platform::Component {
 public:
  platform::Ref<FloatingRigidbody> flRBody;

  void Awake() override;
  void FixedUpdate() override;
};

}  // namespace Keelhart
