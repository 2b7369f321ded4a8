/*
 * Eases its object towards the average position of the live targets plus an offset, in LateUpdate
 * so that movement done in Update is already in place. A separate routine, started by Zoom,
 * shrinks or grows the camera's orthographic size towards a goal that Awake derives from the
 * starting size.
 */
#include "game/levels/view/CameraFollow.h"

#include <algorithm>

#include "platform/core/Engine.h"
#include "platform/core/VectorMath.h"
#include "platform/render/Camera.h"

namespace HcUtils {

void CameraFollow::Awake() {
  _transform = &transform();
  camera = sceneObject().GetComponentInChildren<platform::Camera>(true);
  if (platform::Camera* c = camera.get()) camSize = c->orthographicSize;
  // The zoom goal is half the starting size: 10 zooms to 5.
  zoomSize = camSize * 0.5f;
}

void CameraFollow::InitTargets(std::vector<platform::SceneObject*> transforms) {
  targets.clear();
  for (platform::SceneObject* t : transforms) targets.emplace_back(t);
}

void CameraFollow::LateUpdate() {
  glm::vec3 sum(0.0f);
  int count = 0;
  const platform::SceneObject* first = nullptr;
  for (const auto& t : targets)
    if (const platform::SceneObject* o = t.get()) {
      if (!first) first = o;
      sum += o->transform().position();
      ++count;
    }
  // Returning here avoids a division by zero, and guarantees that first is set below.
  if (count == 0) return;
  targetPosition = sum / static_cast<float>(count) + targetOffset;
  const float dt = sceneObject().engine().deltaTime();
  // SmoothDamp carries its speed from frame to frame in velocity.
  _transform->SetPosition(platform::VectorMath::SmoothDamp(_transform->position(), targetPosition, velocity, smooth, maxSpeed, dt));
  // Rotation follows the first live target only; it isn't averaged.
  if (followRotation)
    _transform->SetRotation(platform::VectorMath::Nlerp(_transform->rotation(), first->transform().rotation(), dt * 10));
}

void CameraFollow::Zoom() { StartRoutine(Zooming()); }

platform::Routine CameraFollow::Zooming() {
  platform::Ref<CameraFollow> self(this);
  while (self && camSize != zoomSize) {
    const float step = sceneObject().engine().deltaTime() * 0.3f;
    // Clamping lands exactly on the goal, which the loop's inequality test needs to end. At 0.3
    // units a second, 10 to 5 takes about 17 seconds.
    camSize = camSize > zoomSize ? std::max(zoomSize, camSize - step) : std::min(zoomSize, camSize + step);
    if (platform::Camera* c = camera.get()) c->orthographicSize = camSize;
    co_await platform::WaitForEndOfFrame{};
  }
}

}  // namespace HcUtils
