#pragma once
#include <string>
#include <vector>

#include "CorvaneTools/devtools/DebugPanelItemView.h"
#include "platform/core/Ref.h"

namespace platform {
class Button;
class SceneObject;
class Toggle;
class UIText;
}  // namespace platform

namespace CorvaneTools::devtools {

/// Reset the world (after closing every window) and mail the save to the developers.
class GameRootDebugView : public ECSModuleDebugPanel {
 public:
  static constexpr const char* kTemplatePath = "DebugPanel/GameRootDebugView";
  platform::Ref<platform::Button> resetButton;
  [[nodiscard]] std::string module() const override { return "ECS_GAMEROOT"; }
  [[nodiscard]] std::string tab() const override { return "ECS"; }
  void OnEnablePlaying() override;
  static void Reset();
  static void EmailSave();
};

/// The game clock's speed: 0.25 to 8 times.
class GameTimeDebugView : public ECSModuleDebugPanel {
 public:
  static constexpr const char* kTemplatePath = "DebugPanel/GameTimeDebugView";
  static constexpr float kSpeeds[] = {0.25f, 0.5f, 1, 2, 4, 8};
  platform::Ref<platform::UIText> speed;
  /// One a speed, in kSpeeds order; the chosen one is green.
  std::vector<platform::Ref<platform::Button>> speedButtons;
  /// Whether the on-screen play/pause control is wanted; locked in release builds.
  platform::Ref<platform::Toggle> showPauseToggle;
  /// Hidden in play; marks what release builds lock.
  platform::Ref<platform::SceneObject> disabledByReleaseMarker;
  [[nodiscard]] std::string module() const override { return "ECS_GAME_TIME"; }
  [[nodiscard]] std::string tab() const override { return "ECS"; }
  void AwakePlaying() override;
  void UpdatePlaying() override;
  static void SetSpeed(float speed);
};

/// The player's money, multiplied or divided by ten.
class PlayerMoneyDebugView : public ECSModuleDebugPanel {
 public:
  static constexpr const char* kTemplatePath = "DebugPanel/PlayerMoneyDebugView";
  platform::Ref<platform::UIText> amount;
  [[nodiscard]] std::string module() const override { return "ECS_PLAYER_MONEY"; }
  [[nodiscard]] std::string tab() const override { return "ECS"; }
  void UpdatePlaying() override;
  static void Multiply(double multiplier);
};

/// Jump to the previous or next location, or end the current one.
class LocationsDebugView : public ECSModuleDebugPanel {
 public:
  static constexpr const char* kTemplatePath = "DebugPanel/LocationsDebugView";
  platform::Ref<platform::UIText> location;
  [[nodiscard]] std::string module() const override { return "ECS_LOCATIONS"; }
  [[nodiscard]] std::string tab() const override { return "ECS"; }
  void UpdatePlaying() override;
  /// Changes to the current location index + step.
  static void Step(int step);
  static void Win();
  static void Lose();
};

/// Colours the button of the game's current speed green and the others grey.
void ShowCurrentSpeed(const std::vector<platform::Ref<platform::Button>>& buttons, const float* speeds, size_t count);

/// Registers the templates of the standard items (and of the Config and Logs tabs) under their paths.
void RegisterStandardDebugItems();

}  // namespace CorvaneTools::devtools
