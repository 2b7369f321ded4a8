/*
 * Builds and drives a debug tab for the ads manager. A registered template creates the widgets in
 * code and stores them in the view's Ref fields; AwakePlaying then attaches handlers that pass
 * presses on to AdsManager. Results of shown ads come back through callbacks that only raise
 * counters, and UpdatePlaying later turns those counters and the manager's current state into
 * label texts and toggle positions. Widget slots and the manager are checked before use, so the
 * tab still works without a manager.
 */
#include "CorvaneTools/devtools/AdsDebugView.h"

#include <string>

#include "CorvaneTools/services/ads/AdsManager.h"
#include "platform/core/Application.h"
#include "platform/core/Template.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UIFactory.h"
#include "platform/ui/UIImage.h"

namespace CorvaneTools::services {
namespace {

// Every ads manager brings the tab's template along.
const bool g_adsDebugTabHook = (AdsManager::registerDebugTab = [] {
  // Registers only when nothing loads from the path, so a template already there is kept. The
  // comma expression stores this lambda during static initialisation and yields the true that
  // initialises the constant.
  if (!platform::Resources::Load(AdsDebugView::kTemplatePath)) AdsDebugView::RegisterTemplate();
}, true);

using platform::SceneObject;
using platform::TextAnchor;
using platform::UIFactory;

// An empty slot is skipped, and an equal text is not written again, which matters because
// UpdatePlaying calls this repeatedly with mostly unchanged strings.
void SetText(const platform::Ref<platform::UIText>& label, std::string text) {
  if (platform::UIText* t = label.get())
    if (t->text != text) t->text = std::move(text);
}

std::string ReachabilityName(platform::NetworkReachability r) {
  switch (r) {
    case platform::NetworkReachability::NotReachable: return "NotReachable";
    case platform::NetworkReachability::ReachableViaCarrierDataNetwork: return "ReachableViaCarrierDataNetwork";
    case platform::NetworkReachability::ReachableViaLocalAreaNetwork: return "ReachableViaLocalAreaNetwork";
  }
  // Reached only by a value outside the three named ones, which is shown as its number, so 7 gives
  // "7".
  return std::to_string(static_cast<int>(r));
}

std::string SourceTitle() {
  IAdsSource* sdk = AdsManager::adsSourceSDK();
  // The cast also accepts a null source, so having no source and having one that is not a
  // Component both end in "No ads source".
  auto* component = dynamic_cast<platform::Component*>(sdk);
  return component ? component->TypeName() : "No ads source";
}

}  // namespace

void AdsDebugView::AwakePlaying() {
  auto source = [this](const platform::Ref<platform::Button>& b, AdSourceType type) {
    if (platform::Button* button = b.get())
      button->onClick.Subscribe([this, type] {
        // The type is captured by value because the outer lambda's parameter no longer exists when
        // the button is pressed.
        if (AdsManager* m = AdsManager::instance) m->SetSourceType(type);
        // Refreshing here shows the new selection at once instead of at the next UpdatePlaying.
        RefreshButtons();
      });
  };
  source(realAds, AdSourceType::real);
  source(mockedAds, AdSourceType::mocked);
  source(omitAds, AdSourceType::omitShowingAndSuccess);
  // The getter and setter work on the same settings flag, so the view keeps no copy that could
  // drift from it.
  if (platform::Toggle* t = mockedUnavailable.get())
    AddToggle(t, [] { return AdsSettings::instance().mockedAdsSimulateNoAds; },
              [](bool on) { AdsSettings::instance().mockedAdsSimulateNoAds = on; });
  if (platform::Button* b = showRewarded.get()) b->onClick.Subscribe([this] { OnShowRewardedPressed(); });
  if (platform::Button* b = showInterstitial.get()) b->onClick.Subscribe([this] { OnShowInterstitialPressed(); });
  SetText(adSourceTitle, SourceTitle());
}

void AdsDebugView::OnEnablePlaying() {
  CVTModuleDebugPanel::OnEnablePlaying();
  // This build carries neither ad network: their sections stay hidden.
  for (const auto* parent : {&maxSDKParent, &gmaSDKParent})
    if (SceneObject* o = parent->get()) o->SetActive(false);
  // Read again on enabling, since the source may have changed after AwakePlaying set the title.
  SetText(adSourceTitle, SourceTitle());
}

void AdsDebugView::RefreshButtons() {
  AdsManager* m = AdsManager::instance;
  // Without a manager the type comes from the settings, so the buttons still show a selection.
  const AdSourceType current = m ? m->GetSourceType() : AdsSettings::instance().typeInBuild();
  auto set = [current](const platform::Ref<platform::Button>& b, AdSourceType type) {
    // With mocked as the current type, "Mocked" is disabled while "Real" and "Omit" stay
    // pressable.
    if (platform::Button* button = b.get()) button->interactable = type != current;
  };
  set(realAds, AdSourceType::real);
  set(mockedAds, AdSourceType::mocked);
  set(omitAds, AdSourceType::omitShowingAndSuccess);
}

void AdsDebugView::UpdatePlaying() {
  RefreshButtons();
  AdsManager* m = AdsManager::instance;
  // Set without notifying, because this only displays state and must not look like a user's
  // change. Without a manager the toggle shows off.
  if (platform::Toggle* t = rewardedAvailable.get()) t->SetIsOnWithoutNotify(m && m->rewarded().available());
  if (platform::Toggle* t = interstitialAvailable.get()) t->SetIsOnWithoutNotify(m && m->interstitial().available());
  SetText(rewardedSuccesses, std::to_string(rewardedSuccessesCount));
  SetText(rewardedFails, std::to_string(rewardedFailsCount));
  SetText(interstitialSuccesses, std::to_string(interstitialSuccessesCount));
  SetText(internet, ReachabilityName(platform::Application::internetReachability()));
}

void AdsDebugView::OnShowRewardedPressed() {
  AdsManager* m = AdsManager::instance;
  if (!m) return;
  // The callback reaches the view through this Ref and checks it, so a result that arrives after
  // the view is gone is dropped.
  platform::Ref<AdsDebugView> self(this);
  m->rewarded().Show(std::function<void(bool)>([self](bool success) {
    // The conditional yields the chosen counter itself, not a copy, so the increment lands in the
    // view.
    if (AdsDebugView* v = self.get()) ++(success ? v->rewardedSuccessesCount : v->rewardedFailsCount);
  }));
}

void AdsDebugView::OnShowInterstitialPressed() {
  AdsManager* m = AdsManager::instance;
  if (!m) return;
  platform::Ref<AdsDebugView> self(this);
  // This callback carries no result, so each call counts as a success and there is no fail
  // counter.
  m->interstitial().Show([self] {
    if (AdsDebugView* v = self.get()) ++v->interstitialSuccessesCount;
  });
}

void AdsDebugView::RegisterTemplate() {
  platform::Resources::Register(kTemplatePath, [](SceneObject& root) {
    // Light text: the tab sits on the developer panel's dark background.
    platform::UIStyle style = platform::UIStyle::Default();
    style.textColor = {0.93f, 0.94f, 0.97f, 1.0f};
    style.mutedTextColor = {0.62f, 0.66f, 0.74f, 1.0f};
    platform::EnsureRectTransform(root).Stretch();
    auto* view = root.AddComponent<AdsDebugView>();
    // Rows from the top of the tab, each 1000 wide.
    float y = -40;
    // Rows share the cursor y, so the order of the calls is the order on screen. The first row, 50
    // high, is centred at -40 - 25 = -65 and moves y to -114; the next, 110 high, is centred at
    // -169.
    auto row = [&](const std::string& name, float height) {
      platform::RectTransform& r = UIFactory::CreateRect(&root, name, {1000, height});
      r.SetAnchors({0.5f, 1}, {0.5f, 1});
      r.SetAnchoredPosition({0, y - height * 0.5f});
      y -= height + 24;
      return &r.sceneObject();
    };
    auto buttons = [&](SceneObject* parent, std::initializer_list<std::pair<const char*, platform::Ref<platform::Button>*>> list,
                       glm::vec4 color) {
      // Each button gets an equal share of the 1000 units less a gap of 16. Three buttons are
      // about 317.3 wide, with centres at about -333.3, 0 and 333.3.
      const float width = 1000.0f / static_cast<float>(list.size()) - 16;
      float x = -500 + width * 0.5f + 8;
      for (const auto& [label, slot] : list) {
        platform::Button* b = UIFactory::CreateButton(parent, label, label, {width, 110}, color, style);
        platform::RectOf(*b).SetAnchoredPosition({x, 0});
        *slot = b;
        x += width + 16;
      }
    };
    // A caption at the left and its value at the right; a long value shrinks rather than being cut.
    auto counter = [&](const char* caption, platform::Ref<platform::UIText>* slot, float captionWidth = 700) {
      SceneObject* r = row(caption, 60);
      UIFactory::CreateLabel(r, "Caption", caption, 40, {captionWidth, 60}, TextAnchor::MiddleLeft, false, style)
          ->rectTransform()
          .SetAnchoredPosition({-500 + captionWidth * 0.5f, 0});
      // Caption and value split the row: 700 leaves 300 for the value, with centres at -150 and
      // 350. A caption of 260 leaves 740 for the long reachability names.
      const float valueWidth = 1000 - captionWidth;
      platform::UIText* value = UIFactory::CreateLabel(r, "Value", "0", 40, {valueWidth, 60}, TextAnchor::MiddleRight, true, style);
      value->rectTransform().SetAnchoredPosition({500 - valueWidth * 0.5f, 0});
      value->horizontalOverflow = platform::UIText::HorizontalWrap::Overflow;
      value->resizeTextForBestFit = true;
      value->resizeTextMinSize = 22;
      value->resizeTextMaxSize = 40;
      *slot = value;
    };

    // The source in use is the button that cannot be pressed; the title below names the real
    // network, which is what "No ads source" is about.
    UIFactory::CreateLabel(row("SourceCaption", 50), "Caption", "Ads come from", 34, {1000, 50}, TextAnchor::MiddleLeft, false,
                           style)
        ->color = style.mutedTextColor;
    buttons(row("Sources", 110), {{"Real", &view->realAds}, {"Mocked", &view->mockedAds}, {"Omit", &view->omitAds}},
            style.secondaryColor);
    counter("Real ad network", &view->adSourceTitle, 400);
    // Replaces the "0" that counter puts in each value label, until AwakePlaying sets the real
    // title.
    view->adSourceTitle->text = "No ads source";
    view->rewardedAvailable = UIFactory::CreateToggle(row("RewardedAvailable", 70), "Toggle", "Rewarded available", {1000, 70}, style);
    // Display only: UpdatePlaying sets its state, so the user must not be able to flip it.
    view->rewardedAvailable->interactable = false;
    view->interstitialAvailable =
        UIFactory::CreateToggle(row("InterstitialAvailable", 70), "Toggle", "Interstitial available", {1000, 70}, style);
    view->interstitialAvailable->interactable = false;
    view->mockedUnavailable = UIFactory::CreateToggle(row("MockedUnavailable", 70), "Toggle", "Mocked ads: none available", {1000, 70}, style);
    buttons(row("Show", 110),
            {{"Rewarded", &view->showRewarded}, {"Interstitial", &view->showInterstitial}, {"Load ad", &view->loadAd}},
            style.primaryColor);
    counter("Rewarded successes", &view->rewardedSuccesses);
    counter("Rewarded fails", &view->rewardedFails);
    counter("Interstitial successes", &view->interstitialSuccesses);
    counter("Internet", &view->internet, 260);
    // The label's parent is the row object, so OnEnablePlaying hides the whole row. As the last
    // two rows, these leave no hole in the layout when hidden.
    view->maxSDKParent = UIFactory::CreateLabel(row("MaxSDK", 60), "Label", "AppLovin MAX", 40, {1000, 60}, TextAnchor::MiddleCenter, false, style)->sceneObject().parent();
    view->gmaSDKParent = UIFactory::CreateLabel(row("GmaSDK", 60), "Label", "Google Mobile Ads", 40, {1000, 60}, TextAnchor::MiddleCenter, false, style)->sceneObject().parent();
  });
}

}  // namespace CorvaneTools::services
