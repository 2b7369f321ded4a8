#pragma once
#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Clock.h"
#include "platform/core/EngineHooks.h"
#include "platform/core/Event.h"
#include "platform/core/Routine.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Template.h"

namespace platform {

struct EngineDef {
  /// A fixed frame delta in seconds (deterministic runs); none: measured on the frame clock.
  std::optional<double> fixedFrameDelta;
  IFrameClock* frameClock = nullptr;  ///< null: a steady clock (or a manual one with fixedFrameDelta)
  IUtcClock* utcClock = nullptr;      ///< null: the system clock
};

/// The engine: owns the scene objects, runs the frame loop, keeps time, runs routines and loads
/// scenes. One engine is current at a time (the latest constructed); the static facades reach it.
///
/// One Frame(): (1) poll input; (2) fixed steps while the accumulated scaled time covers
/// fixedDeltaTime: every FixedUpdate, one physics step, its callbacks; (3) Start for new
/// components, then every Update; (4) routines waiting for a frame, a time or a condition;
/// (5) every LateUpdate; (6) render; (7) routines waiting for the end of the frame;
/// (8) deferred destruction and a requested scene load.
/// Start, FixedUpdate, Update and LateUpdate visit components by ascending execution order, then
/// creation order; lookups (FindObjectOfType) stay in creation order.
class Engine {
 public:
  explicit Engine(EngineDef def = {});
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  /// The most recently created engine that is still alive.
  static Engine& Current();
  static Engine* CurrentOrNull();

  void Frame();
  /// Runs frames until quit is requested or `maxFrames` frames ran (0: no limit).
  void Run(long long maxFrames = 0);
  void RequestQuit() { quitRequested_ = true; }
  [[nodiscard]] bool quitRequested() const { return quitRequested_; }
  /// The quit path: every OnApplicationQuit, then everything is destroyed.
  void Quit();
  /// The application lost (true) or regained (false) focus.
  void SetApplicationPaused(bool paused);

  // Time.
  [[nodiscard]] float deltaTime() const { return deltaTime_; }
  [[nodiscard]] float unscaledDeltaTime() const { return unscaledDeltaTime_; }
  [[nodiscard]] double time() const { return time_; }
  [[nodiscard]] double unscaledTime() const { return unscaledTime_; }
  [[nodiscard]] double realtimeSinceStartup() const;
  [[nodiscard]] float fixedDeltaTime() const { return fixedDeltaTime_; }
  /// Ignores a step that is not a positive finite time: it would make the fixed-step loop endless.
  void SetFixedDeltaTime(float dt) {
    if (dt > 0 && std::isfinite(dt)) fixedDeltaTime_ = dt;
  }
  [[nodiscard]] float maximumDeltaTime() const { return maximumDeltaTime_; }
  void SetMaximumDeltaTime(float dt) { maximumDeltaTime_ = dt; }
  [[nodiscard]] float timeScale() const { return timeScale_; }
  /// Negative or NaN scales stop time.
  void SetTimeScale(float scale) { timeScale_ = scale >= 0 ? scale : 0; }
  [[nodiscard]] long long frameCount() const { return frameCount_; }
  [[nodiscard]] bool inFixedStep() const { return inFixedStep_; }
  /// How far the accumulated time has run into the next fixed step, 0..1.
  [[nodiscard]] float fixedStepFraction() const {
    return static_cast<float>(std::clamp(fixedAccumulator_ / fixedDeltaTime_, 0.0, 1.0));
  }
  [[nodiscard]] int targetFrameRate() const { return targetFrameRate_; }
  void SetTargetFrameRate(int fps) { targetFrameRate_ = fps; }
  [[nodiscard]] int vSyncCount() const { return vSyncCount_; }
  void SetVSyncCount(int count) { vSyncCount_ = count; }
  [[nodiscard]] int64_t UtcNowTicks() const { return utcClock_->UtcNowTicks(); }
  [[nodiscard]] const IFrameClock& frameClock() const { return *frameClock_; }
  void SetUtcClock(IUtcClock* clock);

