#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <typeindex>
#include <vector>

#include "CorvaneTools/ECSGame/Controller.h"
#include "CorvaneTools/ECSGame/detail/ControllerRegistry.h"
#include "platform/core/Component.h"
#include "platform/core/Engine.h"
#include "platform/core/Event.h"
#include "platform/core/SceneObject.h"
#include "platform/ecs/EntityManager.h"

namespace CorvaneTools {

/// The framework's minimal root that every game has: it keeps its scene object alive across
/// scene loads and sets the default frame rate.
class CVTGameRoot : public platform::Component {
 public:
  static inline CVTGameRoot* instance = nullptr;
  void Awake() override;
  void OnDestroy() override;
  /// Once the first scene has loaded, makes a bare root when the scene brought none. A scene
  /// that requested the next load (a loader) has not finished starting the game: the net waits
  /// for the load that leaves none pending. A root made later replaces the bare one.
  static void InstallSafetyNet(platform::Engine& engine);
  /// Whether the safety net made this root.
  [[nodiscard]] bool madeBySafetyNet() const { return madeBySafetyNet_; }

 private:
  bool madeBySafetyNet_ = false;
};

}  // namespace CorvaneTools

namespace CorvaneTools::ECSGame {

enum class GameRunningType { Auto = 0, Manual = 1 };

/// The one scene component that owns the running game: it creates the controllers and view
/// controllers, fills the world from the save or with defaults, runs the loop and autosaves.
class GameRoot : public CVTGameRoot {
 public:
  static inline GameRoot* instance = nullptr;

  // Scene settings.
  bool loadOnAwakeInDebug = true;
  bool saveOnPauseOrExitInDebug = true;
  GameRunningType runningType = GameRunningType::Auto;
  bool paused = false;
  float remainingToAutoSave = 0;

  [[nodiscard]] const std::vector<Controller*>& controllers() const { return controllers_; }
  [[nodiscard]] const std::vector<ViewControllerBase*>& views() const { return views_; }
  [[nodiscard]] const std::vector<int>& framesToUpdate() const { return framesToUpdate_; }
  [[nodiscard]] bool firstLaunch() const { return firstLaunch_; }
  [[nodiscard]] float time() const { return time_; }
  [[nodiscard]] float deltaTime() const { return deltaTime_; }
  [[nodiscard]] virtual float timeSpeed() const { return timeSpeed_; }
  /// Stores the speed and has the game clock recompute the engine's time scale.
  virtual void SetTimeSpeed(float value);

  [[nodiscard]] platform::ecs::EntityManager& manager() const;
  [[nodiscard]] bool loadOnAwake() const;
  [[nodiscard]] bool saveOnPauseOrExit() const;
  [[nodiscard]] bool autosaveEnabled() const { return saveOnPauseOrExit(); }
  /// Seconds of game time between autosaves; negative switches autosave off.
  [[nodiscard]] virtual float autosaveInterval() const { return 60.0f; }
  [[nodiscard]] bool SaveExists() const;
  [[nodiscard]] bool ViewEnabled() const { return runningType == GameRunningType::Auto; }

  /// The controller registered under the type (its own or a base below Controller), or null.
  [[nodiscard]] Controller* Get(std::type_index type) const;
  template <class T>
  [[nodiscard]] T* Get() const {
    // Called many times a frame: the map's type comparisons compare type names, so each type's
    // answer is kept until this root's controllers are made again (or another root asks).
    struct Held {
      uint64_t generation = 0;
      T* controller = nullptr;
    };
    thread_local Held held;
    if (held.generation != generation_) held = {generation_, dynamic_cast<T*>(Get(std::type_index(typeid(T))))};
    return held.controller;
  }
  /// The controller whose own type is exactly T, or null.
  template <class T>
  [[nodiscard]] T* GetExact() const {
    for (Controller* c : controllers_)
      if (typeid(*c) == typeid(T)) return static_cast<T*>(c);
    return nullptr;
  }
  /// The view controller registered under T; a type that is not registered is a programming error.
  template <class T>
  [[nodiscard]] T* GetViewController() const {
    auto it = viewsByType_.find(typeid(T));
    if (it == viewsByType_.end())
      throw std::logic_error("view controller " + platform::ecs::detail::DerivedTypeName<T>() + " is not registered");
    return dynamic_cast<T*>(it->second);
  }

