#include "game/levels/flow/ParkingHandler.h"

#include <algorithm>

#include "game/boats/ShipMover.h"
#include "game/floating/FloatingRigidbody.h"
#include "game/levels/flow/FinishArea.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/core/VectorMath.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"

namespace Keelhart {

namespace {

float CubicInOut(float p) {
  if (p < 0.5f) return 4 * p * p * p;
  const float q = 1 - p;
  return 1 - 4 * q * q * q;
}

}  // namespace

void ParkingHandler::Awake() { _transform = &transform(); }

void ParkingHandler::OnFinishReached(FinishArea* reached) {
  SetEnabled(true);
  finish = reached;
  parking = true;
  if (manualParking) {
    if (auto* m = GetComponent<ShipMover>()) m->Stop();
  } else {
    StartGlide();
  }
}

void ParkingHandler::OnTriggerStay(platform::Collider& other) {
  FinishArea* f = finish.get();
  if (!enabled() || !f || &other.transform() != &f->transform() || !manualParking || !parking) return;
  if (!f->IsShipParked(*_transform)) return;
  parking = false;
  StartGlide();
}

void ParkingHandler::StartGlide() {
  if (gliding_) return;
  gliding_ = true;
  StartRoutine(Glide());
}

platform::Routine ParkingHandler::Glide() {
  platform::Ref<ParkingHandler> self(this);
  // No more hits during the glide, and the body follows the glide instead of the water.
  for (auto* c : sceneObject().GetComponentsInChildren<platform::Collider>(true)) c->SetEnabled(false);
  if (auto* f = GetComponent<FloatingRigidbody>()) f->SetEnabled(false);
  auto* body = GetComponent<platform::Rigidbody>();
  const platform::Ref<platform::Rigidbody> rb(body);
  float progress = 0;
  const glm::vec3 startPos = _transform->position();
  const glm::quat startRot = _transform->rotation();
  const FinishArea* f = finish.get();
  const glm::vec3 endPos = f ? f->GetParkingPosition() : startPos;
  const glm::quat endRot = f ? f->GetParkingRotation() : startRot;
  // One step per frame, from the end of the frame that reached the finish.
  for (;;) {
    co_await platform::WaitForEndOfFrame{};
    if (!self) co_return;
    if (progress >= 1) {
      gliding_ = false;
      Parked.Invoke();
      if (self) SetEnabled(false);
      co_return;
    }
    const float step = sceneObject().engine().deltaTime() / kGlideSeconds;
    // A float sum of the frame steps may fall a hair short of 1; that must not cost a frame.
    progress = 1 - progress <= step * 1.0001f ? 1.0f : progress + step;
    const float a = CubicInOut(progress);
    const glm::vec3 p = platform::VectorMath::Lerp(startPos, endPos, a);
    const glm::quat r = platform::VectorMath::Nlerp(startRot, endRot, a);
    if (platform::Rigidbody* b = rb.get()) {
      b->SetPosition(p);
      b->SetRotation(r);
    } else {
      _transform->SetPositionAndRotation(p, r);
    }
  }
}

}  // namespace Keelhart
