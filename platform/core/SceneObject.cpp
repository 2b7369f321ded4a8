#include "platform/core/SceneObject.h"

#include <algorithm>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"

namespace platform {
namespace {

// How deeply SetActive calls are nested inside the hooks of other SetActive calls. Re-entry is
// allowed (the latest request wins); only a hook pair that keeps flipping an object for ever is cut.
int g_activationDepth = 0;
constexpr int kMaxActivationDepth = 64;

struct ActivationNesting {
  ActivationNesting() { ++g_activationDepth; }
  ~ActivationNesting() { --g_activationDepth; }
  ActivationNesting(const ActivationNesting&) = delete;
  ActivationNesting& operator=(const ActivationNesting&) = delete;
};

}  // namespace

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
  // Asked for every component every frame: walking a deep UI tree each time is a large share of a frame.
  if (activeCacheGeneration_ == hierarchyGeneration_) return activeCache_;
  bool active = !destroyed_;
  for (const SceneObject* o = this; o && active; o = o->parent_) active = o->activeSelf_;
  activeCache_ = active;
  activeCacheGeneration_ = hierarchyGeneration_;
  return active;
}

void SceneObject::SetActive(bool active) {
  if (active == activeSelf_) return;
  if (g_activationDepth >= kMaxActivationDepth) {
    Log::Error("SetActive(" + std::string(active ? "true" : "false") + ") on '" + name_ +
               "' ignored: the activation hooks keep switching it on and off");
    return;
  }
  const bool parentActive = !parent_ || parent_->activeInHierarchy();
  activeSelf_ = active;
  ++hierarchyGeneration_;
  if (parentActive && !destroyed_) {
    ActivationNesting nesting;
    SyncActivation();
  }
}

void SceneObject::SyncActivation() {
  // A hook may change the activity of this object or an ancestor again (a window that closes
  // others while it shows). Each component and child is therefore brought in line with the
  // activity as it is when its turn comes, never with the one this call began with: the latest
  // request wins and no component is enabled on an inactive object.
  // Work on snapshots: hooks may add, destroy or re-parent. An added component wakes through its
  // own AddComponent and a re-parented child through its SetParent.
  // A hook may also destroy this object: nothing of it is touched after that.
  const Ref<SceneObject> self(this);
  std::vector<Ref<Component>> components;
  components.reserve(components_.size());
  for (auto& c : components_) components.emplace_back(c.get());
  for (auto& ref : components) {
    if (!self) return;
    Component* c = ref.get();
    if (!c || c->isDestroyed()) continue;
    if (activeInHierarchy()) {
      engine_->Awaken(c);
      engine_->Enable(c);
    } else {
      engine_->Disable(c);
      engine_->routines().StopAllOf(c);
    }
  }
  if (!self) return;
  std::vector<Ref<SceneObject>> children;
  children.reserve(children_.size());
  for (auto& ch : children_) children.emplace_back(ch.get());
  for (auto& ref : children) {
    if (!self) return;
    SceneObject* ch = ref.get();
    if (ch && ch->parent_ == this && ch->activeSelf_) ch->SyncActivation();
  }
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
  ++hierarchyGeneration_;
  (newParent ? newParent->children_ : engine_->roots_).push_back(std::move(self));
  if (newParent) survives_ = false;

  if (worldPositionStays) {
    transform_->SetPosition(pos);
    transform_->SetRotation(rot);
    glm::vec3 parentScale = newParent ? newParent->transform_->lossyScale() : glm::vec3(1.0f);
    for (int i = 0; i < 3; ++i) transform_->localScale[i] = parentScale[i] != 0 ? scale[i] / parentScale[i] : 0;
  }
  const bool nowActive = activeInHierarchy();
  if (wasActive != nowActive) SyncActivation();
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
