/*
 * Tests how ControllerList orders controllers and how a game root runs them: update intervals,
 * stepping, pausing, autosaves, loading, the safety net, resets and lookups. The ordering tests
 * work on a bare list. The others use the fixture's engine and set the static TestRoot::declare
 * before MakeRoot, because the root takes its controllers from it when made and again on
 * ResetWorld. Small controllers count and record the calls they get, and the tests compare those
 * records with worked-out values.
 */
#include <gmock/gmock.h>

#include "CorvaneTools/ECSGame/ECSUtils.h"
#include "CorvaneTools/ECSGame/Save/Serialization.h"
#include "RootFixture.h"

namespace testing_root {
namespace {

using ::testing::ElementsAre;

/// Records the root loop (root time with dt = 1) of each of its updates.
struct Counter : Controller {
  std::vector<int> loops;
  std::vector<float> deltas;
  std::vector<float> loopDeltas;  // the root's delta of each loop that updated this controller
  int fixedSteps = 0;
  // Returned by updateEvery: 1 means an update in each loop, N one in every Nth.
  int every = 1;
  // Calls of InitDefault and OnInited, which show whether the world started fresh and how often it
  // was initialised.
  int defaults = 0, inited = 0;
  [[nodiscard]] int updateEvery() const override { return every; }
  void OnUpdate() override {
    // Adding a half before the cut rounds to the nearest loop number, so a small float error in
    // the time does not shift it.
    loops.push_back(static_cast<int>(root()->time() + 0.5f));
    // This controller's own delta, which spans the loops it skipped, unlike the root's delta
    // recorded next to it.
    deltas.push_back(deltaTime());
    loopDeltas.push_back(root()->deltaTime());
  }
  void OnFixedUpdate(float) override { ++fixedSteps; }
  void InitDefault() override { ++defaults; }
  void OnInited() override { ++inited; }
};
// Makes a separate type for each interval, so that one list can hold several counters and Get can
// tell them apart.
template <int N>
struct CounterN : Counter {
  CounterN() { every = N; }
};

// Made-up hierarchy for the ordering rules.
struct A : Controller {};
struct B : Controller {};
struct CBase : Controller {};
struct C : CBase {};
struct D : Controller {};
// The pure virtual function means no instance can be made, so the list has to leave this type out.
struct Abstract : Controller {
  virtual void Hook() = 0;
};

// Gives the sorted candidates by type name, so that failures print a readable order.
std::vector<std::string> Order(const ControllerList& list) {
  std::vector<std::string> names;
  for (auto* t : list.SortedCandidates()) names.push_back(t->name);
  return names;
}

TEST(ControllerOrder, UnrelatedTypesKeepDeclarationOrderAndAbstractOnesAreSkipped) {
  ControllerList list;
  list.Add<D>();
  list.Add<Abstract>();
  list.Add<A>();
  list.Add<B>();
  // D comes first because it was declared first; the order is not alphabetical.
  EXPECT_THAT(Order(list), ElementsAre("D", "A", "B"));
}

// Each case declares types with UpdateAfter or UpdateBefore and gives the full expected order, so
// types without a rule are checked for their place as well.
TEST(ControllerOrder, DeclarationsTable) {
  struct Case {
    const char* what;
    std::function<void(ControllerList&)> declare;
    std::vector<std::string> expected;
  };
  const std::vector<Case> cases = {
      {"after a later type", [](ControllerList& l) { l.Add<A>().UpdateAfter<B>(); l.Add<B>(); l.Add<D>(); },
       {"B", "A", "D"}},
      // The earlier item moves behind the later one; D, unrelated, is left in front.
      {"before an earlier type", [](ControllerList& l) { l.Add<A>(); l.Add<D>(); l.Add<B>().UpdateBefore<A>(); },
       {"D", "B", "A"}},
      {"after a base type reaches the derived one",
       [](ControllerList& l) { l.Add<A>().UpdateAfter<CBase>(); l.Add<B>(); l.Add<C, CBase>(); },
       {"B", "C", "A"}},
      {"a declaration on a base holds for the derived type",
       [](ControllerList& l) {
         // Naming CBase as the base links C to it, so the rule declared on CBase below moves C
         // behind A.
         l.Add<C, CBase>();
         l.Add<A>();
         // This entry brings only its rule: CBase itself does not appear in the expected order.
         l.AddNotInstantiable<CBase>().UpdateAfter<A>();
       },
       {"A", "C"}},
      {"chain", [](ControllerList& l) { l.Add<A>().UpdateAfter<B>(); l.Add<B>().UpdateAfter<D>(); l.Add<D>(); },
       {"D", "B", "A"}},
  };
  for (const auto& c : cases) {
    ControllerList list;
    c.declare(list);
    // The case's description is printed on failure, since all cases share this line.
    EXPECT_EQ(Order(list), c.expected) << c.what;
  }
}

TEST(ControllerOrder, CycleEndsWithoutHanging) {
  ControllerList list;
  list.Add<A>().UpdateAfter<B>();
  list.Add<B>().UpdateAfter<A>();
  // Two rules that contradict each other have no right order, so only the number of entries is
  // checked: neither may be lost or doubled.
  EXPECT_EQ(Order(list).size(), 2u);
}

class GameRootTest : public RootFixture {};

TEST_F(GameRootTest, UpdateEveryRunsFirstLoopThenEveryNth) {
  TestRoot::declare = [](ControllerList& l) {
    l.Add<CounterN<30>>();
    l.Add<CounterN<2>>();
  };
  TestRoot* root = MakeRoot();
  // 65 loops of one second each: an interval of 30 falls on loops 1, 31 and 61, and the next would
  // be 91.
  root->RunGame(65, 1);
  auto* every30 = root->Get<CounterN<30>>();
  auto* every2 = root->Get<CounterN<2>>();
  EXPECT_THAT(every30->loops, ElementsAre(1, 31, 61));
  // Stops the test before the iterator arithmetic below could run past the end.
  ASSERT_GE(every2->loops.size(), 3u);
  EXPECT_THAT(std::vector<int>(every2->loops.begin(), every2->loops.begin() + 3), ElementsAre(1, 3, 5));
  // A controller's delta is the game time since its own previous update.
  EXPECT_THAT(every30->deltas, ElementsAre(0.0f, 30.0f, 30.0f));
}

TEST_F(GameRootTest, RunGameStepsAndRestoresRunningType) {
  TestRoot::declare = [](ControllerList& l) { l.Add<Counter>(); };
  TestRoot* root = MakeRoot();
  auto* c = root->Get<Counter>();
  // One second in steps of 0.3 takes three full steps, 0.9 in all, and a last one cut to the
  // remaining 0.1.
  root->RunGame(1.0f, 0.3f);
  ASSERT_EQ(c->loopDeltas.size(), 4u);
  EXPECT_FLOAT_EQ(c->loopDeltas[0], 0.3f);
  EXPECT_FLOAT_EQ(c->loopDeltas[1], 0.3f);
  EXPECT_FLOAT_EQ(c->loopDeltas[2], 0.3f);
  // The remainder carries the rounding of the earlier steps, so a tolerance is used.
  EXPECT_NEAR(c->loopDeltas[3], 0.1f, 1e-6f);
  EXPECT_FLOAT_EQ(root->time(), 1.0f);
  EXPECT_EQ(root->runningType, GameRunningType::Auto);
  // Steps of zero would never reach the end, so RunGame must refuse them.
  EXPECT_THROW(root->RunGame(1.0f, 0.0f), std::invalid_argument);
}

TEST_F(GameRootTest, PausedLoopChangesNothingButPhysicsAndAutosaveGoOn) {
  TestRoot::declare = [](ControllerList& l) { l.Add<Counter>(); };
  TestRoot* root = MakeRoot();
  engine->Frame();  // first frame: one loop and the first autosave
  auto* c = root->Get<Counter>();
  // Taken after the first frame and before the pause, as the values that must stand still.
  const size_t updates = c->loops.size();
  const float t = root->time();
  EXPECT_EQ(root->saves, 1);
  root->paused = true;
  for (int i = 0; i < 3100; ++i) engine->Frame();  // 62 s of frames
  EXPECT_EQ(c->loops.size(), updates);
  EXPECT_EQ(root->time(), t);
  // 62 s at 0.02 s a step is about 3100 fixed steps; the looser bound leaves room for a few at the
  // edges.
  EXPECT_GT(c->fixedSteps, 3000);
  // The countdown subtracts the last loop's delta (0.02) every frame: 3000 frames reach 60 s.
  EXPECT_EQ(root->saves, 2);
}

TEST_F(GameRootTest, AutosaveFirstFrameThenEverySixtySecondsOfGameTime) {
  TestRoot::declare = [](ControllerList& l) { l.Add<Counter>(); };
  TestRoot* root = MakeRoot();
  engine->Frame();
  EXPECT_EQ(root->saves, 1);
  // With 0.02 s a frame this stops just short of the minute, and the 20 frames after it bring the
  // total to 60.2 s.
  for (int i = 0; i < 2990; ++i) engine->Frame();  // 59.8 s
  EXPECT_EQ(root->saves, 1);
  for (int i = 0; i < 20; ++i) engine->Frame();
  EXPECT_EQ(root->saves, 2);
  // Pausing the application saves at once, without waiting for the countdown; resuming must not
  // save again.
  engine->SetApplicationPaused(true);
  EXPECT_EQ(root->saves, 3);
  engine->SetApplicationPaused(false);
  EXPECT_EQ(root->saves, 3);
  engine->Quit();  // destroys the root
  // The root is gone by now, so the static total is read: the three saves above and one on
  // quitting.
  EXPECT_EQ(TestRoot::allSaves, 4);
}

// In Develop each switch decides its own half; in Test and Release both are off and yet loading
// and saving must happen.
TEST_F(GameRootTest, DevelopSwitchesOffLoadAndSaveOnlyInDevelop) {
  using CorvaneTools::services::BuildModeSettings;
  using CorvaneTools::services::BuildModeType;
  struct Case {
    BuildModeType mode;
    bool loadInDebug, saveInDebug;
    bool loads, saves;
  };
  // The two switches differ in some cases, so that each one is seen on its own.
  for (Case c : {Case{BuildModeType::Develop, false, false, false, false},
                 Case{BuildModeType::Develop, false, true, false, true},
                 Case{BuildModeType::Develop, true, false, true, false},
                 Case{BuildModeType::Develop, true, true, true, true},
                 Case{BuildModeType::Test, false, false, true, true},
                 Case{BuildModeType::Release, false, false, true, true}}) {
    SCOPED_TRACE(::testing::Message() << static_cast<int>(c.mode) << " load " << c.loadInDebug << " save "
                                      << c.saveInDebug);
    BuildModeSettings::instance()._mode = c.mode;
    // A save that a start which loads must take, and one that does not must ignore.
    ECSUtils::DestroyAllEntities();
    // Writes a save of an empty world, so that the result depends on the mode and switches and not
    // on whether a save exists.
    ASSERT_TRUE(Serialization::SaveWorld());
    TestRoot::declare = [](ControllerList& l) { l.Add<Counter>(); };
    // The switches are set in the callback because the root has already loaded or skipped the save
    // by the time MakeRoot returns.
    TestRoot* root = MakeRoot<TestRoot>([&](TestRoot& r) {
      r.saveOnPauseOrExitInDebug = c.saveInDebug;
      r.loadOnAwakeInDebug = c.loadInDebug;
    });
    // A root that loaded a save is not on its first launch and gives its controllers no defaults,
    // so both checks are the opposite of loads.
    EXPECT_EQ(root->firstLaunch(), !c.loads);
    EXPECT_EQ(root->Get<Counter>()->defaults > 0, !c.loads);
    engine->Frame();
    engine->SetApplicationPaused(true);
    EXPECT_EQ(root->saves > 0, c.saves);
    // Removes this case's root before the next one is made; its save count has been read by then.
    platform::SceneObject::DestroyImmediate(&root->sceneObject());
  }
}

TEST_F(GameRootTest, SafetyNetMakesARootOnlyWhenTheStartedGameHasNone) {
  // A start-up scene whose loader asks for the game scene, as the game starts.
  const auto registerScenes = [this](bool gameHasRoot) {
    engine->RegisterScene(0, "Startup", [](platform::Engine& e) {
      struct Loader : platform::Component {
        // Asking for the next scene from Awake imitates a start-up scene that only hands over to
        // the game.
        void Awake() override { sceneObject().engine().LoadScene(1); }
      };
      e.CreateObject("Loader")->AddComponent<Loader>();
    });
    engine->RegisterScene(1, "Game", [gameHasRoot](platform::Engine& e) {
      if (gameHasRoot) e.CreateObject("Root")->AddComponent<TestRoot>();
    });
  };
  TestRoot::declare = [](ControllerList& l) { l.Add<Counter>(); };
  // The order matters: the pass without a root comes last and leaves the net's root in the engine
  // for the check after the loop.
  for (bool gameHasRoot : {true, false}) {
    SCOPED_TRACE(gameHasRoot ? "the game brings its root" : "no root anywhere");
    // A new engine for each pass, so that scenes and roots of the previous one do not carry over.
    engine = std::make_unique<platform::Engine>(platform::EngineDef{0.02, nullptr, &utc});
    registerScenes(gameHasRoot);
    CorvaneTools::CVTGameRoot::InstallSafetyNet(*engine);
    // When the start-up scene has loaded, the game's scene is still to come: no root yet.
    bool rootAtStartup = true;
    engine->sceneLoaded().Subscribe([&](int index) {
      // The flag starts as true, so the check below also fails if this subscriber is never called
      // for scene 0.
      if (index == 0) rootAtStartup = CorvaneTools::CVTGameRoot::instance != nullptr;
    });
    engine->LoadScene(0);
    EXPECT_FALSE(rootAtStartup);
    // After this frame the game scene has been loaded and the net has had its chance to act.
    engine->Frame();
    const std::vector<CorvaneTools::CVTGameRoot*> roots = engine->FindObjectsOfType<CorvaneTools::CVTGameRoot>(true);
    ASSERT_EQ(roots.size(), 1u);
    EXPECT_EQ(CorvaneTools::CVTGameRoot::instance, roots[0]);
    EXPECT_EQ(roots[0]->madeBySafetyNet(), !gameHasRoot);
    // The net puts its root on an object of this name, while the game's own root sits on "Root".
    EXPECT_EQ(engine->FindRoot("CVTGameRoot") != nullptr, !gameHasRoot);
    if (gameHasRoot) {
      EXPECT_EQ(GameRoot::instance, roots[0]);
    }
  }

  // A root made after the net's bare one takes its place.
  MakeRoot();
  const std::vector<CorvaneTools::CVTGameRoot*> roots = engine->FindObjectsOfType<CorvaneTools::CVTGameRoot>(true);
  ASSERT_EQ(roots.size(), 1u);
  EXPECT_FALSE(roots[0]->madeBySafetyNet());
  EXPECT_EQ(CorvaneTools::CVTGameRoot::instance, roots[0]);
}

TEST_F(GameRootTest, WorldInitialisationHooksAndReset) {
  TestRoot::declare = [](ControllerList& l) { l.Add<Counter>(); };
  int worldInited = 0;
  // Subscribed in the callback, since the first initialisation happens inside MakeRoot and would
  // otherwise be missed.
  TestRoot* root = MakeRoot<TestRoot>([&](TestRoot& r) { r.onWorldInited.Subscribe([&] { ++worldInited; }); });
  auto* c = root->Get<Counter>();
  EXPECT_EQ(c->defaults, 1);
  EXPECT_EQ(c->inited, 1);
  EXPECT_EQ(worldInited, 1);
  // An entity and five seconds of game time give the reset something to clear.
  CorvaneTools::ECSGame::ECSUtils::CreateEntity();
  root->RunGame(5, 1);
  root->ResetWorld();
  // Same instance, defaults again, entities cleared, root time back to 0, counters reset to 1.
  EXPECT_EQ(root->Get<Counter>(), c);
  EXPECT_EQ(c->defaults, 2);
  EXPECT_EQ(c->inited, 2);
  EXPECT_EQ(worldInited, 2);
  EXPECT_EQ(root->time(), 0.0f);
  EXPECT_TRUE(root->manager().GetAllEntities().empty());
  // There is one entry for the one controller; 1 makes it due in the next loop.
  EXPECT_THAT(root->framesToUpdate(), ElementsAre(1));
}

TEST_F(GameRootTest, BaseTypeLookupLaterControllerWins) {
  TestRoot::declare = [](ControllerList& l) {
    // Registers C under its base too, which lets Get find it by CBase.
    l.Add<C, CBase>();
    l.Add<A>();
  };
  TestRoot* root = MakeRoot();
  EXPECT_EQ(root->Get<CBase>(), root->Get<C>());
  EXPECT_EQ(root->Get<B>(), nullptr);
  // GetExact looks for the concrete type alone, and no plain CBase was made.
  EXPECT_EQ(root->GetExact<CBase>(), nullptr);
  // Asking for the base of all view controllers names no particular view, so it must throw instead
  // of returning null.
  EXPECT_THROW((void)root->GetViewController<ViewControllerBase>(), std::logic_error);
}

// Get keeps each type's answer: it must follow the root asked and a new set of controllers.
TEST_F(GameRootTest, LookupFollowsTheRootAndItsControllersBeingMadeAgain) {
  TestRoot::declare = [](ControllerList& l) { l.Add<A>(); };
  TestRoot* first = MakeRoot();
  ASSERT_NE(first->Get<A>(), nullptr);
  // Asks for a missing type on purpose: a remembered null must not outlive the reset below.
  EXPECT_EQ(first->Get<Counter>(), nullptr);
  TestRoot::declare = [](ControllerList& l) { l.Add<Counter>(); };
  TestRoot* second = MakeRoot();
  EXPECT_EQ(second->Get<A>(), nullptr);
  ASSERT_NE(second->Get<Counter>(), nullptr);
  // The second root has been asked about the same types in between, and the first must still give
  // its own answers.
  EXPECT_NE(first->Get<A>(), nullptr);
  EXPECT_EQ(first->Get<Counter>(), nullptr);
  // The same root with another list after a reset.
  first->ResetWorld();
  EXPECT_EQ(first->Get<A>(), nullptr);
  EXPECT_NE(first->Get<Counter>(), nullptr);
  // Both roots now list the same type, so only the instances show that the answers are kept apart.
  EXPECT_NE(first->Get<Counter>(), second->Get<Counter>());
  // A root made where a destroyed one was answers for itself.
  platform::SceneObject::DestroyImmediate(&first->sceneObject());
  TestRoot::declare = [](ControllerList& l) { l.Add<A>(); };
  TestRoot* third = MakeRoot();
  EXPECT_NE(third->Get<A>(), nullptr);
  EXPECT_EQ(third->Get<Counter>(), nullptr);
}

// Counts its calls as Counter does, but as a view controller, which lives on a scene object of its
// own.
struct SomeView : ViewController<SomeView> {
  int updates = 0, inits = 0;
  void OnUpdate() override { ++updates; }
  void OnInited() override { ++inits; }
};

TEST_F(GameRootTest, ViewControllersCreatedUnderRootAndSkippedInManual) {
  TestRoot::declare = [](ControllerList& l) { l.Add<Counter>(); };
  TestRoot::declareViews = [](ViewControllerList& l) { l.Add<SomeView>(); };
  TestRoot* root = MakeRoot();
  ASSERT_EQ(root->views().size(), 1u);
  auto* view = root->GetViewController<SomeView>();
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->sceneObject().name(), "SomeView");
  // The view's object is named after its type and grouped under a common parent.
  EXPECT_EQ(view->sceneObject().parent()->name(), "ViewControllers");
  EXPECT_EQ(view->inits, 1);
  root->UpdateManual(0.1f);
  EXPECT_EQ(view->updates, 1);
  // Switching to Manual stops view updates; a world made in Manual has no views.
  root->runningType = GameRunningType::Manual;
  // The same call as before the switch, so the unchanged count can only come from the running
  // type.
  root->UpdateManual(0.1f);
  EXPECT_EQ(view->updates, 1);
  // The world is built again while still in Manual, so no views are made; the old view pointer is
  // not used after this.
  root->ResetWorld();
  EXPECT_TRUE(root->views().empty());
}

}  // namespace
}  // namespace testing_root
