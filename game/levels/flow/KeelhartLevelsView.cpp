/*
 * Opens the win and lose windows through the framework types' static Show, keeping no window
 * pointer here.
 */
#include "game/levels/flow/KeelhartLevelsView.h"

#include "CorvaneTools/views/Locations/EndLevelWindows.h"

namespace Keelhart {

void KeelhartLevelsView::ShowWinWindow() { CorvaneTools::ECSGame::Locations::WinLevelWindow::Show(); }

void KeelhartLevelsView::ShowLoseWindow() { CorvaneTools::ECSGame::Locations::LoseLevelWindow::Show(); }

}  // namespace Keelhart
