/*
 * Keeps the list of pressed pointers, taken from the fingers, or from the mouse when there are
 * none. Update marks the entries unseen, See() refreshes or adds those still down, and a single
 * leftover empties the list. Entries are shared, so a reader that holds one keeps it after the
 * list lets go, but it is no longer updated.
 */
#include "CorvaneTools/ui/input/TouchesManager.h"

#include <algorithm>

#include "platform/core/Engine.h"
#include "platform/render/Camera.h"
#include "platform/ui/Input.h"

namespace CorvaneTools {

TouchesManager* TouchesManager::instance() {
  if (instance_) return instance_;
  platform::SceneObject* o = platform::Engine::Current().CreateObject(kObjectName);
  o->DontDestroyOnLoad();
  auto* made = o->AddComponent<TouchesManager>();
  // Inside a build scope it wakes later; it is the instance from now on either way.
  instance_ = made;
  return made;
}

void TouchesManager::Awake() {
  if (instance_ && instance_ != this) {
    platform::SceneObject::Destroy(&sceneObject());
    return;
  }
  instance_ = this;
  // The whole parent chain has to survive a scene load, so the root is marked rather than this
  // object.
  platform::SceneObject* root = &sceneObject();
  while (root->parent()) root = root->parent();
  root->DontDestroyOnLoad();
}

void TouchesManager::Start() {
  if (!worldCamera) worldCamera = platform::Camera::main();
}

void TouchesManager::OnDestroy() {
  if (instance_ == this) instance_ = nullptr;
}

Touch* TouchesManager::GetTouch(int32_t id) const { return GetTouchShared(id).get(); }

std::shared_ptr<Touch> TouchesManager::GetTouchShared(int32_t id) const {
  for (const auto& t : touches)
    if (t->id == id) return t;
  return nullptr;
}

void TouchesManager::See(int32_t id, glm::vec2 position) {
  std::shared_ptr<Touch> t = GetTouchShared(id);
  if (!t) {
    t = std::make_shared<Touch>();
    t->id = id;
    t->startScreenCoo = position;
    // Set before the delta is taken below, so a new touch starts with zero movement.
    t->currScreenCoo = position;
    if (platform::Camera* cam = worldCamera.get())
      t->startWorldCoo = cam->ScreenToWorldPoint(glm::vec3(position, cam->nearClipPlane));
    touches.push_back(t);
  }
  t->deltaScreenCoo = position - t->currScreenCoo;
  t->currScreenCoo = position;
  t->exists = true;
}

void TouchesManager::Update() {
  if (!inputEnabled) {
    touches.clear();
    return;
  }
  for (auto& t : touches) t->exists = false;
  const auto& screenTouches = platform::Input::touches();
  // When a finger lands while the mouse entry -1 is listed, -1 goes unseen, so the new finger is
  // dropped with it and is listed from the next frame.
  if (screenTouches.empty()) {
    if (platform::Input::GetMouseButton(0)) See(-1, platform::Input::mousePosition());
  } else {
    for (const platform::Touch& st : screenTouches) See(st.fingerId, st.position);
  }
  // Any touch not seen this frame restarts them all.
  if (std::any_of(touches.begin(), touches.end(), [](const auto& t) { return !t->exists; })) touches.clear();
}

}  // namespace CorvaneTools
