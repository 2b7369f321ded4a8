#include "game/levels/view/CameraSelector.h"

#include <algorithm>

#include "platform/core/Engine.h"
#include "platform/core/VectorMath.h"

namespace HcUtils {

void CameraSelector::Start() { SetActiveCamera(activeIndex()); }

void CameraSelector::SetActiveCamera(int32_t index) {
  for (size_t i = 0; i < cameras.size(); ++i)
    if (platform::SceneObject* c = cameras[i].get()) c->SetActive(static_cast<int32_t>(i) == index);
  for (size_t j = 0; j < transforms.size(); ++j)
    if (platform::SceneObject* t = transforms[j].get()) t->SetActive(static_cast<int32_t>(j) == index);
  // An index outside the rigs (a bad stored setting) keeps the camera where it is.
  targetTransform = index >= 0 && static_cast<size_t>(index) < transforms.size() ? transforms[static_cast<size_t>(index)].get() : nullptr;
}

void CameraSelector::StartCinematic() {
  cinematic = true;
  targetTransform = cinematicTransform.get();
}

void CameraSelector::Update() {
  platform::SceneObject* target = targetTransform.get();
  platform::SceneObject* parent = cameraParent.get();
  if (!target || !parent) return;
  // In real time: the developer panel that switches rigs stops the game's clock while it is open,
  // and the switch should show behind it.
  const float dt = sceneObject().engine().unscaledDeltaTime();
  platform::Transform& p = parent->transform();
  const platform::Transform& t = target->transform();
  p.SetPosition(platform::VectorMath::Lerp(p.position(), t.position(), dt * (cinematic ? 15.0f : 5.0f)));
  p.SetRotation(platform::VectorMath::Nlerp(p.rotation(), t.rotation(), dt * (cinematic ? 10.0f : 2.0f)));
}

int32_t CameraSelector::StepIndex(int32_t current, int32_t step, int32_t count) {
  step = std::clamp(step, -1, 1);
  if (count <= 0) return current + step;
  return ((current + step) % count + count) % count;
}

}  // namespace HcUtils