  // Scene objects.
  SceneObject* CreateObject(std::string name, SceneObject* parent = nullptr);
  void Destroy(SceneObject* object);
  void DestroyImmediate(SceneObject* object);
  void Destroy(Component* component);
  [[nodiscard]] std::vector<SceneObject*> roots() const;
  /// What look-ups by type depend on. It changes whenever a component is registered, enabled or
  /// disabled, or an object's activity in the hierarchy may have changed; until then
  /// FindObjectOfType gives the same answer, unless the component it gave was destroyed since.
  struct LookupStamp {
    uint64_t hierarchy = 0, enables = 0, registered = 0;
    bool operator==(const LookupStamp&) const = default;
  };
  [[nodiscard]] LookupStamp lookupStamp() const;
  /// The first active component of type T in creation order, or null.
  template <class T>
  [[nodiscard]] T* FindObjectOfType(bool includeInactive = false) const {
    for (Component* c : components_)
      if (c && !c->isDestroyed())
        if (auto* t = dynamic_cast<T*>(c))
          if (includeInactive || c->isActiveAndEnabled()) return t;
    return nullptr;
  }
  template <class T>
  [[nodiscard]] std::vector<T*> FindObjectsOfType(bool includeInactive = false) const {
    std::vector<T*> out;
    for (Component* c : components_)
      if (c && !c->isDestroyed())
        if (auto* t = dynamic_cast<T*>(c))
          if (includeInactive || c->isActiveAndEnabled()) out.push_back(t);
    return out;
  }
  /// A root object by name, or null.
  [[nodiscard]] SceneObject* FindRoot(std::string_view name) const;
  /// Builds the object's template again under `parent`; an object without a template cannot be copied.
  SceneObject* Instantiate(const SceneObject& original, SceneObject* parent = nullptr);
  SceneObject* Instantiate(const Template& t, SceneObject* parent = nullptr);

  // Routines.
  RoutineScheduler& routines() { return *routines_; }
  /// Starts a routine owned by the engine itself (it survives scene loads).
  RoutineHandle RunRoutine(Routine routine);

  // Scenes.
  using SceneBuilder = std::function<void(Engine&)>;
  void RegisterScene(int buildIndex, std::string name, SceneBuilder builder);
  /// Loads at the end of the frame (at once outside a frame): destroys every root that does not
  /// survive scene loads, builds the scene, raises sceneLoaded.
  void LoadScene(int buildIndex);
  /// Whether a requested scene load has not run yet.
  [[nodiscard]] bool scenePending() const { return pendingScene_.has_value(); }
  [[nodiscard]] int activeSceneIndex() const { return activeScene_; }
  [[nodiscard]] std::string activeSceneName() const;
  Event<int>& sceneLoaded() { return sceneLoaded_; }

  // Backends (optional).
  void SetInputBackend(IInputBackend* b) { input_ = b; }
  void SetPhysicsBackend(IPhysicsBackend* b) { physics_ = b; }
  void SetRenderBackend(IRenderBackend* b) { render_ = b; }
  [[nodiscard]] IRenderBackend* renderBackend() const { return render_; }
  [[nodiscard]] bool headless() const { return render_ == nullptr; }

  /// While a scope is open, Awake and OnEnable of new components wait until the scope closes, so
  /// that a whole subtree exists before any of it wakes (as when a template or scene is built).
  class BuildScope {
   public:
    explicit BuildScope(Engine& e) : e_(e) { ++e_.buildDepth_; }
    ~BuildScope() { e_.EndBuild(); }
    BuildScope(const BuildScope&) = delete;
    BuildScope& operator=(const BuildScope&) = delete;

   private:
    Engine& e_;
  };

  /// Every live component in creation order (null entries are destroyed ones awaiting removal).
  [[nodiscard]] const std::vector<Component*>& allComponents() const { return components_; }

 private:
  friend class SceneObject;
  friend class Component;

