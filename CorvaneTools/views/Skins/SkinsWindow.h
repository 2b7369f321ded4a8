#pragma once
#include <cstdint>
#include <vector>

#include "CorvaneTools/views/Skins/detail/SkinsViews.h"
#include "CorvaneTools/services/ads/WatchAdButtonView.h"
#include "CorvaneTools/ui/Windows.h"

namespace CorvaneTools::ECSGame {

/// The skins window: one tab per skin kind, the tab's name as the header and its hint below.
/// Closing it goes back to the main menu.
class SkinsWindow : public ui::Window {
 public:
  /// The resource path of the template that makes the window when the stack has none.
  static constexpr const char* kResourcePath = "SkinsWindow";

  platform::Ref<platform::UIText> header;
  platform::Ref<platform::UIText> hint;
  /// Optional: a horizontal scroll over the tabs.
  platform::Ref<platform::ScrollRect> scrollRect;
  /// Optional.
  platform::Ref<ScrollArrowsView> scroll;
  platform::Ref<MoneySkinTabView> moneyTab;
  /// Optional.
  platform::Ref<ProgressSkinTabView> progressTab;
  /// Optional: wired to OnClosePressed.
  platform::Ref<platform::Button> closeButton;
  std::vector<platform::Ref<SkinsTabView>> tabs;
  int32_t activeTabIndex = 0;

  /// Shows the window of the stack, made from the "SkinsWindow" resource on first use. Null (with
  /// an error logged) when there is neither a window stack nor a way to make the window.
  static SkinsWindow* Show();
  /// The stack's skins window (this type or derived), or null.
  [[nodiscard]] static SkinsWindow* Find();
  /// A skins window exists in the stack and is shown.
  [[nodiscard]] static bool IsShown();

  /// Only the money tab is offered; the scroll is off.
  void Awake() override;
  void OnDestroy() override;
  void OnEnable() override { UpdateView(); }
  virtual void UpdateView();
  /// Hides the window and shows the main menu.
  void OnClosePressed() override;

 private:
  platform::Event<glm::vec2>::Token scrollToken_ = 0;
  platform::Event<>::Token closeToken_ = 0;
  platform::Ref<platform::ScrollRect> subscribedScroll_;
  platform::Ref<platform::Button> subscribedClose_;
};

/// Offers the progress skin that reached 100 %: owning it costs a rewarded ad; closing the window
/// declines it. Either way the progress starts over and the next level's menu follows.
class UnlockProgressSkinWindow : public ui::Window {
 public:
  static constexpr const char* kResourcePath = "UnlockProgressSkinWindow";

  platform::Ref<platform::UIImage> ico;
  platform::Ref<platform::UIImage> icoFilled;
  platform::Ref<services::WatchAdButtonView> unlockButton;
  platform::Ref<platform::Button> unlockFreeButton;
  /// Optional: wired to OnClosePressed.
  platform::Ref<platform::Button> closeButton;
  bool answerReceived = false;
  bool unlock = false;

  /// Shows the window of the stack, made from the "UnlockProgressSkinWindow" resource on first
  /// use; null (with an error logged) when it cannot be made.
  static UnlockProgressSkinWindow* Show();

  void Awake() override;
  void OnDestroy() override;
  void OnEnable() override;
  void OnAdWatched();
  /// Declines the skin; the waiting routine closes the window.
  void OnClosePressed() override;

 private:
  platform::Routine Offering();
  platform::Event<bool>::Token adToken_ = 0;
  platform::Event<>::Token closeToken_ = 0;
  platform::Ref<services::WatchAdButtonView> subscribedAd_;
  platform::Ref<platform::Button> subscribedClose_;
};

}  // namespace CorvaneTools::ECSGame
