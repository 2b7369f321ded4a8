/*
 * Checks the level flow on top of locations: the play states, the counting of finished attempts,
 * the callbacks on a location change, and the choice of an authored location for any level number.
 * The fixture registers a test controller and a listener, then makes a root whose new world sets
 * location 0. Tests call the controller's steps directly or let a root update poll for a win or a
 * loss, then read the state and the recorded hooks. The state lives in the `Level` component,
 * which the fixture can overwrite to start from any state.
 */
#include <gmock/gmock.h>

#include <optional>

#include "CorvaneTools/ECSGame/ECSUtils.h"
#include "CorvaneTools/ECSGame/Locations/LocationsController.h"
#include "CorvaneTools/views/Locations/LocationsView.h"
#include "RootFixture.h"

namespace testing_root {
namespace {

using namespace CorvaneTools::ECSGame::Locations;
using State = Level::State;

/// Levels over a given number of authored locations, recording the hooks.
struct TestLevels : LevelBasedController {
  std::optional<int32_t> count;  // none: the view's count
  int wins = 0, loses = 0, left = 0;
  // The first value reports a win and the second a loss. Both can be set at once, which is how the
  // priority between them is tested.
  std::pair<bool, bool> poll{false, false};
  [[nodiscard]] int32_t locationsCount() const override { return count ? *count : LevelBasedController::locationsCount(); }
  [[nodiscard]] int winStarsCount() const override { return 3; }
  [[nodiscard]] std::pair<bool, bool> CheckWinLose() override { return poll; }
  [[nodiscard]] int32_t levelWinMoney() const override { return 50; }
  [[nodiscard]] float levelWinX3Chance() const override { return 0.25f; }
  void OnWin() override { ++wins; }
  void OnLose() override { ++loses; }
  void OnMatchLeft() override { ++left; }
};

/// Records which callbacks a location change reaches.
struct Listener : Controller, ILocationSet, ILocationChanged {
  // `set` also receives restarts of the same location, while `changed` gets an index only when it
  // differs from the one before.
  std::vector<int32_t> set, changed;
  void OnLocationSet(int32_t i) override { set.push_back(i); }
  void OnLocationChanged(int32_t i) override { changed.push_back(i); }
};

// Builds a world with `TestLevels` and `Listener` for each test and keeps pointers to the root and
// the level controller, both of which are owned elsewhere.
class LocationsTest : public RootFixture {
 protected:
  void SetUp() override {
    RootFixture::SetUp();
    TestRoot::declare = [](ControllerList& list) {
      // One instance is registered under its own type and three base types, so a lookup by any of
      // the four finds the same controller.
      list.Add<TestLevels, LevelBasedController, WinnableLocationsController, LocationsController>();
      list.Add<Listener>();
    };
    TestRoot::declareViews = [](ViewControllerList& list) { list.Add<LocationsViewController>(); };
    root = MakeRoot();
    levels = root->Get<TestLevels>();
    // Set after the root is made, so creating the world still uses the count from the view. The
    // tests then work with ten locations.
    levels->count = 10;
  }
  // Writes the component directly and so skips the controller's steps: no hook is called and no
  // attempt is counted while a case is prepared.
  void SetState(State s) {
    ECSUtils::Modify<Level>(LocationsController::e(), [s](Level& l) { l.state = s; });
  }

