#pragma once
#include <array>

#include "CorvaneTools/ECSGame/Controller.h"
#include "CorvaneTools/ui/Windows.h"
#include "game/rateus/RateUsData.h"
#include "platform/core/Event.h"
#include "platform/core/Ref.h"

namespace platform {
class Button;
class SceneObject;
class Template;
}  // namespace platform

namespace CorvaneTools::ECSGame {
class GameTimeController;
}

namespace Keelhart {

/// When to ask the player for a rating: after a win, with five minutes of play behind them, at
/// most three times and a day of game time apart; never again once they rated.
class KeelhartRateApp : public CorvaneTools::ECSGame::Controller {
 public:
  static constexpr float kMinOnlineSeconds = 300;
  static constexpr float kSecondsBetween = 86400;

  [[nodiscard]] int updateEvery() const override { return 30; }
  void InitDefault() override;
  void OnInited() override;

  [[nodiscard]] platform::ecs::Entity entity() const;
  [[nodiscard]] RateUsData data() const;
  [[nodiscard]] CorvaneTools::ECSGame::GameTimeController* TimeController() const;
  [[nodiscard]] float timeFromLastShown() const;
  [[nodiscard]] bool LastGameIsWin() const;
  /// The game opens the prompt by itself nowhere.
  [[nodiscard]] static constexpr bool ToShow() { return false; }

  [[nodiscard]] bool IsRateUsToShowPellion() const;
  void IncrementShown();
  void NeverShowAgain();
  /// Sets the total online time, to try out the five-minute rule.
  void SetDebugTime(int time);
};

/// One star of the prompt.
class RateStar : public platform::Component {
 public:
  platform::Ref<platform::SceneObject> ActiveStar;
  platform::Event<int> eSelected;
  int index = -1;
  void OnPressed() { eSelected.Invoke(index); }
};

/// The rate-us prompt: five stars, RATE and a close button.
class KeelhartRateUsWindow : public CorvaneTools::ui::Window {
 public:
  static constexpr const char* kTemplatePath = "KeelhartRateUsWindow";

  std::array<platform::Ref<RateStar>, 5> stars;
  platform::Ref<platform::Button> rateButton;
  platform::Ref<platform::Button> closeButton;
  platform::Ref<platform::SceneObject> hintText;
  /// Stars chosen; 0 when none.
  int lastIndex = 0;

  void Awake() override;
  void OnEnable() override;
  void SetStarActive(int index);
  void Rate();
  void CloseButtonPressed();
  void Close();

  /// The window's template in the game's style, registered under kTemplatePath.
  static const platform::Template& WindowTemplate();
};

}  // namespace Keelhart
