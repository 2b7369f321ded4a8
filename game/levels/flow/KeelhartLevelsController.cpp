/*
 * Adds the game's events, analytics and view rebuilds to the framework's level flow. Starting,
 * winning and losing run the base step first, then raise the event, then report to analytics.
 * Restarting and continuing end in a reset of the levels view, which is skipped when no view
 * exists.
 */
#include "game/levels/flow/KeelhartLevelsController.h"

#include <string>

#include "CorvaneTools/views/Locations/MainMenuWindow.h"
#include "CorvaneTools/common/Utils.h"
#include "CorvaneTools/ui/Windows.h"
#include "game/analytics/HCAnalyticsManager.h"
#include "game/levels/flow/KeelhartLevelsView.h"
#include "game/money/KeelhartMoneyConfig.h"

namespace Keelhart {

int32_t KeelhartLevelsController::levelWinMoney() const {
  const KeelhartMoneyConfig* config = KeelhartMoneyConfig::instance;
  const int32_t base = config ? config->levelWinMoneyBase : KeelhartMoneyConfig::kLevelWinMoneyBase;
  // With base 50, coefficient 10 and location index 3 this pays 50 + 3 x 10 = 80.
  const int32_t coef = config ? config->levelWinMoneyCoef : KeelhartMoneyConfig::kLevelWinMoneyCoef;
  // 32-bit arithmetic that wraps instead of overflowing.
  return static_cast<int32_t>(static_cast<uint32_t>(base) +
                              static_cast<uint32_t>(currLocationInd()) * static_cast<uint32_t>(coef));
}

float KeelhartLevelsController::levelWinX3Chance() const { return KeelhartMoneyConfig::levelWinX3Chance(); }

int KeelhartLevelsController::winStarsCount() const { return CorvaneTools::Utils::Random(0.0f, 1.0f) <= 0.7f ? 3 : 2; }

void KeelhartLevelsController::RestartLocation() {
  LevelBasedController::RestartLocation();
  if (KeelhartLevelsView* v = KeelhartLevelsView::instance()) v->Reset();
}

void KeelhartLevelsController::Play() {
  LevelBasedController::Play();
  onStart.Invoke();
  HCAnalyticsManager::LevelStart(std::to_string(currLocationInd()));
}

void KeelhartLevelsController::ContinueAfterLose() {
  // Read before the base call, which may change the state: only a real move from lost to playing
  // resets the view, so a call in another state rebuilds nothing.
  const bool lost = state() == CorvaneTools::ECSGame::Level::State::lose;
  LevelBasedController::ContinueAfterLose();
  if (lost && state() == CorvaneTools::ECSGame::Level::State::playing)
    if (KeelhartLevelsView* v = KeelhartLevelsView::instance()) v->Reset();
}

void KeelhartLevelsController::OnWin() {
  LevelBasedController::OnWin();
  // Set before onFinish is raised, so that its listeners already read this level's outcome from
  // LastGameIsWin().
  lastGameIsWin_ = true;
  onFinish.Invoke();
  HCAnalyticsManager::LevelFinish(std::to_string(currLocationInd()));
}

void KeelhartLevelsController::OnLose() {
  LevelBasedController::OnLose();
  lastGameIsWin_ = false;
  onFinish.Invoke();
  // The index is read after the listeners have run, so one that switched location would change
  // what is reported.
  HCAnalyticsManager::LevelFailed(std::to_string(currLocationInd()));
}

void KeelhartLevelsController::DebugChangeLocation(int32_t newLocationInd) {
  // An end window of the level left behind (or one about to open) would stand over the next
  // level's menu, and its buttons would act on a level that is no longer played.
  CorvaneTools::ui::Windows::CloseAll();
  LevelBasedController::DebugChangeLocation(newLocationInd);
  GoToMenu();
  CorvaneTools::ECSGame::Locations::MainMenuWindow::Show();
}

}  // namespace Keelhart
