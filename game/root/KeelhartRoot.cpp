/*
 * Sets up the game's root: which controllers exist, in what order they update, and what happens
 * when a world is ready. `Awake` registers the saved types before handing over to the framework,
 * the declaration methods supply the controller lists, and `OnWorldInited` brings up the main
 * menu. A world can be ready before the window stack is, so `mainMenuPending_` carries an unshown
 * menu over to `Start`, which tries again.
 */
#include "game/root/KeelhartRoot.h"

#include "CorvaneTools/services/notifications/PushNotificationsManager.h"

#include "CorvaneTools/ECSGame/Ids.h"
#include "CorvaneTools/views/Locations/MainMenuWindow.h"
#include "CorvaneTools/ECSGame/Player/PlayerController.h"
#include "game/levels/flow/KeelhartMainMenuWindow.h"
#include "game/ui/KeelhartWindows.h"
#include "game/save/KeelhartSavedTypes.h"
#include "platform/core/Engine.h"

namespace Keelhart {

using namespace CorvaneTools::ECSGame;

// Static, so a list can be filled without a root; `DeclareControllers` forwards here. In each
// `Add` the first type is the one to make, and the types after it are its bases, nearest first.
void KeelhartRoot::DeclareGameControllers(ControllerList& list) {
  // The registration list: its order is the declaration order that the sort starts from.
  list.Add<DurableProcessSystem, AbstractDurableProcessSystem<DurableProcess>>();
  list.Add<IdsController>();
  list.Add<Player::PlayerController>();
  // KeelhartRateApp asks for the clock by its base type, GameTimeController, which is why that
  // base must stay listed beside the concrete class.
  list.Add<KeelhartGameTime, GameTimeController>();
  list.Add<KeelhartLevelsController, Locations::LevelBasedController, Locations::WinnableLocationsController,
           Locations::LocationsController>();
  list.Add<KeelhartMoneyController, Player::Money::PlayerMoneyController>();
  list.Add<KeelhartRateApp>();
  list.Add<KeelhartMoneySkinController, MoneySkinController, SkinsControllerT<MoneySkin>, SkinsController>();
  list.Add<KeelhartProgressSkinController, ProgressSkinController, SkinsControllerT<ProgressSkin>, SkinsController>();

  // Framework bases: never made themselves; their declarations hold for what derives from them.
  list.AddNotInstantiable<AbstractDurableProcessSystem<DurableProcess>>();
  // Together with the money controller's rule below, this gives the update order player, money,
  // clock, although the clock is added before the money above. The rules sit on the bases and so
  // reach KeelhartGameTime and KeelhartMoneyController.
  list.AddNotInstantiable<GameTimeController>().UpdateAfter<Player::Money::PlayerMoneyController>();
  list.AddNotInstantiable<Locations::LocationsController>();
  list.AddNotInstantiable<Locations::WinnableLocationsController, Locations::LocationsController>();
  list.AddNotInstantiable<Locations::LevelBasedController, Locations::WinnableLocationsController,
                          Locations::LocationsController>();
  list.AddNotInstantiable<Player::Money::PlayerMoneyController>().UpdateAfter<Player::PlayerController>();
  list.AddNotInstantiable<SkinsController>();
  list.AddNotInstantiable<SkinsControllerT<MoneySkin>, SkinsController>();
  list.AddNotInstantiable<SkinsControllerT<ProgressSkin>, SkinsController>();
  list.AddNotInstantiable<MoneySkinController, SkinsControllerT<MoneySkin>, SkinsController>();
  list.AddNotInstantiable<ProgressSkinController, SkinsControllerT<ProgressSkin>, SkinsController>();
}

void KeelhartRoot::DeclareViewControllers(ViewControllerList& list) {
  list.Add<Locations::LocationsViewController>();
}

// Shortcuts to the concrete controllers, which own nothing; both are null until this has run.
void KeelhartRoot::AssignControllerFields() {
  levels = GetExact<KeelhartLevelsController>();
  money = GetExact<KeelhartMoneyController>();
}

void KeelhartRoot::Awake() {
  RegisterKeelhartSavedTypes();
  GameRootT<KeelhartRoot>::Awake();
}

void KeelhartRoot::Start() {
  GameRootT<KeelhartRoot>::Start();
  sceneObject().engine().SetTargetFrameRate(60);
  // The first world is made at the root's creation, which may come before the window stack's.
  if (mainMenuPending_) ShowMainMenu();
  // A day after the player last left the game, a reminder to come back.
  if (CorvaneTools::services::PushNotificationsManager::instance) {
    platform::Engine* engine = &sceneObject().engine();
    // The time is worked out when the last lambda is called, not at registration, so it counts
    // from that moment. The day is 864,000,000,000 ticks, or 10 million ticks a second over 86,400
    // seconds. The lambda keeps a plain pointer, so the engine must outlive this configuration.
    CorvaneTools::services::PushNotificationsManager::AddNotificationConfig(
        kReminderConfigId, [] { return true; }, [] { return std::string(); }, [] { return std::string(kReminderText); },
        [engine] { return engine->UtcNowTicks() + kTicksPerDay; });
  }
}

void KeelhartRoot::OnWorldInited() {
  GameRootT<KeelhartRoot>::OnWorldInited();
  ShowMainMenu();
}

// The menu type has to be set before `Show`, which is what brings the menu up. The cast gives null
// both when there is no window stack and when it is of another type, and the type is then left
// alone. A null result from `Show` marks the menu as pending.
void KeelhartRoot::ShowMainMenu() {
  if (auto* stack = dynamic_cast<KeelhartWindows*>(CorvaneTools::ui::Windows::instance()))
    stack->SetMainMenuType<KeelhartMainMenuWindow>();
  mainMenuPending_ = Locations::MainMenuWindow::Show() == nullptr;
}

}  // namespace Keelhart
