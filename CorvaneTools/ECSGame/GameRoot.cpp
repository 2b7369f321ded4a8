/*
 * Drives the game's life from scene start to shutdown. Awake builds the world through InitWorld:
 * old entities go, controllers and views are created, data comes from the save or from defaults,
 * and only then is everything told it is inited. After that, Update advances the controllers in
 * their sorted order, then the views, and counts down to the autosave. Controller objects outlive
 * a world reset, while the lists and type maps that refer to them are refilled each time.
 */
#include "CorvaneTools/ECSGame/GameRoot.h"

#include <stdexcept>

#include "CorvaneTools/ECSGame/ECSUtils.h"
#include "CorvaneTools/ECSGame/GameTime.h"
#include "CorvaneTools/ECSGame/Save/Serialization.h"
#include "CorvaneTools/settings/BuildMode.h"
#include "CorvaneTools/settings/FrameRate.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"

namespace CorvaneTools {

void CVTGameRoot::Awake() {
  // Only one root lives: a real root that comes after the net's bare one takes its place.
  if (instance && instance != this && instance->madeBySafetyNet_)
    platform::SceneObject::DestroyImmediate(&instance->sceneObject());
  // Set only after the bare root is gone: the old pointer is needed to find it, and its OnDestroy
  // clears instance while that still points to it.
  instance = this;
  sceneObject().DontDestroyOnLoad();
  services::FrameRate::Init();
}

void CVTGameRoot::OnDestroy() {
  // A root that has already been replaced must not clear its successor's pointer.
  if (instance == this) instance = nullptr;
}

void CVTGameRoot::InstallSafetyNet(platform::Engine& engine) {
  // The callback needs its own token to unsubscribe, but Subscribe returns the token only after
  // the callback is built; the shared pointer bridges that gap.
  auto token = std::make_shared<platform::Event<int>::Token>(0);
  *token = engine.sceneLoaded().Subscribe([&engine, token](int) {
    if (engine.scenePending()) return;
    engine.sceneLoaded().Unsubscribe(*token);
    if (instance) return;
    platform::SceneObject* o = engine.CreateObject("CVTGameRoot");
    o->AddComponent<CVTGameRoot>()->madeBySafetyNet_ = true;
  });
}

}  // namespace CorvaneTools

