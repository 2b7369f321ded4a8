/*
 * Checks scene loading and template copying by running small scenes on a real engine and comparing
 * the lifecycle calls that components append to a shared trace. The scene tests register builder
 * functions, load by index and then look at which roots are left and which calls ran, in order.
 * The template tests build a subtree through a builder function, change the live objects and copy
 * them, to show that a copy comes from running the builder again. Builders capture the trace by
 * reference, so it is declared before the engine and destroyed after it.
 */
#include <gtest/gtest.h>

#include "platform/core/Engine.h"
#include "tests/platform/core/CoreTestSupport.h"

using namespace platform;
using namespace core_test;
using Trace = std::vector<std::string>;

namespace {

/// Its Awake notes how many of its subtree's tracers already exist.
struct Counting : Tracer {
  using Tracer::Tracer;
  void Awake() override {
    // The base note goes first, so a trace reads "level.Awake" and then "level.sees 2". The count
    // includes this component, itself a Tracer: level plus river makes 2, and a 1 would mean that
    // Awake ran before the child was there.
    Tracer::Awake();
    Note("sees " + std::to_string(sceneObject().GetComponentsInChildren<Tracer>(true).size()));
  }
};

/// Asks for a scene load from its first Update.
struct Loader : Component {
  int scene = 0;
  bool asked = false;
  void Update() override {
    // exchange returns the old value while setting the flag, so only the first Update asks,
    // however many frames the loader lives.
    if (!std::exchange(asked, true)) sceneObject().engine().LoadScene(scene);
  }
};

TEST(Scenes, LoadingDestroysRootsThatDoNotSurviveBuildsTheSceneAndRaisesSceneLoaded) {
  Trace trace;
  Engine engine(FixedDelta(0.005));
  engine.RegisterScene(0, "Start", [&](Engine& e) {
    SceneObject* menu = e.CreateObject("menu");
    menu->AddComponent<Tracer>(trace, "menu");
    SceneObject* keeper = e.CreateObject("keeper");
    keeper->AddComponent<Tracer>(trace, "keeper");
    e.CreateObject("keeperChild", keeper)->DontDestroyOnLoad();  // marks its root
    // The root that asks for the load is also one the load destroys, so the request has to outlast
    // the component that made it.
    menu->AddComponent<Loader>()->scene = 1;
  });
  engine.RegisterScene(1, "Game", [&](Engine& e) {
    SceneObject* level = e.CreateObject("level");
    // Added before river exists yet expected to see it, so Awake must wait until the whole builder
    // has run.
    level->AddComponent<Counting>(trace, "level");
    e.CreateObject("river", level)->AddComponent<Tracer>(trace, "river");
  });
  std::vector<int> loaded;
  engine.sceneLoaded().Subscribe([&](int index) {
    loaded.push_back(index);
    trace.push_back("sceneLoaded " + std::to_string(index));
  });

  engine.LoadScene(0);  // outside a frame: at once
  EXPECT_EQ(engine.activeSceneIndex(), 0);
  EXPECT_EQ(engine.activeSceneName(), "Start");
  // A Ref tests false once its object is destroyed, which a raw pointer could not tell after the
  // load.
  Ref<SceneObject> menu(engine.FindRoot("menu"));
  Ref<SceneObject> keeper(engine.FindRoot("keeper"));
  ASSERT_TRUE(menu && keeper);
  EXPECT_TRUE(keeper->survivesSceneLoads());
  // Drops the notes of the first load, "sceneLoaded 0" among them, so that only the frame's own
  // calls are compared.
  trace.clear();

  engine.Frame();  // the loader asks in Update; the load waits for the end of the frame
  // Both LateUpdates come before menu.OnDisable, which proves the load was put off. keeper gets no
  // OnDisable and no second Awake, and sceneLoaded comes after the new objects are awake.
  EXPECT_EQ(trace, (Trace{"menu.Start", "keeper.Start", "menu.Update", "keeper.Update", "menu.LateUpdate",
                          "keeper.LateUpdate", "menu.OnDisable", "menu.OnDestroy", "level.Awake", "level.sees 2",
                          "level.OnEnable", "river.Awake", "river.OnEnable", "sceneLoaded 1"}));
  EXPECT_FALSE(menu);
  ASSERT_TRUE(keeper);
  EXPECT_NE(keeper->FindChild("keeperChild"), nullptr);
  EXPECT_EQ(engine.activeSceneName(), "Game");
  EXPECT_EQ(loaded, (std::vector<int>{0, 1}));
  std::vector<std::string> roots;
  for (SceneObject* r : engine.roots()) roots.push_back(r->name());
  // The survivor stays ahead of the root that the new scene adds.
  EXPECT_EQ(roots, (std::vector<std::string>{"keeper", "level"}));
}

TEST(Scenes, AnUnregisteredSceneIsReportedAndNothingIsDestroyed) {
  LogCapture log;
  Engine engine(FixedDelta());
  Ref<SceneObject> o(engine.CreateObject("o"));
  engine.LoadScene(7);
  EXPECT_TRUE(o);
  // No scene was loaded before, so the index is still -1 and the failed request must not change
  // it.
  EXPECT_EQ(engine.activeSceneIndex(), -1);
  EXPECT_NE(log.Find({"7", "not registered"}, LogType::Error), nullptr);
}

TEST(Scenes, AnOnDestroyThatTakesAnotherDoomedRootWithItDoesNotBreakTheLoad) {
  Engine engine(FixedDelta());
  struct Owner : Component {
    SceneObject* other = nullptr;
    // The load dooms both roots, and destroying a takes b away in the middle of that pass. The
    // load therefore cannot rely on roots it has gathered still being alive when it reaches them.
    void OnDestroy() override { SceneObject::DestroyImmediate(other); }
  };
  engine.RegisterScene(0, "empty", [](Engine&) {});
  SceneObject* a = engine.CreateObject("a");
  SceneObject* b = engine.CreateObject("b");
  a->AddComponent<Owner>()->other = b;
  engine.LoadScene(0);
  // The empty scene adds no roots, so anything left here would be a doomed root that was skipped.
  EXPECT_TRUE(engine.roots().empty());
}

TEST(Templates, ResourcesBuildSubtreesThatWakeWholeAndCanBeCopied) {
  Trace trace;
  Engine engine(FixedDelta());
  const Template& crate = Resources::Register("TestCrate", [&](SceneObject& root) {
    root.AddComponent<Counting>(trace, "crate");
    SceneObject* lid = SceneObject::Create("Lid", &root);
    lid->AddComponent<Tracer>(trace, "lid");
    lid->transform().localPosition = {0, 1, 0};
  });
  ASSERT_EQ(Resources::Load("TestCrate"), &crate);
  EXPECT_EQ(Resources::Load("NoSuchTemplate"), nullptr);

  SceneObject* parent = engine.CreateObject("shelf");
  SceneObject* first = crate.Instantiate(parent);
  EXPECT_EQ(trace, (Trace{"crate.Awake", "crate.sees 2", "crate.OnEnable", "lid.Awake", "lid.OnEnable"}));
  EXPECT_EQ(first->name(), "TestCrate");
  EXPECT_EQ(first->parent(), parent);
  ASSERT_NE(first->sourceTemplate(), nullptr);
  // Compared by value, as the object may hold a handle of its own and not the registered address.
  EXPECT_TRUE(*first->sourceTemplate() == crate);

  // Moves the live lid away from the builder's (0, 1, 0), so that the copy's position tells a
  // rebuild from a clone.
  first->FindChild("Lid")->transform().localPosition = {5, 5, 5};
  trace.clear();
  // No parent is passed, so the copy becomes a root although first sits under the shelf.
  SceneObject* copy = engine.Instantiate(*first);
  EXPECT_EQ(trace, (Trace{"crate.Awake", "crate.sees 2", "crate.OnEnable", "lid.Awake", "lid.OnEnable"}));
  EXPECT_EQ(copy->parent(), nullptr);
  ASSERT_NE(copy->sourceTemplate(), nullptr);
  EXPECT_TRUE(*copy->sourceTemplate() == crate);
  ASSERT_NE(copy->FindChild("Lid"), nullptr);
  EXPECT_EQ(copy->FindChild("Lid")->transform().localPosition, glm::vec3(0, 1, 0)) << "built again, not cloned";
  EXPECT_NE(copy->FindChild("Lid"), first->FindChild("Lid"));

  // Registering again keeps the address objects remember.
  const Template& again = Resources::Register("TestCrate", [](SceneObject& root) { SceneObject::Create("Plank", &root); });
  // first came from the old builder, yet its next copy has a Plank: a copy runs the builder
  // registered at the time of copying.
  EXPECT_EQ(&again, &crate);
  EXPECT_NE(engine.Instantiate(*first)->FindChild("Plank"), nullptr);

  // After unregistering, objects built from it can still be copied.
  Resources::Unregister("TestCrate");
  EXPECT_EQ(Resources::Load("TestCrate"), nullptr);
  EXPECT_NE(engine.Instantiate(*first)->FindChild("Plank"), nullptr);

  EXPECT_THROW(engine.Instantiate(*parent), std::logic_error) << "an object not built from a template";
}

struct Marker : Tracer {
  using Tracer::Tracer;
  // Three values tell the sources apart: 1 is the default, 5 is set by the builder and 9 is a
  // later edit of the live object. A copy must read 5.
  int size = 1;
  SceneObject* self = nullptr;  ///< a reference inside the part: must point into each copy
};

TEST(Templates, APartOfATemplateBuiltObjectCopiesItselfAloneAndATemplateOutlivesItsHandle) {
  Trace trace;
  Engine engine(FixedDelta());
  SceneObject* canvas = engine.CreateObject("canvas");
  SceneObject* view = nullptr;
  {
    // A local template: the objects it built keep it alive after it goes out of scope.
    const Template touches("Touches", [&](SceneObject& root) {
      root.AddComponent<Tracer>(trace, "touches");
      SceneObject* holder = SceneObject::Create("Holder", &root);
      SceneObject* marker = SceneObject::Create("Marker", holder);
      auto* m = marker->AddComponent<Marker>(trace, "marker");
      m->size = 5;
      m->self = marker;
      SceneObject::Create("Dot", marker)->AddComponent<Tracer>(trace, "dot");
      // This template is a temporary that ends with the statement, so the objects it built must
      // keep it alive for the later copy of nested.
      Template("Nested", [&](SceneObject& n) { n.AddComponent<Tracer>(trace, "nested"); }).Instantiate(&root);
    });
    view = touches.Instantiate(canvas);
  }
  SceneObject* marker = view->FindChild("Holder")->FindChild("Marker");
  ASSERT_NE(marker, nullptr);
  ASSERT_NE(marker->templatePart(), nullptr);
  // Child indices from the template's root downwards: Holder is child 0 of the root, and Marker is
  // child 0 of Holder.
  EXPECT_EQ(marker->templatePart()->path, (std::vector<size_t>{0, 0}));
  EXPECT_EQ(marker->sourceTemplate(), nullptr) << "a part, not a template's root";
  marker->GetComponent<Marker>()->size = 9;

  trace.clear();
  // Counted before the copy, because leftovers of a rebuilt tree would show up as extra roots.
  const size_t roots = engine.roots().size();
  SceneObject* copy = engine.Instantiate(*marker, view);
  EXPECT_EQ(trace, (Trace{"marker.Awake", "marker.OnEnable", "dot.Awake", "dot.OnEnable"}))
      << "only the part wakes; the rest of the template's tree was never awake";
  EXPECT_EQ(engine.roots().size(), roots) << "nothing of the rebuild is left over";
  EXPECT_EQ(copy->parent(), view);
  EXPECT_EQ(copy->name(), "Marker");
  ASSERT_NE(copy->FindChild("Dot"), nullptr);
  auto* m = copy->GetComponent<Marker>();
  EXPECT_EQ(m->size, 5) << "built again, not cloned";
  // The builder stored a pointer to the object it had just made, so this holds only if the copy is
  // that very object.
  EXPECT_EQ(m->self, copy);

  // The copy copies again, and so does a nested template's root through its own template.
  SceneObject* again = engine.Instantiate(*copy, canvas);
  EXPECT_EQ(again->parent(), canvas);
  EXPECT_NE(again->FindChild("Dot"), nullptr);
  SceneObject* nested = view->FindChild("Nested");
  ASSERT_NE(nested, nullptr);
  trace.clear();
  engine.Instantiate(*nested);
  // Only nested wakes, so the copy ran the inner builder and not the one of touches.
  EXPECT_EQ(trace, (Trace{"nested.Awake", "nested.OnEnable"}));
  EXPECT_EQ(engine.Instantiate(*view)->FindChild("Holder")->FindChild("Marker")->GetComponent<Marker>()->size, 5);
}

}  // namespace
