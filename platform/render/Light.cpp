/*
 * Lights enter a shared list on construction and leave it on destruction; main() returns the
 * earliest one that is active in the current engine.
 */
#include "platform/render/Light.h"

#include <algorithm>

#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"

namespace platform {

std::vector<Light*>& Light::Registry() {
  static std::vector<Light*> lights;
  return lights;
}

Light::Light() { Registry().push_back(this); }
Light::~Light() { std::erase(Registry(), this); }

Light* Light::main() {
  for (Light* l : Registry())
    if (l->isActiveAndEnabled() && &l->sceneObject().engine() == Engine::CurrentOrNull()) return l;
  return nullptr;
}

}  // namespace platform
