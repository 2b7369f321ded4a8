/*
 * Declares the panel component that fills the "Ads" tab under the module key "ADS". It holds
 * references to the tab's controls: two parents named for the ad SDKs, toggles for availability,
 * texts for the results, and buttons for choosing a source and for loading and showing ads. The
 * playing hooks and the two pressed handlers work on these shared fields, and RegisterTemplate
 * ties the panel to kTemplatePath.
 */
#pragma once
#include <string>

#include "CorvaneTools/devtools/DebugPanelItemView.h"
#include "platform/core/Ref.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/UIText.h"

namespace CorvaneTools::services {

/// The Ads tab of the developer panel: the source switch, availability, the mocked no-ads switch,
/// and buttons that show ads with counters of their results.
class AdsDebugView : public devtools::CVTModuleDebugPanel {
 public:
  static constexpr const char* kTemplatePath = "DebugPanel/AdsDebugView";

  platform::Ref<platform::SceneObject> maxSDKParent;
  platform::Ref<platform::SceneObject> gmaSDKParent;
  platform::Ref<platform::Toggle> rewardedAvailable;
  platform::Ref<platform::Toggle> interstitialAvailable;
  platform::Ref<platform::Toggle> mockedUnavailable;
  platform::Ref<platform::UIText> adSourceTitle;
  platform::Ref<platform::UIText> rewardedSuccesses;
  platform::Ref<platform::UIText> rewardedFails;
  platform::Ref<platform::UIText> interstitialSuccesses;
  platform::Ref<platform::UIText> internet;
  platform::Ref<platform::Button> realAds;
  platform::Ref<platform::Button> mockedAds;
  platform::Ref<platform::Button> omitAds;
  platform::Ref<platform::Button> showRewarded;
  platform::Ref<platform::Button> showInterstitial;
  platform::Ref<platform::Button> loadAd;
  // The counts belong to this component, so a newly created panel starts again from zero. Rewarded
  // ads are counted by success and by failure, interstitials by success alone.
  int rewardedSuccessesCount = 0;
  int rewardedFailsCount = 0;
  int interstitialSuccessesCount = 0;

  [[nodiscard]] std::string module() const override { return "ADS"; }
  [[nodiscard]] std::string tab() const override { return "Ads"; }
  [[nodiscard]] bool wholeTab() const override { return true; }
  void AwakePlaying() override;
  void OnEnablePlaying() override;
  void UpdatePlaying() override;

  void OnShowRewardedPressed();
  void OnShowInterstitialPressed();

  /// Registers the tab's template under kTemplatePath.
  static void RegisterTemplate();

 private:
  void RefreshButtons();
};

}  // namespace CorvaneTools::services
