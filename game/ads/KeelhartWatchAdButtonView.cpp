/*
 * Builds the watch-ad button in code and passes its requests to KeelhartAdsManager, whose answers
 * come back as onWatchFinished. Create puts the video mark and the loading ring in the same spot
 * and hands both to the view. Update then switches the ring on and off by availability, while
 * LoadingSpinner turns it. The callbacks given to the manager hold a Ref to the view, so a button
 * destroyed during an ad is skipped.
 */
#include "game/ads/KeelhartWatchAdButtonView.h"

#include <boost/describe/enum_to_string.hpp>
#include <cmath>
#include <glm/gtc/constants.hpp>
#include <string>

#include "CorvaneTools/ui/CVTButton.h"
#include "game/ads/KeelhartAdsManager.h"
#include "platform/core/Engine.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UIFactory.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UIText.h"

namespace Keelhart {

using CorvaneTools::services::AdType;

std::string KeelhartWatchAdButtonView::name() const {
  return boost::describe::enum_to_string(nameInAnalytics, "NONE");
}

void KeelhartWatchAdButtonView::Update() {
  if (platform::SceneObject* loading = adLoadingParent.get()) {
    const bool show = !available();
    // SetActive is called only on a change, not on every update.
    if (loading->activeSelf() != show) loading->SetActive(show);
  }
}

void KeelhartWatchAdButtonView::InterstitialShow() {
  KeelhartAdsManager* m = KeelhartAdsManager::instance;
  // Without a manager the request ends here and onWatchFinished is not raised.
  if (!m) return;
  platform::Ref<KeelhartWatchAdButtonView> self(this);
  m->ShowInterstitial(
      name(),
      [self] {
        if (auto* v = self.get()) v->onWatchFinished.Invoke(true);
      },
      [self] {
        if (auto* v = self.get()) v->onWatchFinished.Invoke(false);
      });
}

void KeelhartWatchAdButtonView::RewardedShow() {
  KeelhartAdsManager* m = KeelhartAdsManager::instance;
  if (!m) return;
  platform::Ref<KeelhartWatchAdButtonView> self(this);
  // Only a watched video is reported through this button.
  m->ShowRewarded(name(), [self] {
    if (auto* v = self.get()) v->onWatchFinished.Invoke(true);
  });
}

KeelhartWatchAdButtonView* KeelhartWatchAdButtonView::Create(platform::SceneObject* parent, const std::string& objectName,
                                                             const std::string& label, AdType type, glm::vec2 size) {
  const platform::UIStyle& style = platform::UIStyle::Default();
  platform::Engine::BuildScope scope(parent ? parent->engine() : platform::Engine::Current());
  platform::Button* b = platform::UIFactory::CreateButton(parent, objectName, label, size, style.primaryColor, style);
  platform::SceneObject* o = &b->sceneObject();
  o->AddComponent<CorvaneTools::ui::CVTButton>();
  o->AddComponent<CorvaneTools::ui::ButtonScale>()->scale = 1.08f;
  // The label leaves room on the left for the video mark.
  const float mark = size.y * 0.62f;
  // The label is the first child of the new button. At the default height of 150 the mark is 93
  // wide, so the text starts 141 from the left.
  if (auto* text = o->children().front()->GetComponent<platform::UIText>())
    text->rectTransform().SetOffsetMin({mark + 48, 8});

  // Measured from the button's centre: a width of 620 gives -310 + 28 + 46.5 = -235.5, which
  // leaves a margin of 28 left of the mark and 20 between it and the label.
  const glm::vec2 markPos{-size.x * 0.5f + 28 + mark * 0.5f, 0};
  platform::UIImage* videoMark = platform::UIFactory::CreateImage(o, "VideoMark", {mark, mark}, {1, 1, 1, 1});
  videoMark->sprite = platform::ProceduralSprites::Circle();
  videoMark->rectTransform().SetAnchoredPosition(markPos);
  // The images on the button take no raycasts, so they do not come between the pointer and the
  // button.
  videoMark->raycastTarget = false;
  platform::UIImage* play =
      platform::UIFactory::CreateImage(&videoMark->sceneObject(), "Play", {mark * 0.5f, mark * 0.34f}, style.primaryColor);
  play->sprite = platform::ProceduralSprites::Triangle();
  play->rectTransform().SetAnchoredPosition({mark * 0.05f, 0});
  // The quarter turn swaps the sides: 46.5 by 31.62 before it shows as 31.62 wide and 46.5 high.
  play->rectTransform().SetLocalEulerAngles({0, 0, 90});
  play->raycastTarget = false;

  // Eight dots fading round a ring, turned by the spinner.
  platform::RectTransform& spinnerRect = platform::UIFactory::CreateRect(o, "AdLoading", {mark, mark}, markPos);
  platform::SceneObject* spinner = &spinnerRect.sceneObject();
  constexpr int kDots = 8;
  for (int i = 0; i < kDots; ++i) {
    const float angle = glm::two_pi<float>() * static_cast<float>(i) / kDots;
    // Dividing by kDots - 1 lets the last dot reach full opacity: 0.25 for dot 0, 1 for dot 7. The
    // angle divides by kDots instead, or the last dot would land on the first.
    const float alpha = 0.25f + 0.75f * static_cast<float>(i) / (kDots - 1);
    platform::UIImage* dot = platform::UIFactory::CreateImage(spinner, "Dot" + std::to_string(i), {mark * 0.22f, mark * 0.22f},
                                                              {1, 1, 1, alpha});
    dot->sprite = platform::ProceduralSprites::Circle();
    // Sine for x and cosine for y start the ring at the top and run it clockwise, so the brightest
    // dot leads the turn. With a mark of 93 the dots reach 45.57 from the centre, just inside its
    // half of 46.5.
    dot->rectTransform().SetAnchoredPosition(glm::vec2(std::sin(angle), std::cos(angle)) * (mark * 0.38f));
    dot->raycastTarget = false;
  }
  spinner->AddComponent<LoadingSpinner>();
  spinner->SetActive(false);

  // The view sits on the button and not on the ring, so it still updates while the ring is
  // inactive and can switch it back on.
  auto* view = o->AddComponent<KeelhartWatchAdButtonView>();
  view->type = type;
  view->button = b;
  view->availableParent = &videoMark->sceneObject();
  view->adLoadingParent = spinner;
  return view;
}

void LoadingSpinner::Update() {
  // Subtracting turns clockwise, a full turn in 1.2 seconds at 300 degrees per second. The
  // remainder keeps the angle small, as a float that kept growing would lose precision and make
  // the motion jerky.
  angle_ = std::fmod(angle_ - speed * platform::Time::unscaledDeltaTime(), 360.0f);
  transform().SetLocalEulerAngles({0, 0, angle_});
}

}  // namespace Keelhart
