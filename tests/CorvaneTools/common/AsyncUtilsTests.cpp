/*
 * Checks delayed-call routines, the reuse of items in a generated list and a clipboard round trip.
 * The routines run on an engine with a fixed frame length and move on as Frame is called, so a
 * test can state the exact frame or value it expects. The list keeps its items in the caller's
 * vector and under a parent object, and can be rebuilt from either.
 */
#include <gmock/gmock.h>

#include "CorvaneTools/common/AsyncUtils.h"
#include "CorvaneTools/common/PrefabsList.h"
#include "platform/core/Engine.h"
#include "platform/core/Template.h"

namespace {

using CorvaneTools::AsyncUtils;

TEST(AsyncUtilsTest, WaitsFollowTheirClocks) {
  platform::Engine engine(platform::EngineDef{0.1});
  engine.SetTimeScale(0.5f);
  std::vector<std::string> events;
  // The routines start before the first frame, so the number in a label is the count of frames the
  // wait took.
  engine.RunRoutine(AsyncUtils::ExecuteAfter(0.2f, [&] { events.push_back("scaled@" + std::to_string(engine.frameCount())); }));
  engine.RunRoutine(
      AsyncUtils::ExecuteAfterRealTime(0.2f, [&] { events.push_back("real@" + std::to_string(engine.frameCount())); }));
  engine.RunRoutine(AsyncUtils::ExecuteNextFrame([&] { events.push_back("next@" + std::to_string(engine.frameCount())); }));
  engine.RunRoutine(
      AsyncUtils::ExecuteAfterFrames(3, [&] { events.push_back("frames@" + std::to_string(engine.frameCount())); }));
  for (int i = 0; i < 6; ++i) engine.Frame();
  // Scaled time runs at half speed: 0.2 s of it takes four 0.1 s frames; real time two.
  EXPECT_THAT(events, ::testing::ElementsAre("next@1", "real@2", "frames@3", "scaled@4"));
}

// Quarters of a second are exact in floating point, so the values can be compared directly, and
// the four spare frames show that nothing is reported after 1. A zero duration reports 1 at once,
// before a frame runs.
TEST(AsyncUtilsTest, SecondsWithProgressReportsUpToOne) {
  platform::Engine engine(platform::EngineDef{0.25});
  engine.Frame();
  std::vector<float> progress;
  engine.RunRoutine(AsyncUtils::SecondsWithProgress(1.0f, [&](float p) { progress.push_back(p); }));
  for (int i = 0; i < 8; ++i) engine.Frame();
  EXPECT_THAT(progress, ::testing::ElementsAre(0.0f, 0.25f, 0.5f, 0.75f, 1.0f));
  progress.clear();
  engine.RunRoutine(AsyncUtils::SecondsWithProgress(0.0f, [&](float p) { progress.push_back(p); }));
  EXPECT_THAT(progress, ::testing::ElementsAre(1.0f));
}

struct ItemView : platform::Component {
  int value = -1;
};

TEST(PrefabsListTest, ReusesHiddenItemsAndNeverDestroysThem) {
  platform::Engine engine;
  const platform::Template& item = platform::Resources::Register("test/Item", [](platform::SceneObject& root) {
    root.AddComponent<ItemView>();
  });
  platform::SceneObject* parent = engine.CreateObject("List");
  ItemView* templateView = item.Instantiate(parent)->GetComponent<ItemView>();
  std::vector<ItemView*> views;
  auto update = [&](const int& d, ItemView* v) { v->value = d; };

  // With a null parent the new items still end up beside the template, as the child count of 7
  // further down shows.
  CorvaneTools::UpdatePrefabsList<ItemView, int>(views, std::vector<int>{1, 2, 3, 4, 5, 6, 7}, templateView, nullptr, update);
  ASSERT_EQ(views.size(), 7u);
  EXPECT_EQ(views[0], templateView);  // the template under the parent is reused as an item
  // Five values leave two of the seven views inactive but still in the vector, ready for a longer
  // list.
  CorvaneTools::UpdatePrefabsList<ItemView, int>(views, std::vector<int>{9, 8, 7, 6, 5}, templateView, parent, update);
  int active = 0;
  for (auto* v : views) active += v->sceneObject().activeSelf();
  EXPECT_EQ(active, 5);
  EXPECT_EQ(views[4]->value, 5);
  CorvaneTools::UpdatePrefabsList<ItemView, int>(views, std::vector<int>(7, 0), templateView, parent, update);
  EXPECT_EQ(views.size(), 7u);
  EXPECT_EQ(parent->children().size(), 7u);

  // Finding the existing items of a list that was built before.
  std::vector<ItemView*> found;
  // Starts from an empty vector and asks for 2 items, yet collects all 7 children, since the last
  // argument makes it look for existing ones.
  CorvaneTools::UpdatePrefabsList<ItemView>(found, 2, templateView, parent, {}, true);
  EXPECT_EQ(found.size(), 7u);
  platform::Resources::Unregister("test/Item");
}

}  // namespace

#include "CorvaneTools/common/StringUtils.h"

namespace {
TEST(StringUtilsClipboardTest, CopyThenPasteHeadless) {
  CorvaneTools::StringUtils::CopyToClipboard("balance\nline 2");
  EXPECT_EQ(CorvaneTools::StringUtils::PasteFromClipboard(), std::optional<std::string>("balance\nline 2"));
}
}  // namespace