  void InitWorld(const std::function<void()>& setWorldData);
  virtual void ResetWorld();
  virtual void InitDefault();
  virtual void Save();
  virtual bool Load();
  void UpdateManual(float dt) { UpdatePlayerLoop(dt); }
  /// Runs the loop in Manual mode until `duration` is consumed in steps of at most `dt` (> 0).
  void RunGame(float duration, float dt);
  void UpdatePlayerLoop(float dt);
  virtual void OnNewVersion(int versionFrom, int versionTo);

  void SubscribeWorldInited(std::function<void()> f) { lastWorldInitedToken_ = onWorldInited.Subscribe(std::move(f)); }
  platform::Event<> onWorldInited;

  // Engine hooks.
  void Awake() override;
  void Start() override {}
  void Update() override;
  void FixedUpdate() override;
  void OnApplicationQuit() override;
  void OnApplicationPause(bool pausedNow) override;
  void OnDestroy() override;

  /// The concrete root type.
  [[nodiscard]] virtual std::type_index GetTSelf() const = 0;

 protected:
  /// The program's controller types in declaration order.
  virtual void DeclareControllers(ControllerList& list) = 0;
  /// The program's view-controller types in declaration order.
  virtual void DeclareViewControllers(ViewControllerList& /*list*/) {}
  /// Fills the root's fields typed exactly as one of the created controllers.
  virtual void AssignControllerFields() {}
  virtual void OnBeforeWorldInited();
  virtual void OnWorldInited();

  float timeSpeed_ = 1;

 private:
  void CreateControllers();
  void CreateViewControllers();
  void AutosaveStep();
  void OnFirstSceneLoaded();

  std::vector<int> framesToUpdate_;
  std::vector<Controller*> controllers_;
  std::map<std::type_index, Controller*> controllersByType_;
  /// Unique to this root and this filling of controllersByType_ among all roots of the process.
  uint64_t generation_ = ++lastGeneration_;
  static inline uint64_t lastGeneration_ = 0;
  std::vector<ViewControllerBase*> views_;
  std::map<std::type_index, ViewControllerBase*> viewsByType_;
  std::map<std::type_index, std::unique_ptr<Controller>> instances_;
  bool firstLaunch_ = false;
  float time_ = 0;
  float deltaTime_ = 0;
  platform::Event<int>::Token sceneLoadedToken_ = 0;
  platform::Event<>::Token lastWorldInitedToken_ = 0;
  bool sceneLoadedSubscribed_ = false;
};

/// A root specialised by the concrete root class T, with a typed class-wide instance.
template <class T>
class GameRootT : public GameRoot {
 public:
  static inline T* instance = nullptr;
  [[nodiscard]] std::type_index GetTSelf() const override { return typeid(T); }
  void Awake() override {
    instance = static_cast<T*>(this);
    GameRoot::Awake();
  }
  void OnDestroy() override {
    if (instance == static_cast<T*>(this)) instance = nullptr;
    GameRoot::OnDestroy();
  }
};

template <class T>
T* Controller::Get() {
  GameRoot* r = root();
  return r ? r->Get<T>() : nullptr;
}

template <class T>
T* ViewControllerBase::Get() {
  GameRoot* r = root();
  return r ? r->Get<T>() : nullptr;
}

template <class T>
T* ViewControllerBase::GetViewController() {
  return root()->GetViewController<T>();
}

template <class T>
T* ViewController<T>::EnsureInstance() {
  if (instance_) return instance();
  GameRoot* r = GameRoot::instance;
  if (!r) return nullptr;
  platform::SceneObject& rootObject = r->sceneObject();
  if (auto* found = rootObject.GetComponentInChildren<T>(true)) {
    instance_ = found;
    return found;
  }
  platform::SceneObject* holder = rootObject.FindChild("ViewControllers");
  if (!holder) {
    holder = platform::SceneObject::Create("ViewControllers", &rootObject);
    holder->transform().ResetLocal();
  }
  platform::SceneObject* own = platform::SceneObject::Create(platform::ecs::detail::DerivedTypeName<T>(), holder);
  own->transform().ResetLocal();
  own->AddComponent<T>();
  return instance();
}

template <class T, class... Bases>
void ViewControllerList::Add() {
  ViewControllerType t{typeid(T), {typeid(Bases)...}, {}};
  if constexpr (!std::is_abstract_v<T>)
    t.ensureInstance = [] { return static_cast<ViewControllerBase*>(ViewController<T>::EnsureInstance()); };
  types_.push_back(std::move(t));
}

}  // namespace CorvaneTools::ECSGame
