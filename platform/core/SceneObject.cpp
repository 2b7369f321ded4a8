#include "platform/core/SceneObject.h"

#include <algorithm>

#include "platform/core/Engine.h"

namespace platform {

SceneObject::SceneObject(Engine& engine, std::string name)
    : engine_(&engine), name_(std::move(name)), transform_(std::make_unique<Transform>(*this)) {}

SceneObject::~SceneObject() = default;

SceneObject* SceneObject::Create(std::string name, SceneObject* parent) {
  return Engine::Current().CreateObject(std::move(name), parent);
}
void SceneObject::Destroy(SceneObject* object) {
  if (object) object->engine_->Destroy(object);
}
void SceneObject::DestroyImmediate(SceneObject* object) {
  if (object) object->engine_->DestroyImmediate(object);
}
void SceneObject::Destroy(Component* component) {
  if (component && component->owner_) component->owner_->engine_->Destroy(component);
}

bool SceneObject::activeInHierarchy() const {
  for (const SceneObject* o = this; o; o = o->parent_)
    if (!o->activeSelf_) return false;
  return !destroyed_;
}

void SceneObject::SetActive(bool active) {
  if (active == activeSelf_) return;
  const bool parentActive = !parent_ || parent_->activeInHierarchy();
  activeSelf_ = active;
  if (parentActive && !destroyed_) PropagateActivation(active);
}

void SceneObject::PropagateActivation(bool nowActive) {
  // Components first, then children that follow this object's activity.
  for (size_t i = 0; i < components_.size(); ++i) {
    Component* c = components_[i].get();
    if (c->isDestroyed()) continue;
    if (nowActive) {
      engine_->Awaken(c);
      if (c->enabled_) engine_->Enable(c);
    } else {
      engine_->Disable(c);
      engine_->routines().StopAllOf(c);
    }
  }
  for (size_t i = 0; i < children_.size(); ++i)
    if (children_[i]->activeSelf_) children_[i]->PropagateActivation(nowActive);
}

void SceneObject::SetParent(SceneObject* newParent, bool worldPositionStays) {
  if (newParent == parent_) return;
  for (SceneObject* p = newParent; p; p = p->parent_)
    if (p == this) return;  // would make a cycle
  const bool wasActive = activeInHierarchy();
  glm::vec3 pos = transform_->position();
  glm::quat rot = transform_->rotation();
  glm::vec3 scale = transform_->lossyScale();

  std::unique_ptr<SceneObject> self;
  auto& from = parent_ ? parent_->children_ : engine_->roots_;
  auto it = std::find_if(from.begin(), from.end(), [&](auto& p) { return p.get() == this; });
  if (it == from.end()) return;
  self = std::move(*it);
  from.erase(it);
  parent_ = newParent;
  (newParent ? newParent->children_ : engine_->roots_).push_back(std::move(self));
  if (newParent) survives_ = false;

  if (worldPositionStays) {
    transform_->SetPosition(pos);
    transform_->SetRotation(rot);
    glm::vec3 parentScale = newParent ? newParent->transform_->lossyScale() : glm::vec3(1.0f);
    for (int i = 0; i < 3; ++i) transform_->localScale[i] = parentScale[i] != 0 ? scale[i] / parentScale[i] : 0;
  }
  const bool nowActive = activeInHierarchy();
  if (wasActive != nowActive) PropagateActivation(nowActive);
}

SceneObject* SceneObject::FindChild(std::string_view name) const {
  for (auto& c : children_)
    if (c->name_ == name && !c->destroyed_) return c.get();
  return nullptr;
}

void SceneObject::Attach(std::unique_ptr<Component> component) {
  Component* c = component.get();
  c->owner_ = this;
  components_.push_back(std::move(component));
  engine_->RegisterComponent(c);
}

void SceneObject::DontDestroyOnLoad() {
  // Only roots survive on their own; a child goes with its root.
  SceneObject* root = this;
  while (root->parent_) root = root->parent_;
  root->survives_ = true;
}

Transform& Component::transform() const { return owner_->transform(); }

}  // namespace platform
