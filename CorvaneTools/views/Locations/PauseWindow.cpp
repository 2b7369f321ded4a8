/*
 * Stops the game clock while a level is interrupted and gives it back when the window goes.
 * PauseOnBackKey polls the keys each frame and calls OnBackPressed(), which either resumes or, if
 * CanPause() allows, shows the window. The clock is tied to OnEnable() and OnDisable() rather than
 * to the buttons, so the press handlers just hide the window. Restarting goes through the levels
 * controller and ends in the main menu.
 */
#include "CorvaneTools/views/Locations/PauseWindow.h"

#include "CorvaneTools/ECSGame/GameRoot.h"
#include "CorvaneTools/views/Locations/CoreGameView.h"
#include "CorvaneTools/ECSGame/Locations/LocationsController.h"
#include "CorvaneTools/views/Locations/LocationsView.h"
#include "CorvaneTools/views/Locations/MainMenuWindow.h"
#include "platform/ui/Input.h"

namespace CorvaneTools::ECSGame::Locations {
namespace {

WinnableLocationsController* Levels() {
  GameRoot* r = GameRoot::instance;
  return r ? r->Get<WinnableLocationsController>() : nullptr;
}

}  // namespace

PauseWindow* PauseWindow::Find() { return ui::Windows::Get<PauseWindow>(nullptr, true); }

bool PauseWindow::IsShown() {
  PauseWindow* w = Find();
  return w && w->shown();
}

namespace {
// The hook is null until a panel fills it in, which counts as no panel open.
bool PanelOpen() { return PauseWindow::panelOpenRecently && PauseWindow::panelOpenRecently(); }
}  // namespace

bool PauseWindow::CanPause() { return CoreGameView::isPlaying() && !ui::Windows::anyShown() && !PanelOpen(); }

PauseWindow* PauseWindow::Show() {
  PauseWindow* w = Find();
  if (w) w->SetShown(true);
  return w;
}

void PauseWindow::OnBackPressed() {
  // The developer panel over the game has the keys (and expects the clock to stay stopped).
  if (PanelOpen()) return;
  // The resume case comes before CanPause(), which refuses while a window is shown.
  if (PauseWindow* w = Find(); w && w->shown()) {
    w->OnResumePressed();
    return;
  }
  if (CanPause()) Show();
}

void PauseWindow::Awake() {
  if (platform::Button* b = resumeButton.get()) resumeToken_ = b->onClick.Subscribe([this] { OnResumePressed(); });
  if (platform::Button* b = restartButton.get()) restartToken_ = b->onClick.Subscribe([this] { OnRestartPressed(); });
}

void PauseWindow::OnDestroy() {
  if (platform::Button* b = resumeButton.get()) b->onClick.Unsubscribe(resumeToken_);
  if (platform::Button* b = restartButton.get()) b->onClick.Unsubscribe(restartToken_);
}

void PauseWindow::OnEnable() {
  if (platform::UIText* t = captionLabel.get()) {
    // Read at each enable, since the level may have changed since the last pause; with no view or
    // no name the caption is cleared.
    LocationsView* v = LocationsView::instance();
    t->text = (v ? v->LocationName() : std::nullopt).value_or("");
  }
  // Paired with Give() in OnDisable(); an override of either method has to keep the pair intact.
  pause_.Take();
}

// However the window goes (its buttons, another window over it, a jump to another level), the
// clock is given back.
void PauseWindow::OnDisable() { pause_.Give(); }

void PauseWindow::OnResumePressed() { SetShown(false); }

void PauseWindow::OnRestartPressed() {
  // Hiding comes first, so the pause window is not left standing over the main menu that
  // RestartLevel() opens.
  SetShown(false);
  RestartLevel();
}

void PauseWindow::RestartLevel() {
  // Static and independent of a pause window. The location restarts before the menu opens, because
  // MainMenuWindow::Show() reads the location name for its caption; without a controller the menu
  // is still shown.
  if (WinnableLocationsController* c = Levels()) c->RestartLocation();
  MainMenuWindow::Show();
}

void PauseOnBackKey::Update() {
  // One test for both keys: if they go down in the same frame, two calls would open the pause
  // window and resume at once.
  if (platform::Input::GetKeyDown(platform::KeyCode::Escape) || platform::Input::GetKeyDown(platform::KeyCode::AppBack))
    PauseWindow::OnBackPressed();
}

}  // namespace CorvaneTools::ECSGame::Locations