namespace CorvaneTools::ECSGame {

void GameRoot::SetTimeSpeed(float value) {
  timeSpeed_ = value;
  GameTime::UpdateEngineTimeSpeed();
}

platform::ecs::EntityManager& GameRoot::manager() const { return ECSUtils::manager(); }

// The debug flag matters only in develop mode; outside it the answer is true whatever the flag
// says.
bool GameRoot::loadOnAwake() const { return loadOnAwakeInDebug || !services::BuildMode::develop(); }
bool GameRoot::saveOnPauseOrExit() const { return saveOnPauseOrExitInDebug || !services::BuildMode::develop(); }

bool GameRoot::SaveExists() const { return Serialization::saveExists(); }

Controller* GameRoot::Get(std::type_index type) const {
  auto it = controllersByType_.find(type);
  return it == controllersByType_.end() ? nullptr : it->second;
}

void GameRoot::Awake() {
  CVTGameRoot::Awake();
  // Must precede InitWorld: EnsureInstance looks the root up here and returns null without it,
  // which would leave the views out.
  GameRoot::instance = this;
  sceneLoadedToken_ = sceneObject().engine().sceneLoaded().Subscribe([this](int) { OnFirstSceneLoaded(); });
  sceneLoadedSubscribed_ = true;
  InitWorld([this] {
    if (loadOnAwake() && Load())
      firstLaunch_ = false;
    else
      InitDefault();
  });
}

void GameRoot::OnDestroy() {
  // If no scene load has completed yet, the callback still holds this root and would run on a
  // destroyed object.
  if (sceneLoadedSubscribed_) sceneObject().engine().sceneLoaded().Unsubscribe(sceneLoadedToken_);
  sceneLoadedSubscribed_ = false;
  if (GameRoot::instance == this) GameRoot::instance = nullptr;
  CVTGameRoot::OnDestroy();
}

void GameRoot::OnFirstSceneLoaded() {
  sceneObject().engine().sceneLoaded().Unsubscribe(sceneLoadedToken_);
  sceneLoadedSubscribed_ = false;
  for (Controller* c : controllers_)
    if (auto* s = dynamic_cast<IOnSceneLoaded*>(c)) s->OnSceneLoaded();
}

void GameRoot::InitWorld(const std::function<void()>& setWorldData) {
  OnBeforeWorldInited();
  setWorldData();
  OnWorldInited();
}

void GameRoot::OnBeforeWorldInited() {
  time_ = 0;
  deltaTime_ = 0;
  ECSUtils::DestroyAllEntities();
  CreateControllers();
  CreateViewControllers();
}

void GameRoot::CreateControllers() {
  ControllerList list;
  DeclareControllers(list);
  controllers_.clear();
  controllersByType_.clear();
  framesToUpdate_.clear();
  for (const ControllerType* t : list.SortedCandidates()) {
    auto& slot = instances_[t->type];
    // On a later ResetWorld the slot is already filled, so the same object is reused and OnCreate
    // does not run again.
    if (!slot) {
      slot = t->factory();
      slot->OnCreate();
    }
    Controller* c = slot.get();
    controllers_.push_back(c);
    // A base shared by two controllers ends up with the later one.
    controllersByType_[t->type] = c;
    for (auto base : t->bases) controllersByType_[base] = c;
    // Starting at 1 makes each controller update in the first loop step. The index matches
    // controllers_.
    framesToUpdate_.push_back(1);
  }
  // The new number makes Get<T>() drop its held answers, including those taken during the OnCreate
  // calls above, when the maps were only partly filled. It comes before the field assignment so
  // that lookups there are fresh.
  generation_ = ++lastGeneration_;
  AssignControllerFields();
}

void GameRoot::CreateViewControllers() {
  views_.clear();
  viewsByType_.clear();
  // The lists are cleared first, so a Manual root has no views rather than those of the previous
  // world.
  if (runningType == GameRunningType::Manual) return;
  ViewControllerList list;
  DeclareViewControllers(list);
  for (auto& t : list.types()) {
    if (!t.ensureInstance) continue;
    ViewControllerBase* v = t.ensureInstance();
    if (!v) continue;
    views_.push_back(v);
    viewsByType_[t.type] = v;
    for (auto base : t.bases) viewsByType_[base] = v;
  }
}

void GameRoot::OnWorldInited() {
  // Runs after the data is in place, whether loaded or default. Views follow the controllers, and
  // subscribers come last.
  for (Controller* c : controllers_) c->OnInited();
  if (runningType == GameRunningType::Auto)
    for (ViewControllerBase* v : views_) v->OnInited();
  onWorldInited.Invoke();
}

void GameRoot::InitDefault() {
  firstLaunch_ = true;
  // Entities made since the first clearing, for instance in OnCreate or by a load that returned
  // false, must not mix with the defaults.
  ECSUtils::DestroyAllEntities();
  for (Controller* c : controllers_) c->InitDefault();
  if (runningType == GameRunningType::Auto)
    for (ViewControllerBase* v : views_) v->InitDefault();
}

void GameRoot::ResetWorld() {
  InitWorld([this] { InitDefault(); });
}

void GameRoot::Save() { Serialization::SaveWorld(); }
// Needs the controllers to exist already, since the second callback answers from the type map
// which of them are registered.
bool GameRoot::Load() {
  return Serialization::TryLoadWorld([this](int versionFrom, int versionTo) { OnNewVersion(versionFrom, versionTo); },
                                     [this](std::type_index controller) { return Get(controller) != nullptr; });
}
void GameRoot::OnNewVersion(int, int) {}

void GameRoot::UpdatePlayerLoop(float dt) {
  if (paused) return;
  time_ += dt;
  deltaTime_ = dt;
  for (size_t i = 0; i < controllers_.size(); ++i) {
    framesToUpdate_[i] -= 1;
    if (framesToUpdate_[i] < 1) {
      // With updateEvery() of 3 the controller runs in steps 1, 4 and 7; a result of 1 or less
      // runs it in each step. The value is read again at every update.
      framesToUpdate_[i] = controllers_[i]->updateEvery();
      controllers_[i]->Update();
    }
  }
  if (runningType == GameRunningType::Auto)
    for (ViewControllerBase* v : views_) v->OnUpdate();
}

void GameRoot::RunGame(float duration, float dt) {
  // Written as a negation so that NaN is refused too; a step of 0 would never use up the duration.
  if (!(dt > 0)) throw std::invalid_argument("RunGame needs a step dt > 0");
  const GameRunningType previous = runningType;
  runningType = GameRunningType::Manual;
  while (duration > 0) {
    // For duration 1 and dt 0.4 the steps are 0.4, 0.4 and the remaining 0.2.
    float step = std::min(duration, dt);
    UpdatePlayerLoop(step);
    duration -= step;
  }
  runningType = previous;
}

void GameRoot::Update() {
  // In Manual mode the loop advances only through UpdateManual or RunGame, yet the autosave
  // countdown below keeps running.
  if (runningType == GameRunningType::Auto) UpdatePlayerLoop(platform::Time::deltaTime());
  AutosaveStep();
}

void GameRoot::AutosaveStep() {
  if (!autosaveEnabled() || autosaveInterval() < 0) return;
  // The countdown starts at 0 by default, so the first step saves at once; after that it restarts
  // from the full interval, without carrying over any overshoot.
  remainingToAutoSave -= GameTime::deltaTime();
  if (remainingToAutoSave <= 0) {
    remainingToAutoSave = autosaveInterval();
    Save();
  }
}

void GameRoot::FixedUpdate() {
  const float dt = platform::Time::fixedDeltaTime();
  // Neither paused, runningType nor updateEvery() holds this call back.
  for (Controller* c : controllers_) c->OnFixedUpdate(dt);
}

void GameRoot::OnApplicationQuit() {
  if (saveOnPauseOrExit()) Save();
}

void GameRoot::OnApplicationPause(bool pausedNow) {
  // Saves on entering the pause, not on resuming.
  if (saveOnPauseOrExit() && pausedNow) Save();
}

}  // namespace CorvaneTools::ECSGame
