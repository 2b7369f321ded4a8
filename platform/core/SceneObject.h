#pragma once
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/Template.h"
#include "platform/core/Transform.h"

namespace platform {

class Engine;

/// A named node of the scene: an own active flag, a transform, children and components.
/// Scene objects are owned by the engine (roots) or by their parent; refer to them with raw
/// pointers inside a frame and with Ref<> across frames.
class SceneObject {
 public:
  ~SceneObject();
  SceneObject(const SceneObject&) = delete;
  SceneObject& operator=(const SceneObject&) = delete;

  /// Creates an object in the running engine, under `parent` (a root when null).
  static SceneObject* Create(std::string name, SceneObject* parent = nullptr);
  /// Destroys at the end of the frame (at once when no frame runs).
  static void Destroy(SceneObject* object);
  static void DestroyImmediate(SceneObject* object);
  /// Destroys a component at the end of the frame.
  static void Destroy(Component* component);

  [[nodiscard]] const std::string& name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  [[nodiscard]] bool activeSelf() const { return activeSelf_; }
  [[nodiscard]] bool activeInHierarchy() const;
  void SetActive(bool active);
  [[nodiscard]] bool isDestroyed() const { return destroyed_; }

  [[nodiscard]] Transform& transform() const { return *transform_; }
  /// Swaps the transform for a derived kind (a UI rectangle), keeping the local pose.
  template <class TTransform>
  TTransform& ReplaceTransform() {
    auto t = std::make_unique<TTransform>(*this);
    t->localPosition = transform_->localPosition;
    t->localRotation = transform_->localRotation;
    t->localScale = transform_->localScale;
    TTransform& ref = *t;
    transform_ = std::move(t);
    return ref;
  }
  [[nodiscard]] SceneObject* parent() const { return parent_; }
  void SetParent(SceneObject* parent, bool worldPositionStays = true);
  [[nodiscard]] const std::vector<std::unique_ptr<SceneObject>>& children() const { return children_; }
  /// The direct child with that name, or null.
  [[nodiscard]] SceneObject* FindChild(std::string_view name) const;

  template <class T, class... Args>
  T* AddComponent(Args&&... args) {
    static_assert(std::is_base_of_v<Component, T>);
    auto c = std::make_unique<T>(std::forward<Args>(args)...);
    T* raw = c.get();
    static_cast<Component*>(raw)->hooks_ = Component::HooksOf<T>();
    Attach(std::move(c));
    return raw;
  }
  template <class T>
  [[nodiscard]] T* GetComponent() const {
    for (auto& c : components_)
      if (!c->isDestroyed())
        if (auto* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
  }
  template <class T>
  [[nodiscard]] std::vector<T*> GetComponents() const {
    std::vector<T*> out;
    for (auto& c : components_)
      if (!c->isDestroyed())
        if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    return out;
  }
  /// This object's and its descendants' components of type T, depth first.
  template <class T>
  [[nodiscard]] std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
    std::vector<T*> out;
    CollectInChildren(out, includeInactive);
    return out;
  }
  template <class T>
  [[nodiscard]] T* GetComponentInChildren(bool includeInactive = false) const {
    if (!includeInactive && !activeInHierarchy()) return nullptr;
    if (auto* t = GetComponent<T>()) return t;
    for (auto& ch : children_)
      if (auto* t = ch->GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
  }
  template <class T>
  [[nodiscard]] T* GetComponentInParent() const {
    for (const SceneObject* o = this; o; o = o->parent_)
      if (auto* t = o->GetComponent<T>()) return t;
    return nullptr;
  }
  [[nodiscard]] const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

  /// Keeps this root object alive across scene loads.
  void DontDestroyOnLoad();
  [[nodiscard]] bool survivesSceneLoads() const { return survives_; }
  /// The template whose root this object is, if any.
  [[nodiscard]] const Template* sourceTemplate() const {
    return templatePart_ && templatePart_->path.empty() ? &templatePart_->source : nullptr;
  }
  void SetSourceTemplate(const Template* t) {
    templatePart_ = t ? std::make_unique<TemplatePart>(TemplatePart{*t, {}}) : nullptr;
  }
  /// Where this object sits in the tree of the template that built it (the root: an empty path),
  /// or null for an object no template built. Such objects can be copied (Engine::Instantiate).
  [[nodiscard]] const TemplatePart* templatePart() const { return templatePart_.get(); }

  [[nodiscard]] std::weak_ptr<void> lifeToken() const { return life_; }
  [[nodiscard]] Engine& engine() const { return *engine_; }

 private:
  friend class Engine;
  friend class Transform;
  SceneObject(Engine& engine, std::string name);

  void Attach(std::unique_ptr<Component> component);
  template <class T>
  void CollectInChildren(std::vector<T*>& out, bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy()) return;
    for (auto& c : components_)
      if (!c->isDestroyed())
        if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    for (auto& ch : children_) ch->CollectInChildren(out, includeInactive);
  }
  /// Runs Awake/OnEnable or OnDisable for this subtree after its hierarchy activity changed, each
  /// against the activity current at its turn.
  void SyncActivation();

  /// Bumped by every change that can alter any object's activeInHierarchy (activation, parent,
  /// destruction), so that each object can keep its last answer until then.
  static inline uint64_t hierarchyGeneration_ = 1;
  mutable uint64_t activeCacheGeneration_ = 0;
  mutable bool activeCache_ = false;

  Engine* engine_;
  std::string name_;
  bool activeSelf_ = true;
  bool destroyed_ = false;
  bool destroying_ = false;  // its subtree's hooks are running
  bool survives_ = false;
  std::unique_ptr<TemplatePart> templatePart_;
  SceneObject* parent_ = nullptr;
  std::unique_ptr<Transform> transform_;
  std::vector<std::unique_ptr<SceneObject>> children_;
  std::vector<std::unique_ptr<Component>> components_;
  std::shared_ptr<int> life_ = std::make_shared<int>(0);
};

template <class T>
T* Component::GetComponent() const {
  return owner_ ? owner_->GetComponent<T>() : nullptr;
}

}  // namespace platform
