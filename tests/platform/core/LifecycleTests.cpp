/*
 * Pins down the order in which the engine calls component hooks, by comparing the lines that
 * Tracer components append to a shared trace with an exact list. Awake and OnEnable come as soon
 * as a component is active in the hierarchy, Start waits for the next frame, and destruction is
 * immediate outside a frame but deferred to its end inside one. Tests often clear the trace after
 * the setup, so a list covers just the steps since then. The frame length passed to FixedDelta
 * decides whether FixedUpdate lines appear.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "platform/core/Engine.h"
#include "tests/platform/core/CoreTestSupport.h"

using namespace platform;
using namespace core_test;
using Trace = std::vector<std::string>;

namespace {

/// A tracer whose Update runs a test-supplied action once.
class Actor : public Tracer {
 public:
  // Without an action, an actor behaves as a plain Tracer.
  Actor(Trace& trace, std::string name, std::function<void(Actor&)> onUpdate = {})
      : Tracer(trace, std::move(name)), onUpdate_(std::move(onUpdate)) {}
  void Update() override {
    Tracer::Update();
    // The action is moved out before it is called, so it cannot run a second time, and it lives in
    // a local while it runs, even if it destroys this component.
    if (auto f = std::exchange(onUpdate_, {})) f(*this);
  }

 private:
  std::function<void(Actor&)> onUpdate_;
};

TEST(Lifecycle, AwakeAndOnEnableRunAtAddOnAnActiveObjectAndStartOnceBeforeTheFirstUpdate) {
  Trace trace;
  Engine engine(FixedDelta());
  SceneObject* o = engine.CreateObject("o");
  o->AddComponent<Tracer>(trace, "a");
  EXPECT_EQ(trace, (Trace{"a.Awake", "a.OnEnable"}));

  trace.clear();
  engine.Frame();
  engine.Frame();
  // A frame is not a whole number of fixed steps here, and the remainder carries over: two steps
  // in the first frame, three in the second. Start precedes even the first FixedUpdate.
  EXPECT_EQ(trace, (Trace{"a.Start", "a.FixedUpdate", "a.FixedUpdate", "a.Update", "a.LateUpdate",
                          "a.FixedUpdate", "a.FixedUpdate", "a.FixedUpdate", "a.Update", "a.LateUpdate"}));
}

TEST(Lifecycle, AnInactiveObjectWakesItsComponentsWhenItFirstBecomesActiveInTheHierarchy) {
  Trace trace;
  Engine engine(FixedDelta());
  SceneObject* parent = engine.CreateObject("parent");
  parent->SetActive(false);
  SceneObject* child = engine.CreateObject("child", parent);
  auto* c = child->AddComponent<Tracer>(trace, "c");
  engine.Frame();
  EXPECT_TRUE(trace.empty());
  // The component itself was never disabled; an inactive ancestor is enough to make this false.
  EXPECT_FALSE(c->isActiveAndEnabled());

  parent->SetActive(true);
  EXPECT_EQ(trace, (Trace{"c.Awake", "c.OnEnable"}));
  trace.clear();
  parent->SetActive(false);
  parent->SetActive(true);
  // Awake is once per life; only the enable pair repeats.
  EXPECT_EQ(trace, (Trace{"c.OnDisable", "c.OnEnable"}));

  trace.clear();
  child->SetActive(false);
  parent->SetActive(false);
  parent->SetActive(true);
  EXPECT_EQ(trace, (Trace{"c.OnDisable"})) << "a child inactive on its own stays asleep";
}

TEST(Lifecycle, ADisabledComponentStartsOnlyOnceEnabled) {
  Trace trace;
  Engine engine(FixedDelta(0.005));
  SceneObject* o = engine.CreateObject("o");
  auto* c = o->AddComponent<Tracer>(trace, "c");
  c->SetEnabled(false);
  engine.Frame();
  // Being disabled before the first frame holds back Start, although Awake and OnEnable already
  // ran when the component was added.
  EXPECT_EQ(trace, (Trace{"c.Awake", "c.OnEnable", "c.OnDisable"}));

  trace.clear();
  c->SetEnabled(true);
  engine.Frame();
  EXPECT_EQ(trace, (Trace{"c.OnEnable", "c.Start", "c.Update", "c.LateUpdate"}));
}

// Each route makes a component unable to start before its first frame, lets three frames pass,
// then makes it able again. The quiet frames matter: an engine that forgot a pending start after
// failing to run it once would pass without them.
TEST(Lifecycle, AComponentThatBecomesStartableAfterQuietFramesStartsOnTheNextFrame) {
  struct Scene {
    SceneObject *root, *hidden, *o;
    Component* c;
  };
  struct Route {
    const char* what;
    std::function<void(Scene&)> hide, show;
  };
  const std::vector<Route> routes = {
      {"enabled", [](Scene& s) { s.c->SetEnabled(false); }, [](Scene& s) { s.c->SetEnabled(true); }},
      {"its object activated", [](Scene& s) { s.o->SetActive(false); }, [](Scene& s) { s.o->SetActive(true); }},
      {"its parent activated", [](Scene& s) { s.o->SetParent(s.hidden); }, [](Scene& s) { s.hidden->SetActive(true); }},
      {"moved under an active parent", [](Scene& s) { s.o->SetParent(s.hidden); },
       [](Scene& s) { s.o->SetParent(s.root); }},
  };
  for (const Route& r : routes) {
    Trace trace;
    Engine engine(FixedDelta());
    Scene s{engine.CreateObject("root"), engine.CreateObject("hidden"), nullptr, nullptr};
    s.hidden->SetActive(false);
    s.o = engine.CreateObject("o", s.root);
    // Added while the object is active, so Awake has already run and only Start is pending when
    // the route hides it.
    s.c = s.o->AddComponent<Tracer>(trace, "c");
    r.hide(s);
    for (int i = 0; i < 3; ++i) engine.Frame();
    EXPECT_EQ(std::count(trace.begin(), trace.end(), "c.Start"), 0) << r.what;
    r.show(s);
    engine.Frame();
    EXPECT_EQ(std::count(trace.begin(), trace.end(), "c.Start"), 1) << r.what;
  }
}

TEST(Lifecycle, ABuildScopeWakesNothingUntilTheWholeSubtreeExists) {
  Trace trace;
  Engine engine(FixedDelta());
  struct Finder : Tracer {
    using Tracer::Tracer;
    void Awake() override {
      Tracer::Awake();
      // The three are root, child and grandchild. The tracer under "off" is not counted because
      // its object is inactive. A count of 3 in the root's Awake proves that later-built
      // descendants already exist by then.
      Note(sceneObject().GetComponentsInChildren<Tracer>().size() == 3 ? "sees 3" : "sees less");
    }
  };
  SceneObject* root = nullptr;
  {
    Engine::BuildScope scope(engine);
    root = engine.CreateObject("root");
    root->AddComponent<Finder>(trace, "root");
    SceneObject* child = engine.CreateObject("child", root);
    child->AddComponent<Tracer>(trace, "child");
    SceneObject* off = engine.CreateObject("off", root);
    off->SetActive(false);
    off->AddComponent<Tracer>(trace, "off");
    {
      // Closing this inner scope must not wake anything, since the outer one is still open. The
      // waking happens when the outer scope is destroyed, which is why the full trace is checked
      // after its closing brace.
      Engine::BuildScope inner(engine);
      engine.CreateObject("grandchild", child)->AddComponent<Tracer>(trace, "grandchild");
    }
    EXPECT_TRUE(trace.empty()) << "an inner scope waits for the outer one";
  }
  EXPECT_EQ(trace, (Trace{"root.Awake", "root.sees 3", "root.OnEnable", "child.Awake", "child.OnEnable",
                          "grandchild.Awake", "grandchild.OnEnable"}));
  trace.clear();
  root->FindChild("off")->SetActive(true);
  EXPECT_EQ(trace, (Trace{"off.Awake", "off.OnEnable"}));
}

TEST(Lifecycle, DestroyOutsideAFrameDisablesAndDestroysChildrenFirstAtOnce) {
  Trace trace;
  Engine engine(FixedDelta());
  SceneObject* root = engine.CreateObject("root");
  root->AddComponent<Tracer>(trace, "root");
  root->AddComponent<Tracer>(trace, "root2");
  SceneObject* child = engine.CreateObject("child", root);
  child->AddComponent<Tracer>(trace, "child");
  SceneObject* asleep = engine.CreateObject("asleep", root);
  asleep->SetActive(false);
  asleep->AddComponent<Tracer>(trace, "asleep");
  Ref<SceneObject> ref(child);
  trace.clear();

  engine.Destroy(root);
  // Children go before their parent, and within one object each component gets OnDisable before
  // the first gets OnDestroy. That way a hook in OnDisable can still rely on its sibling
  // components.
  EXPECT_EQ(trace, (Trace{"child.OnDisable", "child.OnDestroy", "root.OnDisable", "root2.OnDisable",
                          "root.OnDestroy", "root2.OnDestroy"}))
      << "a component that never woke gets no OnDestroy";
  EXPECT_FALSE(ref);
  EXPECT_TRUE(engine.roots().empty());
  EXPECT_EQ(engine.FindObjectOfType<Tracer>(true), nullptr);
}

TEST(Lifecycle, DestroyDuringAFrameHappensAtTheEndOfThatFrame) {
  Trace trace;
  Engine engine(FixedDelta(0.005));
  SceneObject* victim = engine.CreateObject("victim");
  auto* v = victim->AddComponent<Tracer>(trace, "victim");
  SceneObject* killer = engine.CreateObject("killer");
  Ref<SceneObject> ref(victim);
  Ref<Component> doomedComponent;
  // Runs inside killer's Update, so the three Destroy calls only queue their targets. The victim
  // still gets its LateUpdate in this frame.
  killer->AddComponent<Actor>(trace, "killer", [&](Actor& self) {
    SceneObject::Destroy(victim);
    SceneObject::Destroy(victim);  // twice is harmless
    auto* extra = self.sceneObject().AddComponent<Tracer>(trace, "extra");
    doomedComponent = extra;
    SceneObject::Destroy(extra);
  });
  engine.Frame();
  // The extra component wakes at once when added but is gone before it could start, so it has no
  // Start or Update. It is destroyed before the victim, although the victim was queued first.
  EXPECT_EQ(trace, (Trace{"victim.Awake", "victim.OnEnable", "killer.Awake", "killer.OnEnable", "victim.Start",
                          "killer.Start", "victim.Update", "killer.Update", "extra.Awake", "extra.OnEnable",
                          "victim.LateUpdate", "killer.LateUpdate", "extra.OnDisable", "extra.OnDestroy",
                          "victim.OnDisable", "victim.OnDestroy"}));
  EXPECT_FALSE(ref);
  EXPECT_FALSE(doomedComponent);
  EXPECT_EQ(engine.FindObjectOfType<Tracer>(true), killer->GetComponent<Tracer>());
  (void)v;
}

TEST(Lifecycle, AComponentAddedDuringUpdateFirstRunsNextFrame) {
  Trace trace;
  Engine engine(FixedDelta(0.005));
  SceneObject* o = engine.CreateObject("o");
  o->AddComponent<Actor>(trace, "a", [&](Actor& self) { self.sceneObject().AddComponent<Tracer>(trace, "late"); });
  engine.Frame();
  // The new component wakes in the middle of the frame, yet gets no LateUpdate in it: a component
  // takes part in a frame's calls only after its Start, which comes at the beginning of the next.
  EXPECT_EQ(trace, (Trace{"a.Awake", "a.OnEnable", "a.Start", "a.Update", "late.Awake", "late.OnEnable",
                          "a.LateUpdate"}));
  trace.clear();
  engine.Frame();
  EXPECT_EQ(trace, (Trace{"late.Start", "a.Update", "late.Update", "a.LateUpdate", "late.LateUpdate"}));
}

TEST(Lifecycle, HooksThatDestroyOrAddComponentsWhileTheirObjectIsTornDownAreSafe) {
  Trace trace;
  Engine engine(FixedDelta());
  struct Partner : Tracer {
    using Tracer::Tracer;
    Component* partner = nullptr;
    void OnDestroy() override {
      Tracer::OnDestroy();
      // The teardown reaches the partner by two ways, through this call and through the object
      // that owns both. The counts below require exactly one OnDestroy for it.
      SceneObject::Destroy(partner);
    }
  };
  struct Spawner : Tracer {
    using Tracer::Tracer;
    void OnDisable() override {
      Tracer::OnDisable();
      // Adds to an object that is already going away. The newcomer must go with it, which the
      // empty search after the teardown confirms.
      sceneObject().AddComponent<Tracer>(*trace, "spawned");
    }
    Trace* trace = nullptr;
  };
  SceneObject* o = engine.CreateObject("o");
  auto* a = o->AddComponent<Partner>(trace, "a");
  auto* b = o->AddComponent<Tracer>(trace, "b");
  auto* s = o->AddComponent<Spawner>(trace, "s");
  // Has to be set before the object is torn down, because OnDisable dereferences it.
  s->trace = &trace;
  a->partner = b;
  engine.Frame();
  trace.clear();

  engine.Destroy(o);  // outside a frame: the partner is destroyed at once, inside the teardown
  EXPECT_TRUE(engine.roots().empty());
  EXPECT_TRUE(engine.FindObjectsOfType<Component>(true).empty());
  for (const char* hook : {"a.OnDestroy", "b.OnDestroy", "s.OnDestroy"})
    EXPECT_EQ(std::count(trace.begin(), trace.end(), hook), 1) << hook;
  engine.Frame();
}

TEST(Lifecycle, AnAwakeThatDestroysItsOwnObjectOutsideAFrameEndsItThere) {
  // A duplicate of a single-instance component removes itself as it wakes.
  struct SelfRemoving : Tracer {
    using Tracer::Tracer;
    void Awake() override {
      Tracer::Awake();
      // Outside a frame this destroys the component whose Awake is running, so nothing after it
      // may touch a member.
      SceneObject::Destroy(&sceneObject());
    }
  };
  Trace trace;
  Engine engine(FixedDelta());
  Ref<SceneObject> added(engine.CreateObject("added"));
  // The returned pointer is ignored on purpose: the component is destroyed before AddComponent
  // returns.
  added->AddComponent<SelfRemoving>(trace, "added");
  EXPECT_FALSE(added);
  // Both components are added before either wakes. If the first woke on being added, it would
  // destroy the root while this function still had a sibling to add to it.
  const Template twin("Twin", [&](SceneObject& root) {
    root.AddComponent<SelfRemoving>(trace, "built");
    root.AddComponent<Tracer>(trace, "sibling");
  });
  (void)twin.Instantiate();  // what it returns is already gone
  EXPECT_EQ(engine.FindRoot("Twin"), nullptr);
  EXPECT_EQ(trace, (Trace{"added.Awake", "added.OnDestroy", "built.Awake", "built.OnDestroy"}))
      << "no OnEnable after the Awake that ended it; the sibling never woke";
  engine.Frame();
}

// The inactive object is created first, so the two searches differ: the default one skips it and
// finds "shown", while passing true includes it and finds "hidden".
TEST(Lifecycle, FindObjectOfTypeReturnsTheFirstActiveInCreationOrder) {
  Trace trace;
  Engine engine(FixedDelta());
  SceneObject* off = engine.CreateObject("off");
  off->SetActive(false);
  auto* hidden = off->AddComponent<Tracer>(trace, "hidden");
  auto* shown = engine.CreateObject("on")->AddComponent<Tracer>(trace, "shown");
  EXPECT_EQ(engine.FindObjectOfType<Tracer>(), shown);
  EXPECT_EQ(engine.FindObjectOfType<Tracer>(true), hidden);
  EXPECT_EQ(engine.FindObjectsOfType<Tracer>(true), (std::vector<Tracer*>{hidden, shown}));
  EXPECT_EQ(engine.FindObjectOfType<Actor>(true), nullptr);
}

}  // namespace
