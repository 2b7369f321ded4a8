#pragma once
#include <typeindex>

#include "platform/core/Component.h"
#include "platform/ecs/EntityManager.h"

namespace CorvaneTools::ECSGame {

class GameRoot;

/// Base of every game-logic controller. Only the root updates it: the entity store never
/// schedules it. Controllers hold no saved state of their own; that lives in components.
class Controller {
 public:
  virtual ~Controller() = default;

  /// Game time elapsed between this controller's previous update and the current one; 0 at its first.
  [[nodiscard]] float deltaTime() const { return deltaTime_; }
  /// Game time at this controller's latest update; -1 until it was first updated.
  [[nodiscard]] float time() const { return time_; }

  /// The creation step: once per process, when the root first creates the controller.
  virtual void OnCreate() {}
  virtual void OnUpdate() {}
  virtual void InitDefault() {}
  virtual void OnInited() {}
  [[nodiscard]] virtual int updateEvery() const { return 1; }
  virtual void OnFixedUpdate(float /*fixedDeltaTime*/) {}

  /// Refreshes time and deltaTime from the root, then OnUpdate().
  void Update();

  static GameRoot* root();
  static platform::ecs::EntityManager& manager();
  template <class T>
  static T* Get();
  /// The player's soft money (0 before the money controller has its data).
  [[nodiscard]] double money() const;

 private:
  float deltaTime_ = 0;
  float time_ = -1;
};

/// A controller told once when the first scene load after the root's creation completes.
class IOnSceneLoaded {
 public:
  virtual ~IOnSceneLoaded() = default;
  virtual void OnSceneLoaded() = 0;
};

/// The view-side counterpart of a controller: a component on a scene object under the root.
class ViewControllerBase : public platform::Component {
 public:
  virtual void InitDefault() {}
  virtual void OnInited() {}
  virtual void OnUpdate() {}

  static GameRoot* root();
  template <class T>
  static T* Get();
  template <class T>
  static T* GetViewController();
};

/// A view controller with a class-wide `instance`, set by its constructor.
template <class T>
class ViewController : public ViewControllerBase {
 public:
  ViewController() { instance_ = this; }
  ~ViewController() override {
    if (instance_ == this) instance_ = nullptr;
  }
  /// The latest constructed instance. Kept as the base and cast on reading: during the
  /// constructor the object is not yet a T.
  static T* instance() { return static_cast<T*>(instance_); }
  /// The instance: an existing T under the root, or a new one on "ViewControllers/<T>".
  static T* EnsureInstance();

 private:
  static inline ViewController* instance_ = nullptr;
};

}  // namespace CorvaneTools::ECSGame
