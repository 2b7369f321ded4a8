#include "platform/core/Engine.h"

#include <algorithm>
#include <stdexcept>
#include <utility>
#include <vector>

#include "platform/core/Log.h"

namespace platform {
namespace {
// Every live engine, the current one last. An engine leaves it wherever it stands when it dies, so
// engines may die in any order (tests, an activity restart) and Current() never names a dead one.
std::vector<Engine*>& LiveEngines() {
  static std::vector<Engine*> engines;
  return engines;
}
}  // namespace

Engine::Engine(EngineDef def) : fixedFrameDelta_(def.fixedFrameDelta) {
  if (def.frameClock) {
    frameClock_ = def.frameClock;
  } else if (fixedFrameDelta_) {
    ownedFrameClock_ = std::make_unique<ManualFrameClock>();
    frameClock_ = ownedFrameClock_.get();
  } else {
    ownedFrameClock_ = std::make_unique<SteadyFrameClock>();
    frameClock_ = ownedFrameClock_.get();
  }
  if (def.utcClock) {
    utcClock_ = def.utcClock;
  } else {
    ownedUtcClock_ = std::make_unique<SystemUtcClock>();
    utcClock_ = ownedUtcClock_.get();
  }
  startClock_ = lastFrameClock_ = frameClock_->NowSeconds();
  LiveEngines().push_back(this);
  routines_ = std::make_unique<RoutineScheduler>();
}

Engine::~Engine() {
  // Tear the scene down through the normal hooks so that class-wide instances are cleared.
  while (!roots_.empty()) DestroyObjectNow(roots_.back().get());
  routines_.reset();
  std::erase(LiveEngines(), this);
}

Engine& Engine::Current() {
  Engine* current = CurrentOrNull();
  if (!current) throw std::logic_error("no engine is running");
  return *current;
}
Engine* Engine::CurrentOrNull() { return LiveEngines().empty() ? nullptr : LiveEngines().back(); }

void Engine::SetUtcClock(IUtcClock* clock) {
  if (clock) utcClock_ = clock;
}

double Engine::realtimeSinceStartup() const { return frameClock_->NowSeconds() - startClock_; }

template <class F>
void Engine::SafeCall(Component* c, const char* hook, F&& f) {
  // An exception ends only the hook that threw it; the phase goes on with the next component.
  try {
    f();
  } catch (...) {
    LogHookFailure(c, hook);
  }
}

void Engine::LogHookFailure(Component* c, const char* hook) {
  try {
    // Rethrows the exception being handled to learn its type. Call this only from inside a catch
    // block: with no exception in flight, a bare throw terminates the program.
    throw;
  } catch (const std::exception& e) {
    Log::Exception(e);
  } catch (...) {
    Log::Error(std::string("unknown exception in ") + hook + " of " + c->TypeName());
  }
}

template <class F>
void Engine::ForEachInPhaseOrder(F&& f, uint8_t hook) {
  if (phaseDepth_ == 0) MergePendingOrdered();
  struct Phase {
    Engine& e;
    explicit Phase(Engine& engine) : e(engine) { ++e.phaseDepth_; }
    ~Phase() {
      if (--e.phaseDepth_ == 0) e.MergePendingOrdered();
    }
  } phase(*this);
  // Counts are taken first: components made during the phase join from the next phase on.
  const size_t orderedCount = ordered_.size();
  size_t i = 0;
  for (; i < orderedCount && ordered_[i].order < 0; ++i)
    if (Component* c = ordered_[i].component) f(c);
  const size_t count = components_.size();
  for (size_t k = 0; k < count; ++k) {
    // Most components have no hook of a phase: their flags are read here, not through them.
    if (hook != 0 && !(componentHooks_[k] & hook)) continue;
    Component* c = components_[k];
    if (c && c->executionOrder_ == 0) f(c);
  }
  for (; i < orderedCount; ++i)
    if (Component* c = ordered_[i].component) f(c);
}

template <class F>
void Engine::ForEachActive(uint8_t hook, F&& f) {
  ForEachInPhaseOrder(
      [hook, &f](Component* c) {
        if ((c->hooks_ & hook) && c->started_ && c->isActiveAndEnabled()) f(c);
      },
      hook);
}

namespace {
bool OrderedBefore(int order, uint64_t creation, int otherOrder, uint64_t otherCreation) {
  return order != otherOrder ? order < otherOrder : creation < otherCreation;
}
}  // namespace

void Engine::InsertOrdered(Component* c) {
  auto at = std::lower_bound(ordered_.begin(), ordered_.end(), c, [](const OrderedEntry& e, const Component* x) {
    return OrderedBefore(e.order, e.creation, x->executionOrder_, x->creationOrder_);
  });
  // The new entry goes ahead of a hole with the same keys, which remains when a component leaves
  // an order and returns before compaction. RemoveOrdered then meets the live entry first.
  ordered_.insert(at, OrderedEntry{c->executionOrder_, c->creationOrder_, c});
}

void Engine::RemoveOrdered(Component* c) {
  if (c->executionOrder_ == 0) return;
  auto at = std::lower_bound(ordered_.begin(), ordered_.end(), c, [](const OrderedEntry& e, const Component* x) {
    return OrderedBefore(e.order, e.creation, x->executionOrder_, x->creationOrder_);
  });
  // The component may have no entry yet, when its registration still waits for the end of a phase.
  if (at != ordered_.end() && at->component == c) {
    // The entry keeps its order and creation number, so the list stays sorted for the binary
    // searches.
    at->component = nullptr;
    holes_ = true;
  }
}

void Engine::Reorder(Component* c, int order) {
  if (phaseDepth_ > 0) {
    // The effective order changes on merge, so that no component runs twice in one phase.
    orderedPending_.push_back({Ref<Component>(c), order, false});
    return;
  }
  MergePendingOrdered();
  if (order == c->executionOrder_) return;
  RemoveOrdered(c);
  c->executionOrder_ = order;
  if (order != 0) InsertOrdered(c);
}

void Engine::MergePendingOrdered() {
  if (orderedPending_.empty()) return;
  auto pending = std::move(orderedPending_);
  orderedPending_.clear();
  // Requests are applied in the order they were made and the last one wins: a component at 0 asked
  // for 7 and then 0 ends at 0.
  for (auto& p : pending) {
    Component* c = p.component.get();
    if (!c || c->isDestroyed()) continue;
    // A component registered during a phase already carries its order and lacks only the entry.
    if (p.registering) {
      InsertOrdered(c);
      continue;
    }
    if (p.order == c->executionOrder_) continue;
    RemoveOrdered(c);
    c->executionOrder_ = p.order;
    if (p.order != 0) InsertOrdered(c);
  }
}

void Engine::CompactComponentLists() {
  // Most frames destroy nothing: the lists are only walked when something left a hole.
  if (!std::exchange(holes_, false)) return;
  size_t kept = 0;
  for (size_t k = 0; k < components_.size(); ++k)
    if (components_[k]) {
      components_[kept] = components_[k];
      componentHooks_[kept++] = componentHooks_[k];
    }
  components_.resize(kept);
  componentHooks_.resize(kept);
  std::erase_if(ordered_, [](const OrderedEntry& e) { return e.component == nullptr; });
}

void Engine::Frame() {
  if (quitDone_) return;
  // While this is set, Destroy and LoadScene queue their work instead of doing it at once.
  inFrame_ = true;
  ++frameCount_;
  double unscaled;
  if (fixedFrameDelta_) {
    unscaled = *fixedFrameDelta_;
    // The cast holds because the constructor makes a ManualFrameClock whenever it owns the clock
    // of an engine with a fixed delta. A clock passed in is not advanced here.
    if (ownedFrameClock_) static_cast<ManualFrameClock*>(ownedFrameClock_.get())->Advance(unscaled);
    lastFrameClock_ = frameClock_->NowSeconds();
  } else {
    double now = frameClock_->NowSeconds();
    // A clock that steps back gives a delta of 0 rather than a negative one.
    unscaled = std::max(0.0, now - lastFrameClock_);
    lastFrameClock_ = now;
  }
  unscaledDeltaTime_ = static_cast<float>(unscaled);
  // With a maximum of 0.1 and a scale of 1, a stall of 0.5 s moves time_ by 0.1 while
  // unscaledTime_ gains the full 0.5.
  deltaTime_ = std::min(static_cast<float>(unscaled) * timeScale_, maximumDeltaTime_);
  time_ += deltaTime_;
  unscaledTime_ += unscaled;
  routines_->SetNow(frameCount_, time_, realtimeSinceStartup());

  // (1) input
  if (input_) input_->PollEvents(*this);

  auto startPending = [this] {
    // Only a registration, an enabling or a change of activity can make a component startable.
    const StartScan now{SceneObject::hierarchyGeneration_, Component::enableGeneration_, nextCreationOrder_};
    if (now == lastStartScan_) return;
    // Stored before the walk: a Start that adds or enables something changes the counters again,
    // so the next call scans once more.
    lastStartScan_ = now;
    ForEachInPhaseOrder([this](Component* c) {
      if (!c->started_ && c->isActiveAndEnabled()) {
        // Set before the call, so a Start that throws is not run again.
        c->started_ = true;
        SafeCall(c, "Start", [c] { c->Start(); });
      }
    });
  };

  // (2) fixed steps
  fixedAccumulator_ += deltaTime_;
  if (fixedAccumulator_ >= fixedDeltaTime_) {
    // ForEachActive passes over components that have not started, so new ones must start here to
    // take part in this frame's fixed steps.
    startPending();
    if (physics_) physics_->BeginFixedSteps();
  }
  int steps = 0;
  // With a maximum of 0.1 and steps of 0.04 the limit is 2 + 2 = 4. A remainder below one step
  // plus 0.1 needs at most 3, so one is spare. Time left over stays in the accumulator for the
  // next frame.
  const int maxSteps = static_cast<int>(maximumDeltaTime_ / fixedDeltaTime_) + 2;
  while (fixedAccumulator_ >= fixedDeltaTime_ && steps < maxSteps) {
    inFixedStep_ = true;
    ForEachActive(Component::kFixedUpdateHook, [this](Component* c) { SafeCall(c, "FixedUpdate", [c] { c->FixedUpdate(); }); });
    if (physics_) {
      physics_->Step(fixedDeltaTime_);
      physics_->DispatchCallbacks();
    }
    inFixedStep_ = false;
    fixedAccumulator_ -= fixedDeltaTime_;
    ++steps;
  }
  // Called in frames without a fixed step too, unlike BeginFixedSteps.
  if (physics_) physics_->EndFixedSteps(fixedStepFraction());

  // (3) start, update
  startPending();
  ForEachActive(Component::kUpdateHook, [this](Component* c) { SafeCall(c, "Update", [c] { c->Update(); }); });
  // (4) routines waiting for a frame or a time
  routines_->ResumeFrameWaits();
  // (5) late update
  ForEachActive(Component::kLateUpdateHook, [this](Component* c) { SafeCall(c, "LateUpdate", [c] { c->LateUpdate(); }); });
  // (6) render
  if (render_) render_->Render(*this);
  // (7) end of frame
  routines_->ResumeEndOfFrame();
  // (8) destruction, scene load
  FlushDestruction();
  if (pendingScene_) {
    int idx = *pendingScene_;
    // Cleared before the load, so that a LoadScene made during it counts as a new request. As
    // inFrame_ is still set, that one waits for the end of the next frame.
    pendingScene_.reset();
    PerformSceneLoad(idx);
  }
  inFrame_ = false;
  if (render_) render_->Present(*this);
}

void Engine::Run(long long maxFrames) {
  long long ran = 0;
  // A maxFrames of 0 or less means no limit.
  while (!quitRequested_ && (maxFrames <= 0 || ran < maxFrames)) {
    Frame();
    ++ran;
  }
  Quit();
}

void Engine::Quit() {
  if (quitDone_) return;
  // The size is read again each round, so a component added by one of these hooks is visited too.
  // All the calls come before the teardown, while the scene is still there.
  for (size_t i = 0; i < components_.size(); ++i) {
    Component* c = components_[i];
    if (c && c->awoken_ && !c->isDestroyed()) SafeCall(c, "OnApplicationQuit", [c] { c->OnApplicationQuit(); });
  }
  quitDone_ = true;
  while (!roots_.empty()) DestroyObjectNow(roots_.back().get());
  routines_->StopAll();
}

void Engine::SetApplicationPaused(bool paused) {
  for (size_t i = 0; i < components_.size(); ++i) {
    Component* c = components_[i];
    if (c && c->awoken_ && !c->isDestroyed())
      SafeCall(c, "OnApplicationPause", [c, paused] { c->OnApplicationPause(paused); });
  }
}

// The parent's child list, or roots_ without a parent, owns the object; the returned pointer does
// not.
SceneObject* Engine::CreateObject(std::string name, SceneObject* parent) {
  std::unique_ptr<SceneObject> o(new SceneObject(*this, std::move(name)));
  SceneObject* raw = o.get();
  if (parent) {
    raw->parent_ = parent;
    ++SceneObject::hierarchyGeneration_;
    parent->children_.push_back(std::move(o));
  } else {
    roots_.push_back(std::move(o));
  }
  return raw;
}

Engine::LookupStamp Engine::lookupStamp() const {
  return {SceneObject::hierarchyGeneration_, Component::enableGeneration_, nextCreationOrder_};
}

void Engine::RegisterComponent(Component* c) {
  c->creationOrder_ = nextCreationOrder_++;
  components_.push_back(c);
  componentHooks_.push_back(c->hooks_);
  if (c->executionOrder_ != 0) {
    if (phaseDepth_ > 0)
      orderedPending_.push_back({Ref<Component>(c), c->executionOrder_, true});
    else
      InsertOrdered(c);
  }
  if (buildDepth_ > 0) {
    pendingAwake_.emplace_back(c);
    return;
  }
  if (c->owner_->activeInHierarchy()) {
    // Awake may destroy its own object, which outside a frame frees the component at once.
    const std::weak_ptr<void> alive = c->lifeToken();
    Awaken(c);
    if (!alive.expired() && c->enabled_) Enable(c);
  }
}

void Engine::EndBuild() {
  // Only the outermost scope wakes anything; inner ones just lower the depth.
  if (--buildDepth_ > 0) return;
  // The list is taken over first, because an Awake may open a build of its own, whose EndBuild
  // must find only its own components.
  auto pending = std::move(pendingAwake_);
  pendingAwake_.clear();
  for (auto& ref : pending) {
    Component* c = ref.get();
    if (!c || c->isDestroyed() || !c->owner_->activeInHierarchy()) continue;
    Awaken(c);
    // OnEnable follows each Awake directly, so an Awake cannot count on components later in the
    // list being awake.
    if (ref.get() && c->enabled_) Enable(c);
  }
}

void Engine::Awaken(Component* c) {
  if (c->awoken_) return;
  if (buildDepth_ > 0) {
    pendingAwake_.emplace_back(c);  // EndBuild wakes it
    return;
  }
  // Set before the hook, so it cannot run twice, and a component whose Awake threw still gets its
  // OnDestroy.
  c->awoken_ = true;
  SafeCall(c, "Awake", [c] { c->Awake(); });
}

void Engine::Enable(Component* c) {
  // The caller's checks are made again here: a hook that ran since may have hidden the object or
  // disabled the component, and a component on its way out must not come back.
  if (c->enabledCalled_ || !c->awoken_ || c->destroying_ || !c->isActiveAndEnabled()) return;
  c->enabledCalled_ = true;
  SafeCall(c, "OnEnable", [c] { c->OnEnable(); });
}

void Engine::Disable(Component* c) {
  // Keeps the hooks paired: without an earlier OnEnable there is no OnDisable.
  if (!c->enabledCalled_) return;
  c->enabledCalled_ = false;
  SafeCall(c, "OnDisable", [c] { c->OnDisable(); });
}

void Engine::Destroy(SceneObject* object) {
  if (!object || object->destroyed_) return;
  if (!inFrame_) {
    DestroyObjectNow(object);
    return;
  }
  // Kept as a checked reference, since something else may destroy the object before the flush.
  pendingObjects_.emplace_back(object);
}

void Engine::DestroyImmediate(SceneObject* object) {
  if (object && !object->destroyed_) DestroyObjectNow(object);
}

void Engine::Destroy(Component* component) {
  if (!component || component->destroyed_) return;
  if (!inFrame_) {
    DestroyComponentNow(component);
    return;
  }
  pendingComponents_.emplace_back(component);
}

void Engine::DestroyComponentNow(Component* c) {
  if (c->destroyed_ || c->destroying_) return;
  c->destroying_ = true;  // its own hooks may ask to destroy it again
  Disable(c);
  routines_->StopAllOf(c);
  if (c->awoken_) SafeCall(c, "OnDestroy", [c] { c->OnDestroy(); });
  MarkDestroyed(c);
  // Read before the erase below, which frees the component. The list is searched only after the
  // hooks, as they may have changed it.
  SceneObject* owner = c->owner_;
  auto& list = owner->components_;
  auto own = std::find_if(list.begin(), list.end(), [c](auto& p) { return p.get() == c; });
  if (own != list.end()) list.erase(own);
}

void Engine::MarkDestroyed(Component* c) {
  RemoveOrdered(c);
  c->destroyed_ = true;
  c->life_.reset();
  auto it = std::find(components_.begin(), components_.end(), c);
  if (it != components_.end()) {
    componentHooks_[static_cast<size_t>(it - components_.begin())] = 0;
    *it = nullptr;
    holes_ = true;
  }
}

void Engine::DestroyObjectNow(SceneObject* o) {
  // A hook of this teardown may ask to destroy the same object; that second call ends here.
  if (o->destroyed_ || o->destroying_) return;
  o->destroying_ = true;
  // Children first, so that a parent's OnDestroy still sees a consistent subtree above it.
  while (!o->children_.empty()) DestroyObjectNow(o->children_.back().get());
  // The hooks may add or destroy components of this object: index the list, never iterate it.
  for (size_t i = 0; i < o->components_.size(); ++i) {
    Component* comp = o->components_[i].get();
    if (comp->destroyed_) continue;
    // Every component present is disabled and its routines stopped before the first OnDestroy, so
    // no OnDestroy runs beside a sibling that is still enabled.
    Disable(comp);
    routines_->StopAllOf(comp);
  }
  for (;;) {
    auto& list = o->components_;
    // Searched from the front each time, because an OnDestroy may add or remove components. Those
    // handled here stay in the list and are freed together with the object.
    auto next = std::find_if(list.begin(), list.end(), [](auto& p) { return !p->destroyed_ && !p->destroying_; });
    if (next == list.end()) break;
    Component* comp = next->get();
    comp->destroying_ = true;
    Disable(comp);  // when a hook of this teardown added it
    routines_->StopAllOf(comp);
    if (comp->awoken_) SafeCall(comp, "OnDestroy", [comp] { comp->OnDestroy(); });
    MarkDestroyed(comp);
  }
  o->destroyed_ = true;
  ++SceneObject::hierarchyGeneration_;
  o->life_.reset();
  auto& from = o->parent_ ? o->parent_->children_ : roots_;
  auto it = std::find_if(from.begin(), from.end(), [o](auto& p) { return p.get() == o; });
  if (it != from.end()) from.erase(it);  // deletes o
}

void Engine::FlushDestruction() {
  // Destruction may request more destruction; loop until nothing is pending.
  while (!pendingComponents_.empty() || !pendingObjects_.empty()) {
    // Taken out of the member first: the hooks may queue more while this batch is walked, and the
    // outer loop picks those up.
    auto comps = std::move(pendingComponents_);
    pendingComponents_.clear();
    for (auto& r : comps)
      if (Component* c = r.get()) DestroyComponentNow(c);
    auto objs = std::move(pendingObjects_);
    pendingObjects_.clear();
    for (auto& r : objs)
      if (SceneObject* o = r.get()) DestroyObjectNow(o);
  }
  CompactComponentLists();
}

std::vector<SceneObject*> Engine::roots() const {
  std::vector<SceneObject*> out;
  for (auto& r : roots_)
    if (!r->destroyed_) out.push_back(r.get());
  return out;
}

SceneObject* Engine::FindRoot(std::string_view name) const {
  for (auto& r : roots_)
    if (!r->destroyed_ && r->name_ == name) return r.get();
  return nullptr;
}

SceneObject* Engine::Instantiate(const SceneObject& original, SceneObject* parent) {
  const TemplatePart* part = original.templatePart_.get();
  if (!part)
    throw std::logic_error("scene object '" + original.name() + "' was not built from a template and cannot be copied");
  // An empty path marks the root of a template's tree, which can simply be built again.
  if (part->path.empty()) return Instantiate(part->source, parent);
  // A part of a template's tree: build the whole template again, before anything in it wakes,
  // and keep only that part. Copy the part first: `original` may be that part of a scratch build.
  const TemplatePart wanted = *part;
  BuildScope scope(*this);
  SceneObject* scratch = Instantiate(wanted.source, nullptr);
  SceneObject* node = scratch;
  // Each index picks a child one level down: {1, 0} is the first child of the root's second child.
  for (size_t index : wanted.path) {
    if (index >= node->children_.size()) {
      DestroyObjectNow(scratch);
      throw std::logic_error("template '" + wanted.source.name() + "' no longer builds the part '" + original.name() +
                             "' and it cannot be copied");
    }
    node = node->children_[index].get();
  }
  // The part must leave the scratch tree before that is destroyed, or it would go too. The
  // discarded rest was not woken by this build, so its hooks stay silent.
  node->SetParent(parent, false);
  DestroyObjectNow(scratch);
  return node;
}

SceneObject* Engine::Instantiate(const Template& t, SceneObject* parent) {
  BuildScope scope(*this);
  SceneObject* o = CreateObject(t.name(), parent);
  o->templatePart_ = std::make_unique<TemplatePart>(TemplatePart{t, {}});
  // A copy: a builder that registers its template again must not replace itself while it runs.
  const Template::Builder build = t.state_->builder;
  build(*o);
  // Stamp the parts the builder made (not those that came from templates of their own), so that
  // each of them can be copied too.
  std::vector<size_t> path;
  auto stamp = [&](auto& self, SceneObject& node) -> void {
    for (size_t i = 0; i < node.children_.size(); ++i) {
      SceneObject& child = *node.children_[i];
      // The root of another template keeps its own stamp and its subtree is skipped, yet it still
      // counts in the index. If child 0 is such a root, child 1 gets the path {1} and its first
      // child {1, 0}.
      if (child.templatePart_ && child.templatePart_->path.empty()) continue;
      path.push_back(i);
      child.templatePart_ = std::make_unique<TemplatePart>(TemplatePart{t, path});
      self(self, child);
      path.pop_back();
    }
  };
  stamp(stamp, *o);
  return o;
}

// With no owning component, the routine is not stopped when a component is destroyed; Quit stops
// it with the rest.
RoutineHandle Engine::RunRoutine(Routine routine) { return RoutineHandle(routines_->Start(std::move(routine), nullptr)); }

void Engine::RegisterScene(int buildIndex, std::string name, SceneBuilder builder) {
  scenes_[buildIndex] = {std::move(name), std::move(builder)};
}

// An unknown index is logged and ignored. Of several requests made during one frame, the last
// replaces the others.
void Engine::LoadScene(int buildIndex) {
  if (!scenes_.count(buildIndex)) {
    Log::Error("Scene with build index " + std::to_string(buildIndex) + " is not registered");
    return;
  }
  // Never inside a frame or another load: the caller may be an object that the load destroys.
  if (inFrame_ || sceneLoading_)
    pendingScene_ = buildIndex;
  else
    PerformSceneLoad(buildIndex);
}

std::string Engine::activeSceneName() const {
  auto it = scenes_.find(activeScene_);
  return it == scenes_.end() ? std::string() : it->second.name;
}

void Engine::PerformSceneLoad(int buildIndex) {
  // Checked references: an OnDestroy may take another doomed root with it.
  std::vector<Ref<SceneObject>> doomed;
  for (auto& r : roots_)
    if (!r->survives_ && !r->destroyed_) doomed.emplace_back(r.get());
  for (auto& o : doomed)
    if (SceneObject* alive = o.get()) DestroyObjectNow(alive);
  CompactComponentLists();
  activeScene_ = buildIndex;
  sceneLoading_ = true;
  {
    // The scope closes before sceneLoaded_ is invoked, so listeners find the new scene's active
    // components already awake.
    BuildScope scope(*this);
    scenes_[buildIndex].builder(*this);
  }
  sceneLoaded_.Invoke(buildIndex);
  sceneLoading_ = false;
  // Outside a frame nothing else would pick up a request made during the load, so it is carried
  // out here; inside one it is left to Frame.
  if (pendingScene_ && !inFrame_) {
    int next = *pendingScene_;
    pendingScene_.reset();
    PerformSceneLoad(next);
  }
}

}  // namespace platform
