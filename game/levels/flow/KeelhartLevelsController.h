#pragma once
#include <cstdint>
#include <optional>
#include <utility>

#include "CorvaneTools/ECSGame/Locations/LocationsController.h"
#include "platform/core/Event.h"

namespace Keelhart {

/// The game's levels: locations played one after another, endlessly. The level scene listens to
/// `onStart` and reports DoWin and DoLose; the game never ends a level by polling.
class KeelhartLevelsController : public CorvaneTools::ECSGame::Locations::LevelBasedController {
 public:
  /// Whether the most recent level ended in a win (for this run only).
  [[nodiscard]] bool LastGameIsWin() const { return lastGameIsWin_; }
  /// Raised on every Play(), also one that changed nothing.
  platform::Event<> onStart;
  /// Raised when a level is won or lost.
  platform::Event<> onFinish;

  [[nodiscard]] std::pair<bool, bool> CheckWinLose() override { return {false, false}; }
  /// levelWinMoneyBase + currLocationInd x levelWinMoneyCoef of the money config (its defaults without one).
  [[nodiscard]] int32_t levelWinMoney() const override;
  [[nodiscard]] float levelWinX3Chance() const override;
  /// A new draw on every read: 3 with chance 0.7, else 2.
  [[nodiscard]] int winStarsCount() const override;
  [[nodiscard]] int32_t debugLocation() const override { return 0; }
  /// Sets the same location and has the levels view rebuild it next frame.
  void RestartLocation() override;
  void Play() override;
  /// Back to playing the same level with a whole ship: the sunk one cannot go on, so the level
  /// scene is rebuilt, with the boats a little short of where the ship broke, and gets under way
  /// without its menu.
  void ContinueAfterLose() override;
  void OnWin() override;
  void OnLose() override;
  /// Where along the river a continued level goes on (metres): set when the ship breaks, taken
  /// by the level scene built for the continue. For this run only.
  void SetContinuePoint(float alongRiver) { continuePoint_ = alongRiver; }
  [[nodiscard]] std::optional<float> TakeContinuePoint() { return std::exchange(continuePoint_, std::nullopt); }
  /// Jumps to the location and back to the main menu.
  void DebugChangeLocation(int32_t newLocationInd) override;

 private:
  bool lastGameIsWin_ = false;
  std::optional<float> continuePoint_;
};

}  // namespace Keelhart
