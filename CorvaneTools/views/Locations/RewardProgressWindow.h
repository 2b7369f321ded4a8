#pragma once
#include "CorvaneTools/views/Locations/EndLevelWindows.h"
#include "CorvaneTools/ECSGame/Locations/IRewardProgressSource.h"
#include "platform/ui/UIImage.h"

namespace CorvaneTools::ECSGame::Locations {

/// For games that give skin progress per win: fills the progress towards the next skin, offers more
/// of it for an ad, and goes on to the next level (or restarts it for an ad).
class RewardProgressWindow : public EndLevelWindow {
 public:
  enum class AdType { forWin = 0, forAd = 1 };

  platform::Ref<platform::Button> nextLevelButton;
  platform::Ref<services::WatchAdButtonView> multiplyRewardButton;
  /// Restarting costs an ad here.
  platform::Ref<services::WatchAdButtonView> restartLevelButton;
  platform::Ref<platform::UIImage> skinIco;
  platform::Ref<platform::UIImage> skinIcoFilled;
  platform::Ref<platform::UIText> progressText;
  /// A fill animation is running.
  bool showingAnim = false;

  /// The progress-skin collection of the root, when it offers these steps; else null.
  [[nodiscard]] static IRewardProgressSource* controller();
  /// Shows the window at once.
  static void Show();

  [[nodiscard]] std::string shownText() const override;
  void Created() override;
  void Activated() override;
  void OnDestroy() override;
  /// Shows the skin being earned filled to `value` (0 ... 1) and the value in percent.
  void UpdateFillValue(float value);
  /// Hides the window and goes on to the next level's main menu.
  void GoToNextLevel();
  /// The progress reached 100 %: the skins module's unlock window takes over.
  virtual void ShowUnlockWindow();

 private:
  platform::Routine Activating();
  platform::Routine MultiplyReward();
  platform::Routine GivingRewardAnimated(AdType type);
  void SetActive(platform::Component* c, bool active);
  platform::RoutineHandle activation_;
  platform::Event<>::Token nextToken_ = 0;
};

}  // namespace CorvaneTools::ECSGame::Locations
