/*
 * Checks held look-ups, which keep the answer of a scene scan, against scans made on the spot. One
 * test changes a small scene step by step and compares both answers after each change; the other
 * counts how often the scan function really runs. Together they show that an answer is renewed
 * when the scene or the key changes and kept otherwise.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "game/autoplay/AutoplayLookups.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "tests/platform/core/CoreTestSupport.h"

namespace Keelhart {
namespace {

// A Tug is also a Boat, so a look-up for Boat has to consider both types. Buoy is unrelated:
// adding one changes the scene without adding a Boat.
struct Boat : platform::Component {};
struct Tug : Boat {};
struct Buoy : platform::Component {};

// A held look-up must give what a fresh scan gives after every kind of change to the scene, while
// the scene stays as it was between the changes (which is what makes holding it pay).
TEST(AutoplayLookupsTest, AHeldLookupAnswersAsAFreshScanAfterEveryChangeToTheScene) {
  platform::Engine engine(core_test::FixedDelta());
  platform::SceneObject* dock = engine.CreateObject("dock");
  platform::SceneObject* a = engine.CreateObject("a", dock);
  platform::SceneObject* b = engine.CreateObject("b");
  Boat* first = a->AddComponent<Boat>();
  Tug* second = b->AddComponent<Tug>();
  struct Step {
    std::string what;
    std::function<void()> change;
  };
  // The steps build on each other and their order matters: `first` and `a` must not be used after
  // the step that destroys `a`, nor `b` after the last one.
  const std::vector<Step> steps = {
      {"nothing", [] {}},
      {"the found one disabled", [&] { first->SetEnabled(false); }},
      {"enabled again", [&] { first->SetEnabled(true); }},
      {"its parent deactivated", [&] { dock->SetActive(false); }},
      {"moved out from under it", [&] { a->SetParent(nullptr); }},
      {"a buoy added", [&] { a->AddComponent<Buoy>(); }},
      {"the found one destroyed", [&] { engine.DestroyImmediate(a); }},
      {"a newer one made", [&] { engine.CreateObject("later")->AddComponent<Boat>(); }},
      {"the only one left deactivated", [&] { b->SetActive(false); }},
      {"that destroyed too", [&] { engine.DestroyImmediate(b); }},
  };
  // These live through all the steps, so an answer left over from an earlier step would show up as
  // a difference.
  HeldLookup<Boat> boat;
  HeldLookup<Tug> tug;
  HeldListLookup<Boat> boats;
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    step.change();
    // The first round asks right after a change, the second with the scene untouched, when the
    // held answer can be used again.
    for (int asked = 0; asked < 2; ++asked) {
      EXPECT_EQ(boat.Find(engine), engine.FindObjectOfType<Boat>());
      EXPECT_EQ(tug.Find(engine), engine.FindObjectOfType<Tug>());
      EXPECT_EQ(boats.Find(engine), engine.FindObjectsOfType<Boat>());
    }
  }
  (void)second;
}

TEST(AutoplayLookupsTest, AHeldLookupAsksAgainWhenItsKeyChanges) {
  platform::Engine engine(core_test::FixedDelta());
  engine.CreateObject("a")->AddComponent<Boat>();
  HeldLookup<Boat> held;
  int asked = 0;
  auto find = [&] {
    ++asked;
    return engine.FindObjectOfType<Boat>();
  };
  (void)held.Get(engine, find, 1);
  (void)held.Get(engine, find, 1);
  EXPECT_EQ(asked, 1) << "an unchanged scene is not scanned again";
  (void)held.Get(engine, find, 2);
  // The scene is still the same, so the new key alone causes the second scan.
  EXPECT_EQ(asked, 2);
}

}  // namespace
}  // namespace Keelhart
