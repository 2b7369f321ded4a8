/*
 * Keeps the index of the current location on a single entity and, for winnable locations, the play
 * state in a Level component on that same entity. Index changes go through SetLocation, which
 * stores the index and then tells controllers and views; the view controller answers by resetting
 * the scene's view. Play state moves through Transition, driven by Play, by the win and lose check
 * polled in OnUpdate, and by ContinueAfterLose, while GoToMenu leaves from whatever state holds.
 * InitDefault has to create the entity first, since until then the index reads -1 and transitions
 * do nothing.
 */
#include "CorvaneTools/ECSGame/Locations/LocationsController.h"

#include <cstdlib>

#include "CorvaneTools/ECSGame/ECSUtils.h"
#include "CorvaneTools/ECSGame/GameRoot.h"
#include "CorvaneTools/ECSGame/Player/Money/PlayerMoneyController.h"
#include "CorvaneTools/common/Utils.h"
#include "CorvaneTools/settings/BuildMode.h"

namespace CorvaneTools::ECSGame::Locations {
namespace {

/// The one place that pays a level's win: soaked, in soft money.
void AddWinMoneySoaked(Player::Money::PlayerMoneyController& money, int32_t income) {
  money.AddMoneySoaked(static_cast<double>(income), 1.0, Player::Money::CurrencyType::Soft);
}

}  // namespace

// ---- LocationsController ----

platform::ecs::Entity LocationsController::e() { return ECSUtils::GetSingleEntity<LocationsData>(true); }

int32_t LocationsController::currLocationInd() const {
  LocationsData d;
  return ECSUtils::TryGetComponent(e(), d) ? d.currLocationInd : -1;
}

bool LocationsController::isMaxLocation() const {
  if (loop()) return false;
  // With no authored locations the count is 0 and even index -1 passes as the last, so
  // ChangeLocation stays put.
  return currLocationInd() >= locationsCount() - 1;
}

int32_t LocationsController::GetSourceLocationInd(int32_t locationInd) const {
  if (!loop()) return locationInd;
  const int32_t count = locationsCount();
  // With 3 authored locations, index 7 shows location 1. A count of 0 must not reach the modulo,
  // and -1 for hidden locations stays -1 when there are two or more.
  return count == 0 ? locationInd : locationInd % count;
}

int32_t LocationsController::defaultLocationInd() const {
  return services::BuildMode::develop() ? debugLocation() : 0;
}

bool LocationsController::ChangeLocation() {
  if (isMaxLocation() || !canChangePrivate()) return false;
  SetLocation(currLocationInd() + 1);
  return true;
}

void LocationsController::SetLocation(int32_t newLocationInd) {
  // Read before the write below, since it decides at the end whether the index really changed.
  const int32_t old = currLocationInd();
  const platform::ecs::Entity entity = e();
  // Without the entity nothing is stored, yet the callbacks below still run with the new index.
  if (!entity.IsNull()) ECSUtils::Modify<LocationsData>(entity, [&](LocationsData& d) { d.currLocationInd = newLocationInd; });
  GameRoot* r = root();
  if (!r) return;
  // Copies: a callback may reach the root, and the root's lists must not change under the loop.
  const std::vector<Controller*> controllers = r->controllers();
  const std::vector<ViewControllerBase*> views = r->views();
  for (Controller* c : controllers)
    if (auto* l = dynamic_cast<ILocationSet*>(c)) l->OnLocationSet(newLocationInd);
  for (ViewControllerBase* v : views)
    if (auto* l = dynamic_cast<ILocationSet*>(v)) l->OnLocationSet(newLocationInd);
  if (old == newLocationInd) return;
  for (Controller* c : controllers)
    if (auto* l = dynamic_cast<ILocationChanged*>(c)) l->OnLocationChanged(newLocationInd);
}

void LocationsController::InitDefault() {
  // The record starts at 0, so a default of 0 sends OnLocationSet but not OnLocationChanged.
  ECSUtils::CreateEntity(LocationsData{0});
  SetLocation(defaultLocationInd());
}

// ---- WinnableLocationsController ----

Level WinnableLocationsController::data() const {
  Level level;
  ECSUtils::TryGetComponent(e(), level);
  return level;
}

int32_t WinnableLocationsController::locationsCount() const {
  const ILocationsView* v = view();
  return v ? v->locationsCount() : 0;
}

void WinnableLocationsController::InitDefault() {
  // The base call comes first because it creates the entity that Level is added to. Its
  // OnLocationSet callbacks therefore run before Level exists and read the default state, inMenu.
  LocationsController::InitDefault();
  ECSUtils::AddComponent(e(), Level{Level::State::inMenu, 0});
}

bool WinnableLocationsController::Transition(Level::State from, Level::State to, bool countsAsPlayed) {
  const platform::ecs::Entity entity = e();
  Level level;
  // The check on `from` makes repeated calls harmless: a second DoWin finds win instead of
  // playing, so neither levelsPlayed nor OnWin runs twice.
  if (!ECSUtils::TryGetComponent(entity, level) || level.state != from) return false;
  ECSUtils::Modify<Level>(entity, [&](Level& l) {
    l.state = to;
    if (countsAsPlayed) ++l.levelsPlayed;
  });
  return true;
}

void WinnableLocationsController::Play() { Transition(Level::State::inMenu, Level::State::playing, false); }

void WinnableLocationsController::DoWin() {
  // OnWin runs after the state is stored, so it already sees win and the raised levelsPlayed.
  if (Transition(Level::State::playing, Level::State::win, true)) OnWin();
}

void WinnableLocationsController::DoLose() {
  if (Transition(Level::State::playing, Level::State::lose, true)) OnLose();
}

void WinnableLocationsController::ContinueAfterLose() { Transition(Level::State::lose, Level::State::playing, false); }

void WinnableLocationsController::GoToMenu() {
  const platform::ecs::Entity entity = e();
  Level level;
  if (!ECSUtils::TryGetComponent(entity, level)) return;
  // Taken before the state is overwritten. Leaving from win or lose also counts as leaving a
  // match; a call made in the menu does not.
  const bool left = level.state != Level::State::inMenu;
  ECSUtils::Modify<Level>(entity, [](Level& l) { l.state = Level::State::inMenu; });
  if (left) OnMatchLeft();
}

void WinnableLocationsController::OnUpdate() {
  LocationsController::OnUpdate();
  if (state() != Level::State::playing) return;
  const auto [win, lose] = CheckWinLose();
  // Lose is tested first, so when both conditions hold in the same update the level is lost.
  if (lose)
    DoLose();
  else if (win)
    DoWin();
}

void WinnableLocationsController::GiveWinMoney(int32_t multiplier) {
  // The product wraps like the 32-bit integers it is made of.
  const auto income = static_cast<int32_t>(static_cast<uint32_t>(multiplier) * static_cast<uint32_t>(levelWinMoney()));
  if (auto* money = Get<Player::Money::PlayerMoneyController>()) AddWinMoneySoaked(*money, income);
}

// ---- LevelBasedController ----

bool LevelBasedController::canChangePrivate() const {
  const Level::State s = state();
  return s == Level::State::win || s == Level::State::lose;
}

int32_t LevelBasedController::GetSourceLocationInd(int32_t locationInd) const {
  const int32_t count = locationsCount();
  // Authored levels come first in their own order: with 10 of them, level 3 shows location 3 and
  // level 12 is picked by the hash of 12354 + 12 under the default salt. A different count or salt
  // can move a level to another location.
  if (locationInd < count || count <= 0) return locationInd;
  // Added as unsigned, so that a large salt wraps instead of overflowing a signed integer.
  const int64_t v = static_cast<int64_t>(static_cast<uint64_t>(levelsSalt()) + static_cast<uint64_t>(locationInd));
  const int64_t h = Utils::ToHash(v);
  const auto low = static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(h)));
  // abs(INT32_MIN) does not fit: take its magnitude as unsigned, any valid location will do.
  const uint32_t magnitude = low < 0 ? 0u - static_cast<uint32_t>(low) : static_cast<uint32_t>(low);
  // The magnitude keeps the result between 0 and count - 1: a low half of -7 with 5 locations
  // gives 7 % 5 = 2.
  return static_cast<int32_t>(magnitude % static_cast<uint32_t>(count));
}

// ---- LocationsViewController ----

void LocationsViewController::OnLocationSet(int32_t /*newLocationInd*/) {
  if (ILocationsView* v = ILocationsView::current) v->Reset();
}

}  // namespace CorvaneTools::ECSGame::Locations
