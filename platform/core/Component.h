#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "platform/core/Routine.h"

namespace platform {

class SceneObject;
class Transform;
class Camera;
class Collider;
struct Collision;

/// Execution orders shared across modules: camera rigs move in their late step after the rest of the
/// frame's work, and what follows the camera's view (screen markers over world points) after them.
struct ExecutionOrders {
  static constexpr int kCamera = 1000;
  static constexpr int kAfterCamera = 2000;
};

/// Base of everything attached to a scene object. The engine calls the hooks in the frame order
/// described in Engine.h; within a phase (Start, FixedUpdate, Update, LateUpdate) components run
/// by ascending execution order, in creation order among equals.
class Component {
 public:
  Component() = default;
  virtual ~Component();
  Component(const Component&) = delete;
  Component& operator=(const Component&) = delete;

  [[nodiscard]] SceneObject& sceneObject() const { return *owner_; }
  [[nodiscard]] Transform& transform() const;
  [[nodiscard]] bool enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  /// Enabled, and its object active in the hierarchy.
  [[nodiscard]] bool isActiveAndEnabled() const;
  [[nodiscard]] bool isDestroyed() const { return destroyed_; }
  /// Lower runs earlier in each phase; 0 is the default. A follow camera sets a high order so that
  /// its late step sees where everything else moved this frame.
  [[nodiscard]] int executionOrder() const { return executionOrder_; }
  /// Callable from a constructor or at any time; a change takes effect from the next phase.
  void SetExecutionOrder(int order);
  /// The dynamic type's name without namespaces.
  [[nodiscard]] std::string TypeName() const;

  template <class T>
  T* GetComponent() const;

  /// Starts a routine that runs until its first wait now and is resumed by the main loop; it stops
  /// when this component is destroyed or its object is deactivated.
  RoutineHandle StartRoutine(Routine routine);
  void StopRoutine(const RoutineHandle& handle);
  void StopAllRoutines();

  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  virtual void Update() {}
  virtual void LateUpdate() {}
  virtual void FixedUpdate() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  virtual void OnApplicationPause(bool /*paused*/) {}
  virtual void OnApplicationQuit() {}
  virtual void OnCollisionEnter(const Collision& /*collision*/) {}
  virtual void OnTriggerEnter(Collider& /*other*/) {}
  virtual void OnTriggerStay(Collider& /*other*/) {}
  virtual void OnTriggerExit(Collider& /*other*/) {}
  virtual void OnPreRender(Camera& /*camera*/) {}
  virtual void OnPostRender(Camera& /*camera*/) {}

  [[nodiscard]] std::weak_ptr<void> lifeToken() const { return life_; }

  /// The per-frame hooks a component type declares (below Component), so that the frame loop
  /// need not visit the many components that keep the empty defaults.
  enum Hooks : uint8_t { kFixedUpdateHook = 1, kUpdateHook = 2, kLateUpdateHook = 4, kAllHooks = 7 };
  template <class T>
  [[nodiscard]] static constexpr uint8_t HooksOf();

 private:
  friend class SceneObject;
  friend class Engine;
  /// Bumped whenever a component is enabled or disabled.
  static inline uint64_t enableGeneration_ = 0;
  SceneObject* owner_ = nullptr;
  uint8_t hooks_ = kAllHooks;
  bool enabled_ = true;
  bool awoken_ = false;
  bool started_ = false;
  bool enabledCalled_ = false;  // OnEnable ran without a matching OnDisable
  bool destroyed_ = false;
  bool destroying_ = false;  // its OnDisable/OnDestroy are running
  uint64_t creationOrder_ = 0;
  int executionOrder_ = 0;
  std::shared_ptr<int> life_ = std::make_shared<int>(0);
};

namespace detail {
// A hook counts as kept only when T's name for it is unambiguously Component's own; anything
// else (an override anywhere between, or an ambiguous name) counts as declared.
template <class T>
concept KeepsFixedUpdate = requires { requires std::is_same_v<decltype(&T::FixedUpdate), void (Component::*)()>; };
template <class T>
concept KeepsUpdate = requires { requires std::is_same_v<decltype(&T::Update), void (Component::*)()>; };
template <class T>
concept KeepsLateUpdate = requires { requires std::is_same_v<decltype(&T::LateUpdate), void (Component::*)()>; };
}  // namespace detail

template <class T>
constexpr uint8_t Component::HooksOf() {
  return static_cast<uint8_t>((detail::KeepsFixedUpdate<T> ? 0 : kFixedUpdateHook) |
                              (detail::KeepsUpdate<T> ? 0 : kUpdateHook) |
                              (detail::KeepsLateUpdate<T> ? 0 : kLateUpdateHook));
}

/// Whether `c` is a T: one dynamic_cast per dynamic type, then a table look-up, for walks that test
/// every component of a tree each frame (most of them are not a T).
template <class T>
[[nodiscard]] bool IsA(const Component& c) {
  thread_local std::unordered_map<const std::type_info*, bool> known;
  const std::type_info* type = &typeid(c);
  auto it = known.find(type);
  if (it == known.end()) it = known.emplace(type, dynamic_cast<const T*>(&c) != nullptr).first;
  return it->second;
}

}  // namespace platform
