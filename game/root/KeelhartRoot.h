#pragma once
#include <cstdint>

#include "CorvaneTools/ECSGame/GameRoot.h"
#include "game/root/KeelhartControllers.h"

namespace Keelhart {

/// The game's root: the framework root with this game's controllers.
class KeelhartRoot : public CorvaneTools::ECSGame::GameRootT<KeelhartRoot> {
 public:
  KeelhartLevelsController* levels = nullptr;
  KeelhartMoneyController* money = nullptr;

  static constexpr const char* kReminderConfigId = "after_game_time";
  static constexpr const char* kReminderText = "We miss you! :(";
  static constexpr int64_t kTicksPerDay = 864'000'000'000;

  /// Hands the game's saved types to the save catalogue before the base loads the world.
  void Awake() override;
  void Start() override;

  /// This game's controller types in declaration order (also used by tests and tools).
  static void DeclareGameControllers(CorvaneTools::ECSGame::ControllerList& list);

 protected:
  void DeclareControllers(CorvaneTools::ECSGame::ControllerList& list) override { DeclareGameControllers(list); }
  void DeclareViewControllers(CorvaneTools::ECSGame::ViewControllerList& list) override;
  void AssignControllerFields() override;
  /// Ends every world initialisation: the main menu of the current level.
  void OnWorldInited() override;

 private:
  void ShowMainMenu();
  /// The menu could not be shown yet: the window stack did not exist.
  bool mainMenuPending_ = false;
};

}  // namespace Keelhart
