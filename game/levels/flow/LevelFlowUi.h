#pragma once
#include "game/levels/flow/EndLevelWindowsUi.h"
#include "game/levels/flow/PauseWindowUi.h"
#include "game/ui/GameScreenUi.h"
#include "platform/core/Ref.h"
#include "platform/core/Template.h"
#include "game/money/KeelhartMoneyUi.h"

namespace platform {
class Engine;
class SceneObject;
class Button;
class UIText;
}  // namespace platform

namespace CorvaneTools {
class Joystick;
namespace ui {
class MoneySoakEffect;
}
}  // namespace CorvaneTools

namespace Keelhart {

class ArtJoystick;
class KeelhartCoreGameView;
class KeelhartMainMenuWindow;
class KeelhartWindows;

/// The main menu in the game's style: the level caption big at the top, a pulsing PLAY button and a
/// SKINS button at the bottom, a hint that a tap anywhere starts. Only the buttons catch pointers,
/// so a tap elsewhere reaches the joystick area behind the window stack.
struct MainMenuUi {
  platform::Ref<KeelhartMainMenuWindow> window;
  platform::Ref<platform::Button> play;
  platform::Ref<platform::Button> skins;
  /// The level caption (held by the LevelBasedView on the window).
  platform::Ref<platform::UIText> caption;
};

/// Builds the menu under the window stack's object, hidden (MainMenuWindow::Show shows it). Call
/// it inside the scene's build scope, before the stack wakes, so that the stack collects it.
MainMenuUi BuildMainMenuUi(platform::SceneObject& windowStack);
/// The same menu as a template, registered under the resource path "KeelhartMainMenuWindow"; the
/// stack makes it on first use: Windows::Get<KeelhartMainMenuWindow>(&MainMenuWindowTemplate()).
const platform::Template& MainMenuWindowTemplate();

/// The screen-wide touch area: an invisible full-screen target carrying the art joystick (which
/// starts levels from the menu; its own base and knob stay hidden unless Show() is called) and the
/// steering joystick with its events (its base, with an arrow that turns to the drag, and knob
/// appear under the finger). Place it before the window stack in the same canvas (or in a canvas
/// drawn below), so that windows stay on top of it.
ArtJoystick* BuildArtJoystickArea(platform::SceneObject& canvas);

/// The whole UI of the level flow, as the game scene places it.
struct LevelFlowUi {
  platform::Ref<ArtJoystick> joystick;
  /// The steering joystick on the same area (its JoystickEvents beside it).
  platform::Ref<CorvaneTools::Joystick> stick;
  platform::Ref<KeelhartWindows> windows;
  MainMenuUi menu;
  /// The win and lose windows.
  EndLevelWindowsUi endLevel;
  /// The game screen (the ship's health bar along the top), shown while playing.
  platform::Ref<KeelhartCoreGameView> coreGame;
  /// Its pause button, restart offer and hints.
  GameScreenUi screen;
  /// The pause window.
  PauseWindowUi pause;
  /// The money counter at the top right, over the menu, the game screen and the windows.
  MoneyCounterUi money;
  /// The coins of a payment, drawn over everything else.
  platform::Ref<CorvaneTools::ui::MoneySoakEffect> soak;

  /// One overlay canvas: the joystick area at the back, the game screen, then the window stack
  /// (with its dim background and the main menu), the money counter and the coin effect. Opens its
  /// own build scope.
  static LevelFlowUi Build(platform::Engine& engine);
};

}  // namespace Keelhart
