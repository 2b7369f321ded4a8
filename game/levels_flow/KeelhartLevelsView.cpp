/*
 * Leaves a finished level after a pause in real time, for the next location or the same one again,
 * and then shows the main menu.
 */
#include "game/levels_flow/KeelhartLevelsView.h"

#include "CorvaneTools/ECSGame/Locations/MainMenuWindow.h"

namespace Keelhart {

using CorvaneTools::ECSGame::Level;

platform::Routine KeelhartLevelsView::MoveOn(bool won) {
  auto* c = controller();
  if (!c) co_return;
  // Remembered before the wait: if any of these has changed afterwards, the routine ends without
  // moving anything.
  const int32_t location = c->currLocationInd(), played = c->levelsPlayed();
  const Level::State ended = won ? Level::State::win : Level::State::lose;
  co_await platform::WaitForSecondsRealtime{won ? kWinMoveOnDelay : kLoseMoveOnDelay};
  // Someone else may have moved on meanwhile (a developer jump, the player's continue).
  c = controller();
  if (!c || c->currLocationInd() != location || c->levelsPlayed() != played || c->state() != ended) co_return;
  if (won)
    c->ChangeLocation();
  else
    c->RestartLocation();
  CorvaneTools::ECSGame::Locations::MainMenuWindow::Show();
}

}  // namespace Keelhart
