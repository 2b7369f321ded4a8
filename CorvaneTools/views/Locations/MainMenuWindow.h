#pragma once
#include "CorvaneTools/ui/Windows.h"
#include "platform/core/Ref.h"
#include "platform/ui/Selectable.h"

namespace CorvaneTools::ECSGame::Locations {

/// The screen between levels: the level caption, the play button and the skins button.
class MainMenuWindow : public ui::Window {
 public:
  platform::Ref<platform::Button> _buttonPlay;
  /// Start on the touch-down of the play button instead of its click.
  bool playOnButtonDown = false;
  /// Optional: opens the skins window.
  platform::Ref<platform::Button> _buttonCustomization;

  /// Back to the menu: GoToMenu(), the main menu (of this type or a derived one) shown, the caption
  /// set from the locations view. Returns the window, or null when the stack has none.
  static MainMenuWindow* Show();
  /// The main menu window of the stack (this type or derived), or null.
  [[nodiscard]] static MainMenuWindow* Find();
  /// Whether a main menu window is shown.
  [[nodiscard]] static bool IsShown();

  void Awake() override;
  void OnDestroy() override;
  /// Hides the window and starts the level.
  virtual void OnPlayPressed();
  virtual void OnCustomizationPressed();

 private:
  uint64_t playToken_ = 0;
  uint64_t customizationToken_ = 0;
};

}  // namespace CorvaneTools::ECSGame::Locations
