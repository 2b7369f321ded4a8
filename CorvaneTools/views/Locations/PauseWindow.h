#pragma once
#include "CorvaneTools/ECSGame/SoftPause.h"
#include "CorvaneTools/ui/Windows.h"
#include "platform/core/Ref.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/UIText.h"

namespace CorvaneTools::ECSGame::Locations {

/// The way out of a level being played: while it is shown the game clock stands still (a soft
/// pause that never lifts a pause held by someone else); RESUME plays on, RESTART plays the level
/// again from its main menu. It shows the level's caption.
class PauseWindow : public ui::Window {
 public:
  platform::Ref<platform::Button> resumeButton;
  platform::Ref<platform::Button> restartButton;
  /// Optional: the level's caption.
  platform::Ref<platform::UIText> captionLabel;

  /// Shows the pause window (of this type or a derived one); null when the stack has none.
  static PauseWindow* Show();
  [[nodiscard]] static PauseWindow* Find();
  [[nodiscard]] static bool IsShown();
  /// A level is being played and nothing else is open over it (no window, no developer panel).
  [[nodiscard]] static bool CanPause();
  /// Whether a panel over the game was open lately (the developer panel, which fills it in).
  static inline bool (*panelOpenRecently)() = nullptr;
  /// What Escape and the Back key do: the pause window when it can pause, RESUME when it is shown.
  static void OnBackPressed();
  /// The level again from its main menu: RestartLocation(), then the main menu (no window over it).
  static void RestartLevel();

  void Awake() override;
  void OnDestroy() override;
  void OnEnable() override;
  void OnDisable() override;
  virtual void OnResumePressed();
  /// Hides the window, restarts the location and shows its main menu (as the lose window's restart).
  virtual void OnRestartPressed();
  [[nodiscard]] const SoftPause& pause() const { return pause_; }

 private:
  SoftPause pause_;
  uint64_t resumeToken_ = 0, restartToken_ = 0;
};

/// Turns Escape and the Back key into PauseWindow::OnBackPressed(), each frame.
class PauseOnBackKey : public platform::Component {
 public:
  void Update() override;
};

}  // namespace CorvaneTools::ECSGame::Locations
