#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/Engine.h"
#include "tests/platform/core/CoreTestSupport.h"

using namespace platform;
using namespace core_test;

namespace {

enum class Hook { Awake, OnEnable, OnDisable };

/// Counts its hooks and passes each to a test-supplied action.
class Probe : public Component {
 public:
  using Action = std::function<void(Hook)>;
  explicit Probe(Action act = {}) : act(std::move(act)) {}
  Action act;
  int awakes = 0, enables = 0, disables = 0;

  void Awake() override {
    ++awakes;
    Act(Hook::Awake);
  }
  void OnEnable() override {
    ++enables;
    Act(Hook::OnEnable);
  }
  void OnDisable() override {
    ++disables;
    Act(Hook::OnDisable);
  }

 private:
  void Act(Hook h) {
    if (act) act(h);
  }
};

/// An action that runs `f` the first time hook `when` runs.
Probe::Action Once(Hook when, std::function<void()> f) {
  return [when, f = std::move(f), fired = std::make_shared<bool>(false)](Hook h) {
    if (h == when && !std::exchange(*fired, true)) f();
  };
}

/// root (r1, r2) > child (c1, c2) > grandchild (g1), built inactive.
struct Scene {
  Engine engine{FixedDelta()};
  SceneObject* root = nullptr;
  SceneObject* child = nullptr;
  SceneObject* grandchild = nullptr;
  std::map<std::string, Probe*> probes;

