/*
 * Copies the object's current forward into its floating body's requested heading every physics
 * step.
 */
#include "game/floating/FloatingForwardRotator.h"

#include "game/floating/FloatingRigidbody.h"
#include "platform/core/SceneObject.h"

namespace Keelhart {

void FloatingForwardRotator::Awake() { flRBody = GetComponent<FloatingRigidbody>(); }

void FloatingForwardRotator::FixedUpdate() {
  // Retried here in case the floating body was added after Awake.
  if (!flRBody) flRBody = GetComponent<FloatingRigidbody>();
  if (FloatingRigidbody* f = flRBody.get()) {
    f->desiredForward = transform().forward();
    f->RotationSpeed = 1;
  }
}

}  // namespace Keelhart
