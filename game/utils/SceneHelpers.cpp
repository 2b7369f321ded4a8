/*
 * Small scene components that act through engine callbacks: one picks an object at creation, one
 * brackets a camera's render, and the others set a rotation each frame.
 */
#include "game/utils/SceneHelpers.h"

#include "CorvaneTools/common/Utils.h"
#include "platform/core/Engine.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderSettings.h"

namespace HcUtils {

void ObjectSelector::Awake() {
  const int32_t count = static_cast<int32_t>(objects.size());
  if (count == 0) return;
  if (index < 0) index = CorvaneTools::Utils::RandomInd(count);
  // The wrapped index is stored back: 7 with three objects becomes 1. The early return above keeps
  // this from dividing by zero.
  index %= count;
  for (int32_t i = 0; i < count; ++i)
    if (platform::SceneObject* o = objects[static_cast<size_t>(i)].get()) o->SetActive(i == index);
}

void FogDisabler::OnPreRender(platform::Camera&) {
  // Fog is global, so its state is saved here for OnPostRender to put back.
  previousFogState = platform::RenderSettings::fog;
  platform::RenderSettings::fog = false;
}

void FogDisabler::OnPostRender(platform::Camera&) { platform::RenderSettings::fog = previousFogState; }

void BillboardCameraAligned::Update() {
  // Without a camera the last rotation stays.
  if (platform::Camera* c = Camera()) transform().SetRotation(c->transform().rotation());
}

platform::Camera* BillboardMainCameraAligned::Camera() const { return platform::Camera::main(); }

}  // namespace HcUtils

namespace Keelhart {

void TransformRotator::Update() {
  platform::SceneObject* t = target.get();
  platform::Transform& tr = t ? t->transform() : transform();
  tr.SetEulerAngles(tr.eulerAngles() + rotation * sceneObject().engine().deltaTime());
}

}  // namespace Keelhart
