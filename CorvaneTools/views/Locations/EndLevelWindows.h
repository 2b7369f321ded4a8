#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "CorvaneTools/views/Locations/RewardViews.h"
#include "CorvaneTools/services/ads/WatchAdButtonView.h"
#include "CorvaneTools/ui/Windows.h"
#include "platform/core/Ref.h"
#include "platform/core/Routine.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/UIText.h"

namespace CorvaneTools::ECSGame::Locations {

class WinnableLocationsController;
class LocationsView;

/// A window shown after a level: it clears the level caption while shown and names the level with
/// what became of it.
class EndLevelWindow : public ui::Window {
 public:
  /// Holds the window's buttons.
  platform::Ref<platform::SceneObject> buttonsParent;
  /// Optional: shows shownText().
  platform::Ref<platform::UIText> shownTextLabel;

  /// Whether the window offers ads at all.
  [[nodiscard]] static bool proposeAds();
  /// The root's winnable locations controller, or null.
  [[nodiscard]] static WinnableLocationsController* levelsController();

  /// The level's name; the windows add what became of it on a second line.
  [[nodiscard]] virtual std::string shownText() const;
  /// Runs each time the window becomes active.
  virtual void Activated();
  virtual void Created() {}
  /// Hides the window, sets the same level again and shows the main menu.
  virtual void OnRestartLevelPressed();

  void Awake() override { Created(); }
  void OnEnable() override { Activated(); }
  void Update() override;

 protected:
  void SetButtonsShown(bool shown);
  /// From a tap on `ad` until no ad is loading or on screen, `others` cannot be pressed: a choice
  /// made while the ad still loads would be taken at once and the ad's result ignored.
  void HoldWhileAdRuns(services::WatchAdButtonView* ad, std::vector<platform::Ref<platform::Button>> others);

 private:
  void SetHeldInteractable(bool interactable);
  std::vector<platform::Ref<platform::Button>> heldByAd_;
  bool adRunning_ = false;
};

/// The win window: the stars, the reward, the x2 or x3 offer for a rewarded ad, and next. Either
/// way the reward is paid by soaking, and then the next level's main menu follows.
class WinLevelWindow : public EndLevelWindow {
 public:
  static constexpr int MaxStarsCount = 3;

  platform::Ref<platform::Button> nextLevelButton;
  /// Optional: the ad that multiplies the reward.
  platform::Ref<services::WatchAdButtonView> xAdRewardForButton;
  /// The offer's title; {0} is the factor.
  std::string xAdRewardText = "Get x{0}";
  platform::Ref<platform::UIText> xAdRewardTitle;
  platform::Ref<GainedRewardView> rewardView;
  platform::Ref<platform::SceneObject> starsParent;
  /// Seconds before the window is shown.
  float showingDelay = 0.5f;
  /// Seconds before the first star.
  float starsAppearanceDelay = 0.2f;
  /// The three stars; found under starsParent at activation when they are not three.
  std::vector<platform::Ref<StarView>> stars;
  /// The ad factor, 2 or 3, chosen at every activation.
  int32_t xRewardForAd = 2;

  /// Shows the window (this type or derived) after its showingDelay of real time.
  static void Show();

  /// The money soak effect is playing (it has picked up a payment and not yet landed it all).
  [[nodiscard]] bool moneySoakIsPlaying() const;

  [[nodiscard]] std::string shownText() const override;
  void Created() override;
  void Activated() override;
  /// Hidden by another window (a level jump shows the menu), it holds the won level no longer.
  void OnDisable() override { HoldShownLevel(false); }
  void OnDestroy() override;
  /// Sets the reward on the reward view; finishes at once.
  virtual platform::Routine ShowingReward();
  /// Takes the plain reward.
  virtual void NextPressed();
  /// Pays moneyMultiplier x the level's win money, waits for the coins to land, then moves on to
  /// the next level's main menu.
  void ShowNextWindow(int32_t moneyMultiplier);

 private:
  platform::Routine Activating();
  platform::Routine XRewardAdWatched();
  platform::Routine NextWindow(int32_t moneyMultiplier);
  void OnXRewardAdWatched();
  /// Keeps the level just won on screen behind the window (see LocationsView::HoldShownLocation).
  void HoldShownLevel(bool hold);
  platform::RoutineHandle activation_;
  platform::Ref<LocationsView> heldView_;
  platform::Event<>::Token nextToken_ = 0;
  /// One payment per showing, whichever button came first.
  bool paying_ = false;
};

/// The lose window: continue the same level for a rewarded ad, or restart it from its menu.
class LoseLevelWindow : public EndLevelWindow {
 public:
  platform::Ref<services::WatchAdButtonView> continueForAdButton;
  platform::Ref<platform::Button> restartLevelButton;
  float showingDelay = 0.5f;

  static void Show();

  [[nodiscard]] std::string shownText() const override;
  void Created() override;
  void Activated() override;
  void OnDestroy() override;
  /// Hides the window; the level goes on where it was lost.
  virtual void OnContinueAdWatched();

 private:
  platform::Event<>::Token restartToken_ = 0;
};

}  // namespace CorvaneTools::ECSGame::Locations
