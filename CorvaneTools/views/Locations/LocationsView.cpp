/*
 * Keeps the scene in step with the game state by polling. On each update the locations view
 * compares the controller's index with the one it showed last and calls the derived view's hooks
 * only on a difference; the in-level view compares its shown flag the same way. Controllers are
 * looked up through GameRoot::instance on use, and a missing one is tolerated. A press in the
 * change window goes to the controller, and the screen follows once the index has moved.
 */
#include "CorvaneTools/views/Locations/LocationsView.h"

#include <stdexcept>

#include "CorvaneTools/ECSGame/GameRoot.h"
#include "CorvaneTools/views/Locations/CoreGameView.h"
#include "CorvaneTools/views/Locations/LevelBasedView.h"
#include "CorvaneTools/views/Locations/MainMenuWindow.h"
#include "CorvaneTools/views/Skins/SkinsWindow.h"
#include "CorvaneTools/common/Utils.h"
#include "platform/core/Log.h"

namespace CorvaneTools::ECSGame::Locations {

// ---- LocationsView ----

LocationsController* LocationsView::controller() {
  GameRoot* r = GameRoot::instance;
  return r ? r->Get<LocationsController>() : nullptr;
}

void LocationsView::Awake() {
  instance_ = this;
  ILocationsView::current = this;
}

void LocationsView::Start() {
  UpdateView();
  // After a load or a reset the location is shown again.
  if (GameRoot* r = GameRoot::instance) {
    // Remembered so that OnDestroy unsubscribes from this very root, even if GameRoot::instance is
    // a different one by then.
    subscribedRoot_ = r;
    worldInitedToken_ = r->onWorldInited.Subscribe([this] { Reset(); });
  }
}

void LocationsView::Update() { UpdateView(); }

void LocationsView::OnDestroy() {
  if (GameRoot* r = subscribedRoot_.get()) r->onWorldInited.Unsubscribe(worldInitedToken_);
  subscribedRoot_ = nullptr;
  // Cleared only while still this view: a newer one may have registered in its Awake already.
  if (instance_ == this) instance_ = nullptr;
  if (ILocationsView::current == this) ILocationsView::current = nullptr;
}

void LocationsView::ShowSkinsWindow() { SkinsWindow::Show(); }

void LocationsView::Reset() {
  // With -2 even an unchanged index counts as new, so the next UpdateView shows it again but does
  // not report it as a location change.
  prevLocationInd = -2;
  prevCanChange = false;
}

void LocationsView::UpdateView() {
  LocationsController* c = controller();
  if (!c) return;
  const bool can = !c->isMaxLocation() && c->canChangePrivate();
  // Fires on the step from impossible to possible, not on every frame. On the first pass after a
  // Reset the index is still -2, so a change that is already possible is recorded without being
  // announced.
  if (can && prevLocationInd >= 0 && !prevCanChange) OnChangeLocationBecomeAvailable();
  prevCanChange = can;
  const int32_t i = c->currLocationInd();
  // A held view leaves prevLocationInd alone, so the difference is still there to be found after
  // the release.
  if (i == prevLocationInd || holdShown_) return;
  ShowLocation(i);
  OnLocationShown();
  if (prevLocationInd != -2) OnLocationChanged(i);
  // Set last, so that the hooks above can still read the index shown before.
  prevLocationInd = i;
}

// ---- LocationView ----

std::string LocationView::locationName() const { return sceneObject().name(); }

std::string LocationView::TemplateLocationName(const LocationTemplate& t) {
  if (!t.locationName.empty() || !t.tpl) return t.locationName;
  return t.tpl->name();
}

// The first request scans the children and caches the result, so components added later are not
// found. Keys are concrete types: asking for a base class of a component yields null. A duplicate
// throws before the cache is stored, so the next request scans and throws again.
ILocationBalanceSettings* LocationView::FindBalance(std::type_index type) {
  if (!locationBalance_) {
    std::map<std::type_index, ILocationBalanceSettings*> found;
    for (platform::Component* c : sceneObject().GetComponentsInChildren<platform::Component>(true)) {
      auto* b = dynamic_cast<ILocationBalanceSettings*>(c);
      if (!b) continue;
      if (!found.emplace(std::type_index(typeid(*c)), b).second)
        throw std::logic_error("Location " + sceneObject().name() + " has two balance components of type " + c->TypeName());
    }
    locationBalance_ = std::move(found);
  }
  auto it = locationBalance_->find(type);
  return it == locationBalance_->end() ? nullptr : it->second;
}

std::string LevelView::LevelCaption(const std::string& ownName) {
  if (!ownName.empty()) return ownName;
  GameRoot* r = GameRoot::instance;
  auto* c = r ? r->Get<WinnableLocationsController>() : nullptr;
  // Widened before adding 1, so the largest int32_t index cannot overflow. Index 4 gives "LEVEL
  // 5"; without a controller it is "LEVEL 1".
  const int64_t shown = (c ? static_cast<int64_t>(c->currLocationInd()) : 0) + 1;
  return "LEVEL " + std::to_string(shown);
}

// ---- LevelBasedView ----

void LevelBasedView::SetLevelText(const std::string& text) {
  if (instance_ && instance_->levelText) instance_->levelText->text = text;
}

// ---- CoreGameView ----

bool CoreGameView::shown() const {
  platform::SceneObject* p = shownParent.get();
  return p && p->activeSelf();
}

bool CoreGameView::isPlaying() {
  GameRoot* r = GameRoot::instance;
  auto* c = r ? r->Get<WinnableLocationsController>() : nullptr;
  return c && c->state() == Level::State::playing;
}

void CoreGameView::Update() {
  const bool wanted = isPlaying() && !skinsWindowShown();
  if (wanted != shown()) SetShown(wanted);
}

void CoreGameView::SetShown(bool shownNow) {
  if (platform::SceneObject* p = shownParent.get()) p->SetActive(shownNow);
  if (shownNow) OnCoreGameShown();
}

bool CoreGameView::skinsWindowShown() const { return SkinsWindow::IsShown(); }

void CoreGameView::OnCoreGameShown() { LevelBasedView::SetLevelText(""); }

// ---- ChangeLocationIco, ChangeLocationsWindow ----

void ChangeLocationIco::Start() {
  if (platform::Button* b = changeLocationButton.get())
    clickToken_ = b->onClick.Subscribe([this] { OnChangeLocationPressed(); });
}

void ChangeLocationIco::OnDestroy() {
  if (platform::Button* b = changeLocationButton.get()) b->onClick.Unsubscribe(clickToken_);
}

std::string ChangeLocationIco::MultiplierText(double multiplier) { return "x" + Utils::ToString(multiplier, 2); }

void ChangeLocationIco::UpdateView() {
  LocationsController* c = LocationsView::controller();
  if (!c) return;
  const bool can = c->canChange();
  if (platform::SceneObject* p = canChangeParent.get()) p->SetActive(can);
  if (ui::DisablableLayoutElement* l = canChangeInLayout.get()) l->SetShown(can);
  const int32_t i = c->currLocationInd();
  if (platform::UIText* t = currMultiplier.get()) t->text = MultiplierText(c->GetMultiplier(i));
  // The last location has no successor, so no multiplier is requested for i + 1.
  if (platform::UIText* t = nextMultiplier.get()) t->text = c->isMaxLocation() ? "" : MultiplierText(c->GetMultiplier(i + 1));
  if (platform::Button* b = changeLocationButton.get()) b->interactable = can;
}

void ChangeLocationsWindow::Awake() {
  if (platform::Button* b = okButton.get()) okToken_ = b->onClick.Subscribe([this] { OnChangeLocationPressed(); });
}

void ChangeLocationsWindow::OnDestroy() {
  if (platform::Button* b = okButton.get()) b->onClick.Unsubscribe(okToken_);
}

void ChangeLocationsWindow::OnChangeLocationPressed() {
  SetShown(false);
  if (LocationsController* c = LocationsView::controller()) c->ChangeLocation();
}

}  // namespace CorvaneTools::ECSGame::Locations
