/*
 * Runs the menu shown between levels and passes its presses on to the levels controller and the
 * skins window. Show() is the way in: it sends the controller to the menu, then reveals the window
 * and copies the location name into the caption. Awake() wires the buttons, and OnPlayPressed()
 * hides the window again before play starts. The controller, the locations view and the window
 * itself are looked up on demand, and a missing one skips its step.
 */
#include "CorvaneTools/views/Locations/MainMenuWindow.h"

#include <functional>

#include "CorvaneTools/ECSGame/GameRoot.h"
#include "CorvaneTools/views/Locations/LevelBasedView.h"
#include "CorvaneTools/views/Locations/LocationsView.h"
#include "CorvaneTools/views/Skins/SkinsWindow.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/PointerEvents.h"

namespace CorvaneTools::ECSGame::Locations {
namespace {

/// Beside the play button: runs the action on a touch-down while the button is usable.
class PressOnPointerDown : public platform::Component, public platform::IPointerDownHandler {
 public:
  std::function<void()> action;
  platform::Ref<platform::Button> button;
  void OnPointerDown(platform::PointerEventData& /*e*/) override {
    platform::Button* b = button.get();
    // The usable state is tested here because this handler gets the touch itself and does not go
    // through the button's onClick.
    if (action && b && b->IsInteractable()) action();
  }
};

WinnableLocationsController* Levels() {
  GameRoot* r = GameRoot::instance;
  return r ? r->Get<WinnableLocationsController>() : nullptr;
}

}  // namespace

MainMenuWindow* MainMenuWindow::Find() { return ui::Windows::Get<MainMenuWindow>(nullptr, true); }

bool MainMenuWindow::IsShown() {
  MainMenuWindow* w = Find();
  return w && w->shown();
}

MainMenuWindow* MainMenuWindow::Show() {
  // Done before the window lookup, so the controller goes to the menu even when the stack has no
  // menu window.
  if (WinnableLocationsController* c = Levels()) c->GoToMenu();
  MainMenuWindow* w = Find();
  if (!w) return nullptr;
  w->SetShown(true);
  LocationsView* v = LocationsView::instance();
  const std::optional<std::string> name = v ? v->LocationName() : std::nullopt;
  // Without a view or a name the caption keeps its earlier text.
  if (name) LevelBasedView::SetLevelText(*name);
  return w;
}

void MainMenuWindow::Awake() {
  if (platform::Button* play = _buttonPlay.get()) {
    // Read once, here: changing the flag after Awake() has no effect. The branches exclude each
    // other, so one tap cannot start the level on both touch-down and click.
    if (playOnButtonDown) {
      auto* down = play->sceneObject().AddComponent<PressOnPointerDown>();
      down->button = play;
      down->action = [this] { OnPlayPressed(); };
    } else {
      playToken_ = play->onClick.Subscribe([this] { OnPlayPressed(); });
    }
  }
  if (platform::Button* skins = _buttonCustomization.get())
    customizationToken_ = skins->onClick.Subscribe([this] { OnCustomizationPressed(); });
}

void MainMenuWindow::OnDestroy() {
  if (platform::Button* play = _buttonPlay.get()) play->onClick.Unsubscribe(playToken_);
  if (platform::Button* skins = _buttonCustomization.get()) skins->onClick.Unsubscribe(customizationToken_);
}

void MainMenuWindow::OnPlayPressed() {
  SetShown(false);
  if (WinnableLocationsController* c = Levels()) c->Play();
}

void MainMenuWindow::OnCustomizationPressed() {
  // The locations view gets to open the skins window its own way; the direct call covers scenes
  // without that view.
  if (LocationsView* v = LocationsView::instance())
    v->ShowSkinsWindow();
  else
    SkinsWindow::Show();
}

}  // namespace CorvaneTools::ECSGame::Locations