  Scene() {
    root = engine.CreateObject("root");
    root->SetActive(false);
    child = engine.CreateObject("child", root);
    grandchild = engine.CreateObject("grandchild", child);
    for (auto [name, o] : {std::pair{"r1", root}, {"r2", root}, {"c1", child}, {"c2", child}, {"g1", grandchild}})
      probes[name] = o->AddComponent<Probe>();
  }
  /// Every OnEnable has at most one open OnDisable, and it is open exactly while the component runs.
  void ExpectSound(const std::string& when) const {
    for (auto& [name, p] : probes) {
      SCOPED_TRACE(name + " " + when);
      EXPECT_LE(p->awakes, 1);
      const int open = p->enables - p->disables;
      EXPECT_TRUE(open == 0 || open == 1) << "enables " << p->enables << ", disables " << p->disables;
      EXPECT_EQ(open == 1, p->isActiveAndEnabled());
      if (p->enables > 0) {
        EXPECT_EQ(p->awakes, 1);
      }
    }
  }
};

struct ReentryCase {
  const char* name;
  const char* actor;  // the probe whose hook acts
  Hook hook;
  std::function<void(Scene&)> action;
  // root's own active flag after each of the steps show, hide, show; the child's at the end.
  std::vector<bool> rootAfterSteps;
  bool childAtEnd = true;
};

TEST(Activation, AHookThatChangesActivityDuringActivationLeavesASoundState) {
  const std::vector<ReentryCase> cases = {
      {"Awake hides its own object", "r1", Hook::Awake, [](Scene& s) { s.root->SetActive(false); }, {false, false, true}},
      {"OnEnable hides its own object", "r1", Hook::OnEnable, [](Scene& s) { s.root->SetActive(false); },
       {false, false, true}},
      {"a child's OnEnable hides an ancestor", "c1", Hook::OnEnable, [](Scene& s) { s.root->SetActive(false); },
       {false, false, true}},
      {"a grandchild's Awake hides the root", "g1", Hook::Awake, [](Scene& s) { s.root->SetActive(false); },
       {false, false, true}},
      {"a child's OnEnable hides the child", "c1", Hook::OnEnable, [](Scene& s) { s.child->SetActive(false); },
       {true, false, true}, false},
      {"OnEnable hides and shows again: the show wins", "r2", Hook::OnEnable,
       [](Scene& s) {
         s.root->SetActive(false);
         s.root->SetActive(true);
       },
       {true, false, true}},
      {"OnDisable shows again while hiding: the show wins", "c1", Hook::OnDisable,
       [](Scene& s) { s.root->SetActive(true); }, {true, true, true}},
  };
  for (const ReentryCase& tc : cases) {
    SCOPED_TRACE(tc.name);
    Scene s;
    s.probes[tc.actor]->act = Once(tc.hook, [&s, &tc] { tc.action(s); });
    const bool steps[] = {true, false, true};
    for (int i = 0; i < 3; ++i) {
      s.root->SetActive(steps[i]);
      EXPECT_EQ(s.root->activeSelf(), tc.rootAfterSteps[i]) << "after step " << i;
      s.ExpectSound("after step " + std::to_string(i));
    }
    EXPECT_EQ(s.child->activeSelf(), tc.childAtEnd);
    // Back to all on: every component runs, with exactly one open OnEnable.
    s.child->SetActive(true);
    s.root->SetActive(true);
    for (auto& [name, p] : s.probes) {
      SCOPED_TRACE(name);
      EXPECT_TRUE(p->isActiveAndEnabled());
      EXPECT_EQ(p->enables - p->disables, 1);
    }
    s.engine.Frame();
  }
}

TEST(Activation, AComponentAddedToAnActiveObjectWhoseAwakeHidesItIsNotEnabled) {
  Engine engine(FixedDelta());
  SceneObject* o = engine.CreateObject("o");
  // Its Awake runs at once; the hide it asks for wins over the enable that would follow.
  auto* hider = o->AddComponent<Probe>(Once(Hook::Awake, [o] { o->SetActive(false); }));
  auto* late = o->AddComponent<Probe>();
  EXPECT_EQ(hider->enables, 0);
  EXPECT_EQ(late->awakes, 0);
  o->SetActive(true);
  EXPECT_EQ(hider->enables, 1);
  EXPECT_EQ(late->enables, 1);
}

TEST(Activation, AnEndlessShowHideLoopIsCutOffWithAnErrorAndStaysSound) {
  Engine engine(FixedDelta());
  SceneObject* o = engine.CreateObject("o");
  o->SetActive(false);
  // Hides its object whenever it is enabled and shows it whenever it is disabled.
  auto* p = o->AddComponent<Probe>([o](Hook h) {
    if (h != Hook::Awake) o->SetActive(h == Hook::OnDisable);
  });
  LogCapture log;
  o->SetActive(true);
  EXPECT_TRUE(log.Has("'o'"));
  const int open = p->enables - p->disables;
  EXPECT_TRUE(open == 0 || open == 1);
  EXPECT_EQ(open == 1, p->isActiveAndEnabled());
  p->act = nullptr;
  o->SetActive(false);
  o->SetActive(true);
  EXPECT_TRUE(p->isActiveAndEnabled());
  EXPECT_EQ(p->enables - p->disables, 1);
}

TEST(Activation, AComponentOnItsWayOutIsNotEnabledAgainByItsOwnOnDisable) {
  Engine engine(FixedDelta());
  SceneObject* o = engine.CreateObject("o");
  Probe* p = nullptr;
  int enables = 0, disables = 0;
  p = o->AddComponent<Probe>([&](Hook h) {
    if (h == Hook::OnEnable) ++enables;
    if (h != Hook::OnDisable) return;
    if (++disables == 1) {
      p->SetEnabled(false);
      p->SetEnabled(true);
    }
  });
  engine.Destroy(p);
  EXPECT_EQ(o->GetComponent<Probe>(), nullptr);
  EXPECT_EQ(enables, 1);
  EXPECT_EQ(disables, 1);
}

TEST(Activation, AHookThatDestroysItsObjectAtOnceEndsThatObjectsActivation) {
  for (const char* victim : {"root", "child"}) {
    SCOPED_TRACE(victim);
    Scene s;
    SceneObject* target = std::string(victim) == "root" ? s.root : s.child;
    s.probes["c1"]->act = Once(Hook::OnEnable, [&s, target] { s.engine.DestroyImmediate(target); });
    s.root->SetActive(true);
    EXPECT_EQ(s.engine.FindRoot("root") != nullptr, target != s.root);
    if (target != s.root) {
      // The root lives on; its own components ran and stay enabled.
      EXPECT_TRUE(s.probes["r1"]->isActiveAndEnabled());
      EXPECT_TRUE(s.root->children().empty());
    }
  }
}

}  // namespace
