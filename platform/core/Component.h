#pragma once
#include <memory>
#include <string>
#include <typeindex>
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

 private:
  friend class SceneObject;
  friend class Engine;
  SceneObject* owner_ = nullptr;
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

}  // namespace platform
