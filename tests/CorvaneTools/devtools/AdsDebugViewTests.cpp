/*
 * Drives the ads debug tab the way a tester would and checks that its counters, toggles and
 * buttons follow the ads manager. The fixture starts the manager, which registers the view's
 * template, so Start must come before the template is loaded. The test first fails a mocked
 * rewarded ad, then simulates having no ads, and at last switches to the source that reports
 * success without showing anything.
 */
#include <gtest/gtest.h>

#include "CorvaneTools/devtools/AdsDebugView.h"
#include "platform/core/Application.h"
#include "tests/CorvaneTools/services/ads/AdsFixture.h"

namespace {

using namespace CorvaneTools::services;

class AdsDebugViewTest : public ads_test::AdsFixtureT<> {};

TEST_F(AdsDebugViewTest, SwitchesTheSourceAndCountsTheResultsOfTheAdsItShows) {
  Start(BuildModeType::Develop);
  const platform::Template* tpl = platform::Resources::Load(AdsDebugView::kTemplatePath);
  ASSERT_NE(tpl, nullptr) << "registered by the manager";
  auto* view = engine->Instantiate(*tpl, nullptr)->GetComponent<AdsDebugView>();
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->whereToShow().tab, "Ads");
  EXPECT_EQ(view->module(), "ADS");
  EXPECT_TRUE(view->wholeTab());
  UntilAdsLoaded();
  EXPECT_FALSE(view->maxSDKParent->activeSelf());
  EXPECT_EQ(view->adSourceTitle->text, "No ads source");
  EXPECT_FALSE(view->mockedAds->interactable) << "the current source";
  EXPECT_TRUE(view->rewardedAvailable->isOn());

  view->OnShowRewardedPressed();
  // The ad window needs some frames before its fail button can be found and pressed.
  Frames(30);
  engine->FindObjectOfType<RewardedNativeWindow>()->debugFailInstantly->Press();
  Frames(1);
  EXPECT_EQ(view->rewardedFails->text, "1");
  EXPECT_EQ(view->rewardedSuccesses->text, "0");

  view->mockedUnavailable->SetIsOn(true);
  EXPECT_TRUE(AdsSettings::instance().mockedAdsSimulateNoAds);
  // The setting changes at once, but the availability shown follows some frames later.
  Frames(30);
  EXPECT_FALSE(view->rewardedAvailable->isOn());

  view->omitAds->Press();
  EXPECT_EQ(manager->GetSourceType(), AdSourceType::omitShowingAndSuccess);
  EXPECT_FALSE(view->omitAds->interactable);
  EXPECT_TRUE(view->mockedAds->interactable);
  // This source shows no window, so one frame is enough for both successes to be counted.
  view->OnShowRewardedPressed();
  view->OnShowInterstitialPressed();
  Frames(1);
  EXPECT_EQ(view->rewardedSuccesses->text, "1");
  EXPECT_EQ(view->interstitialSuccesses->text, "1");
  EXPECT_EQ(view->internet->text, "ReachableViaLocalAreaNetwork");
}

}  // namespace