  TestRoot* root = nullptr;
  TestLevels* levels = nullptr;
};

TEST_F(LocationsTest, NewWorldStartsInTheMenuOfLocationZero) {
  EXPECT_EQ(levels->currLocationInd(), 0);
  EXPECT_EQ(levels->state(), State::inMenu);
  EXPECT_EQ(levels->levelsPlayed(), 0);
  // The first SetLocation tells the listeners, but nothing changed from the fresh entity's 0.
  EXPECT_THAT(root->Get<Listener>()->set, ::testing::ElementsAre(0));
  EXPECT_TRUE(root->Get<Listener>()->changed.empty());
}

// Steps taken from a state that does not allow them must change nothing: no state, no count and no
// hook. Leaving for the menu from a win or a loss counts as leaving a match, just as it does while
// playing.
TEST_F(LocationsTest, PlayStateStepsFromEveryState) {
  enum class Op { Play, DoWin, DoLose, ContinueAfterLose, GoToMenu };
  struct Case {
    State from;
    Op op;
    State to;
    // Expected increases caused by this one step, not running totals.
    int played, wins, loses, left;
  };
  const std::vector<Case> cases = {
      {State::inMenu, Op::Play, State::playing, 0, 0, 0, 0},
      {State::playing, Op::Play, State::playing, 0, 0, 0, 0},
      {State::win, Op::Play, State::win, 0, 0, 0, 0},
      {State::lose, Op::Play, State::lose, 0, 0, 0, 0},
      {State::playing, Op::DoWin, State::win, 1, 1, 0, 0},
      {State::inMenu, Op::DoWin, State::inMenu, 0, 0, 0, 0},
      {State::win, Op::DoWin, State::win, 0, 0, 0, 0},
      {State::lose, Op::DoWin, State::lose, 0, 0, 0, 0},
      {State::playing, Op::DoLose, State::lose, 1, 0, 1, 0},
      {State::inMenu, Op::DoLose, State::inMenu, 0, 0, 0, 0},
      {State::win, Op::DoLose, State::win, 0, 0, 0, 0},
      {State::lose, Op::ContinueAfterLose, State::playing, 0, 0, 0, 0},
      {State::inMenu, Op::ContinueAfterLose, State::inMenu, 0, 0, 0, 0},
      {State::playing, Op::ContinueAfterLose, State::playing, 0, 0, 0, 0},
      {State::win, Op::ContinueAfterLose, State::win, 0, 0, 0, 0},
      {State::inMenu, Op::GoToMenu, State::inMenu, 0, 0, 0, 0},
      {State::playing, Op::GoToMenu, State::inMenu, 0, 0, 0, 1},
      {State::win, Op::GoToMenu, State::inMenu, 0, 0, 0, 1},
      {State::lose, Op::GoToMenu, State::inMenu, 0, 0, 0, 1},
  };
  for (const Case& c : cases) {
    SetState(c.from);
    // `levelsPlayed` keeps growing through the whole table, so the difference is compared. The
    // hook counters belong to the test and are simply reset.
    const int played = levels->levelsPlayed();
    levels->wins = levels->loses = levels->left = 0;
    switch (c.op) {
      case Op::Play: levels->Play(); break;
      case Op::DoWin: levels->DoWin(); break;
      case Op::DoLose: levels->DoLose(); break;
      case Op::ContinueAfterLose: levels->ContinueAfterLose(); break;
      case Op::GoToMenu: levels->GoToMenu(); break;
    }
    SCOPED_TRACE(::testing::Message() << "from " << static_cast<int>(c.from) << " op " << static_cast<int>(c.op));
    EXPECT_EQ(levels->state(), c.to);
    EXPECT_EQ(levels->levelsPlayed() - played, c.played);
    EXPECT_EQ(levels->wins, c.wins);
    EXPECT_EQ(levels->loses, c.loses);
    EXPECT_EQ(levels->left, c.left);
  }
}

// An attempt is counted when it ends, so a loss that is continued and then won counts as two.
TEST_F(LocationsTest, LoseContinueWinCountsTwoAndNextGoesOnOnlyAfterTheEnd) {
  EXPECT_FALSE(levels->ChangeLocation());  // in the menu
  levels->Play();
  EXPECT_FALSE(levels->ChangeLocation());  // playing
  levels->DoLose();
  levels->ContinueAfterLose();
  levels->DoWin();
  EXPECT_EQ(levels->levelsPlayed(), 2);
  // Allowed now that the level has ended in a win; the two earlier calls returned false and left
  // the index at 0.
  EXPECT_TRUE(levels->ChangeLocation());
  EXPECT_EQ(levels->currLocationInd(), 1);
  EXPECT_EQ(levels->state(), State::win);  // the menu sets inMenu, not the change
  EXPECT_THAT(root->Get<Listener>()->changed, ::testing::ElementsAre(1));
  // Sets index 1 again: `set` gets a second 1, while `changed` stays as it was because the index
  // did not move.
  levels->RestartLocation();
  EXPECT_THAT(root->Get<Listener>()->set, ::testing::ElementsAre(0, 1, 1));
  EXPECT_THAT(root->Get<Listener>()->changed, ::testing::ElementsAre(1));
}

TEST_F(LocationsTest, PolledLoseWinsOverWin) {
  levels->Play();
  // Both results arrive in the same update. The loss is taken, and the win must not be counted on
  // top of it.
  levels->poll = {true, true};
  root->UpdateManual(0.1f);
  EXPECT_EQ(levels->state(), State::lose);
  levels->ContinueAfterLose();
  levels->poll = {true, false};
  root->UpdateManual(0.1f);
  EXPECT_EQ(levels->state(), State::win);
  // One attempt ended with the loss and one with the win after continuing.
  EXPECT_EQ(levels->levelsPlayed(), 2);
}

// Past the authored locations the choice is a fixed function of level and count, so a level shows
// the same location whenever it is asked for. The tables pin that function: a change to the hash
// would move players to other locations. With 10 locations, level 10 uses location 8 and level 11
// uses location 3. Repeats are possible, as with 7 locations, where levels 12 and 13 both use
// location 6.
TEST_F(LocationsTest, SourceLocationFollowsTheAuthoredOrderThenTheSaltedHash) {
  struct Case {
    int32_t count;
    int32_t first;                  // the first level past the authored ones
    std::vector<int32_t> expected;  // its location and the following levels'
  };
  const std::vector<Case> cases = {
      {10, 10, {8, 3, 6, 9, 2, 7, 0, 9}},
      {7, 7, {4, 2, 6, 2, 3, 6, 6, 2}},
  };
  for (const Case& c : cases) {
    levels->count = c.count;
    // Authored levels map to themselves, in order and without hashing.
    for (int32_t i = 0; i < c.count; ++i) EXPECT_EQ(levels->GetSourceLocationInd(i), i);
    for (size_t k = 0; k < c.expected.size(); ++k)
      EXPECT_EQ(levels->GetSourceLocationInd(c.first + static_cast<int32_t>(k)), c.expected[k])
          << c.count << " locations, level " << c.first + static_cast<int32_t>(k);
  }
  levels->count = 10;
  // Negative indices come back unchanged and are not wrapped into the authored range.
  EXPECT_EQ(levels->GetSourceLocationInd(-1), -1);
  EXPECT_EQ(levels->GetSourceLocationInd(-7), -7);
  // Far levels still land on an authored location.
  for (int32_t i : {1000, 123456, 2147483647}) {
    // The last index is the largest 32-bit value, where arithmetic on the index could overflow and
    // a remainder could turn negative.
    const int32_t s = levels->GetSourceLocationInd(i);
    EXPECT_GE(s, 0);
    EXPECT_LT(s, 10);
  }
  // With no locations there is nothing to choose from and a remainder by the count would divide by
  // zero, so the index is returned as it is.
  levels->count = 0;
  EXPECT_EQ(levels->GetSourceLocationInd(5), 5);
}

}  // namespace
}  // namespace testing_root
