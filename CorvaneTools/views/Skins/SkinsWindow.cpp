/*
 * Runs the two skin windows, both taken from the window stack or built from a resource.
 * `SkinsWindow` derives its active tab from the scroll position and refreshes its tabs on
 * enabling, scrolling and skin changes. `UnlockProgressSkinWindow` is led by a routine started on
 * enabling: the ad and close handlers only record an answer, and the routine then hides the
 * window, applies the choice, changes the location and opens the main menu.
 */
#include "CorvaneTools/views/Skins/SkinsWindow.h"

#include <algorithm>
#include <cmath>

#include "CorvaneTools/ECSGame/Locations/LocationsController.h"
#include "CorvaneTools/views/Locations/MainMenuWindow.h"
#include "platform/core/Log.h"

namespace CorvaneTools::ECSGame {

namespace {

/// The stack's window of type T (or derived), made from the resource on first use.
template <class T>
T* ShowFromResource(const char* path) {
  if (!ui::Windows::instance()) {
    platform::Log::Error(std::string("No window stack to show the ") + path + " in");
    return nullptr;
  }
  T* w = ui::Windows::Get<T>(platform::Resources::Load(path), true);
  if (!w) {
    platform::Log::Error(std::string("No ") + path + " in the window stack and no resource '" + path + "' to make one");
    return nullptr;
  }
  w->SetShown(true);
  return w;
}

}  // namespace

// ---- SkinsWindow ----

SkinsWindow* SkinsWindow::Show() { return ShowFromResource<SkinsWindow>(kResourcePath); }

// Passes no template, so this only looks the window up and does not create one.
SkinsWindow* SkinsWindow::Find() { return ui::Windows::Get<SkinsWindow>(nullptr, true); }

bool SkinsWindow::IsShown() {
  SkinsWindow* w = Find();
  return w && w->shown();
}

void SkinsWindow::Awake() {
  // Rebuilt from scratch with the money tab alone; `UpdateView` works on this list, so the
  // progress tab is not updated by it.
  tabs.clear();
  if (MoneySkinTabView* t = moneyTab.get()) {
    tabs.emplace_back(t);
    t->sceneObject().SetActive(true);
  }
  if (ProgressSkinTabView* t = progressTab.get()) t->sceneObject().SetActive(false);
  if (ScrollArrowsView* s = scroll.get()) s->SetEnabled(false);
  if (platform::ScrollRect* s = scrollRect.get()) {
    subscribedScroll_ = s;
    scrollToken_ = s->onValueChanged.Subscribe([this](glm::vec2) { UpdateView(); });
  }
  if (platform::Button* b = closeButton.get()) {
    subscribedClose_ = b;
    closeToken_ = b->onClick.Subscribe([this] { OnClosePressed(); });
  }
}

void SkinsWindow::OnDestroy() {
  if (platform::ScrollRect* s = subscribedScroll_.get()) s->onValueChanged.Unsubscribe(scrollToken_);
  if (platform::Button* b = subscribedClose_.get()) b->onClick.Unsubscribe(closeToken_);
}

void SkinsWindow::UpdateView() {
  std::erase_if(tabs, [](const platform::Ref<SkinsTabView>& t) { return !t; });
  const int32_t count = static_cast<int32_t>(tabs.size());
  if (platform::ScrollRect* s = scrollRect.get()) {
    // Maps the scroll position to the nearest index and clamps it. With two tabs, 0.2 gives 0.4
    // and tab 0, 0.3 gives 0.6 and tab 1, and 1.0 gives 2, clamped to 1. With no tabs the index
    // stays 0, and the check below leaves `active` null.
    const float at = std::nearbyint(s->horizontalNormalizedPosition() * static_cast<float>(count));
    activeTabIndex = std::clamp(static_cast<int32_t>(at), 0, std::max(0, count - 1));
  } else {
    activeTabIndex = 0;
  }
  SkinsTabView* active = activeTabIndex < count ? tabs[static_cast<size_t>(activeTabIndex)].get() : nullptr;
  if (platform::UIText* t = header.get()) t->text = active ? active->TabName() : std::string();
  if (platform::UIText* t = hint.get(); t && active) t->text = active->TabHint();
  for (int32_t i = 0; i < count; ++i) {
    SkinsTabView* tab = tabs[static_cast<size_t>(i)].get();
    // Set before the tab's update, because the money tab reads this flag to decide whether its buy
    // button shows.
    tab->SetActiveTab(i == activeTabIndex);
    tab->UpdateView();
  }
}

void SkinsWindow::OnClosePressed() {
  ui::Window::OnClosePressed();
  Locations::MainMenuWindow::Show();
}

// ---- UnlockProgressSkinWindow ----

UnlockProgressSkinWindow* UnlockProgressSkinWindow::Show() {
  return ShowFromResource<UnlockProgressSkinWindow>(kResourcePath);
}

void UnlockProgressSkinWindow::Awake() {
  if (services::WatchAdButtonView* b = unlockButton.get()) {
    subscribedAd_ = b;
    adToken_ = b->SubscribeAdWatched([this] { OnAdWatched(); });
    b->sceneObject().SetActive(true);
  }
  if (platform::Button* b = unlockFreeButton.get()) b->sceneObject().SetActive(false);
  if (platform::Button* b = closeButton.get()) {
    subscribedClose_ = b;
    closeToken_ = b->onClick.Subscribe([this] { OnClosePressed(); });
  }
}

void UnlockProgressSkinWindow::OnDestroy() {
  // The token came from `SubscribeAdWatched`, yet it is released on `onWatchFinished` directly.
  if (services::WatchAdButtonView* b = subscribedAd_.get()) b->onWatchFinished.Unsubscribe(adToken_);
  if (platform::Button* b = subscribedClose_.get()) b->onClick.Unsubscribe(closeToken_);
}

void UnlockProgressSkinWindow::OnEnable() { StartRoutine(Offering()); }

platform::Routine UnlockProgressSkinWindow::Offering() {
  // Clears the answer of an earlier showing, which would otherwise end the wait at once. `unlock`
  // needs no reset, since both handlers set it before raising `answerReceived`.
  answerReceived = false;
  auto* skins = RootController<ProgressSkinController>();
  // The offered skin is drawn completely filled; when there is none to unlock, `Show` leaves the
  // images alone.
  if (skins) ProgressSkinItemView::Show(ico.get(), icoFilled.get(), skins->skinIndToUnlock(), 1.0f);
  co_await platform::WaitUntil{[this] { return answerReceived; }};
  // Hiding the window ends this routine at its next wait; the steps below run before that.
  SetShown(false);
  // Looks the controller up again, because the root may have changed during the wait.
  if (auto* c = RootController<ProgressSkinController>()) c->UnlockOrLooseSkin(unlock);
  if (auto* levels = RootController<Locations::WinnableLocationsController>()) levels->ChangeLocation();
  Locations::MainMenuWindow::Show();
}

void UnlockProgressSkinWindow::OnAdWatched() {
  unlock = true;
  answerReceived = true;
}

// Leaves out the base class's handler and does not hide the window here: that would end `Offering`
// at its wait, and neither the skin decision nor the location change would run.
void UnlockProgressSkinWindow::OnClosePressed() {
  unlock = false;
  answerReceived = true;
}

}  // namespace CorvaneTools::ECSGame