  void RegisterComponent(Component* c);
  void Reorder(Component* c, int order);
  void InsertOrdered(Component* c);
  void RemoveOrdered(Component* c);
  void MergePendingOrdered();
  void CompactComponentLists();
  /// Visits every live component in phase order: negative orders, the default order in creation
  /// order, positive orders. Components registered meanwhile join from the next phase on. With a
  /// hook, the default order's walk skips the components whose type lacks it (0: skips none).
  template <class F>
  void ForEachInPhaseOrder(F&& f, uint8_t hook = 0);
  void EndBuild();
  void Awaken(Component* c);
  void Enable(Component* c);
  void Disable(Component* c);
  void DestroyComponentNow(Component* c);
  void MarkDestroyed(Component* c);
  void DestroyObjectNow(SceneObject* o);
  void FlushDestruction();
  void PerformSceneLoad(int buildIndex);
  /// Visits the started, active and enabled components whose type declares `hook`.
  template <class F>
  void ForEachActive(uint8_t hook, F&& f);
  /// Runs a hook, logging what it throws. A template: the frame calls it for every component in
  /// every phase, where a std::function added two indirect calls each time.
  template <class F>
  void SafeCall(Component* c, const char* hook, F&& f);
  static void LogHookFailure(Component* c, const char* hook);

  std::unique_ptr<IFrameClock> ownedFrameClock_;
  std::unique_ptr<IUtcClock> ownedUtcClock_;
  IFrameClock* frameClock_;
  IUtcClock* utcClock_;
  std::optional<double> fixedFrameDelta_;

  float deltaTime_ = 0, unscaledDeltaTime_ = 0;
  double time_ = 0, unscaledTime_ = 0, lastFrameClock_ = 0, startClock_ = 0;
  float fixedDeltaTime_ = 0.02f, maximumDeltaTime_ = 1.0f / 3.0f, timeScale_ = 1.0f;
  double fixedAccumulator_ = 0;
  long long frameCount_ = 0;
  int targetFrameRate_ = -1, vSyncCount_ = 0;
  bool inFrame_ = false, inFixedStep_ = false, sceneLoading_ = false, quitRequested_ = false, quitDone_ = false;

  std::vector<std::unique_ptr<SceneObject>> roots_;
  std::vector<Component*> components_;
  /// Each entry's Component::hooks_ (0 once destroyed), beside it for the phases' walks.
  std::vector<uint8_t> componentHooks_;
  /// Components with a non-zero execution order, sorted by (order, creation); null once destroyed.
  struct OrderedEntry {
    int order;
    uint64_t creation;
    Component* component;
  };
  std::vector<OrderedEntry> ordered_;
  /// An entry was emptied (a component destroyed or reordered) since the lists were last compacted.
  bool holes_ = false;
  /// Joins ordered_ when no phase is iterating it (an insertion would shift the iteration).
  struct PendingOrder {
    Ref<Component> component;
    int order = 0;
    bool registering = false;  ///< a new component: insert with the order it has
  };
  std::vector<PendingOrder> orderedPending_;
  int phaseDepth_ = 0;
  uint64_t nextCreationOrder_ = 1;
  std::vector<Ref<SceneObject>> pendingObjects_;
  std::vector<Ref<Component>> pendingComponents_;
  std::unique_ptr<RoutineScheduler> routines_;
  int buildDepth_ = 0;
  std::vector<Ref<Component>> pendingAwake_;
  /// The activity, enabling and registration counts the last scan for components to start saw.
  struct StartScan {
    uint64_t hierarchy = 0, enables = 0, registered = 0;
    bool operator==(const StartScan&) const = default;
  };
  StartScan lastStartScan_;

  struct SceneEntry {
    std::string name;
    SceneBuilder builder;
  };
  std::map<int, SceneEntry> scenes_;
  int activeScene_ = -1;
  std::optional<int> pendingScene_;
  Event<int> sceneLoaded_;

  IInputBackend* input_ = nullptr;
  IPhysicsBackend* physics_ = nullptr;
  IRenderBackend* render_ = nullptr;
};

/// Static access to the current engine's time, as game code reads it.
struct Time {
  static float deltaTime() { return Engine::Current().deltaTime(); }
  static float unscaledDeltaTime() { return Engine::Current().unscaledDeltaTime(); }
  static float time() { return static_cast<float>(Engine::Current().time()); }
  static float realtimeSinceStartup() { return static_cast<float>(Engine::Current().realtimeSinceStartup()); }
  static float fixedDeltaTime() { return Engine::Current().fixedDeltaTime(); }
  static float timeScale() { return Engine::Current().timeScale(); }
  static void SetTimeScale(float s) { Engine::Current().SetTimeScale(s); }
  static long long frameCount() { return Engine::Current().frameCount(); }
};

}  // namespace platform
