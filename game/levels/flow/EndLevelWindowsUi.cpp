#include "game/levels/flow/EndLevelWindowsUi.h"

#include <cmath>
#include <glm/gtc/constants.hpp>
#include <string>

#include "CorvaneTools/ui/CVTButton.h"
#include "CorvaneTools/ui/TweenInTime.h"
#include "game/ads/KeelhartWatchAdButtonView.h"
#include "game/levels/flow/KeelhartEndLevelWindows.h"
#include "game/ui/GameUiKit.h"
#include "game/ui/PopIn.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Sprite.h"
#include "platform/ui/UIFactory.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UIText.h"

namespace Keelhart {
namespace {

using gameui::kTextShadow;
using gameui::kWhite;
using gameui::Label;
using gameui::Rounded;
using gameui::ShadowedLabel;
using gameui::Shape;

using CorvaneTools::ECSGame::Locations::GainedRewardView;
using CorvaneTools::ECSGame::Locations::StarView;
using platform::RectTransform;
using platform::SceneObject;
using platform::TextAnchor;
using platform::UIFactory;
using platform::UIImage;
using platform::UIStyle;
using platform::UIText;

constexpr glm::vec4 kWinRibbon{0.98f, 0.62f, 0.13f, 1.0f};
constexpr glm::vec4 kLoseRibbon{0.88f, 0.30f, 0.27f, 1.0f};
constexpr glm::vec4 kStarGold{1.0f, 0.80f, 0.16f, 1.0f};
constexpr glm::vec4 kStarRim{0.86f, 0.50f, 0.05f, 1.0f};
constexpr glm::vec4 kStarSlot{0.16f, 0.20f, 0.34f, 0.16f};

}  // namespace

// The kit every window of the game is drawn with (declared in the header).

platform::Button* PillButton(SceneObject* parent, const char* name, const char* text, glm::vec2 size, glm::vec4 color,
                             int textSize, glm::vec2 position) {
  UIStyle style = UIStyle::Default();
  style.buttonTextSize = textSize;
  style.buttonRadius = static_cast<int>(size.y * 0.5f);
  RectTransform& holder = UIFactory::CreateRect(parent, name, size, position);
  Rounded(&holder.sceneObject(), "Rim", size, glm::vec4(glm::vec3(color) * 0.72f, 1.0f), style.buttonRadius, {0, -12});
  platform::Button* b = UIFactory::CreateButton(&holder.sceneObject(), "Button", text, size, color, style);
  b->sceneObject().AddComponent<CorvaneTools::ui::CVTButton>();
  b->sceneObject().AddComponent<CorvaneTools::ui::ButtonScale>()->scale = 1.08f;
  return b;
}

namespace {

/// A pill button for a rewarded ad: a video badge at its left (a spinner in its place while no ad
/// is ready), the label beside it, a slow pulse. The watch-ad view sits on the holder, so that
/// hiding it hides the whole button.
KeelhartWatchAdButtonView* AdButton(SceneObject* parent, const char* name, const char* text, glm::vec2 size,
                                    int textSize, glm::vec2 position, UIText** labelOut) {
  const UIStyle& style = UIStyle::Default();
  platform::Button* b = PillButton(parent, name, text, size, style.primaryColor, textSize, position);
  SceneObject* face = &b->sceneObject();
  const glm::vec2 markAt{size.y * 0.5f + 54, 4};
  UIImage* badge = Rounded(face, "Video", {132, 96}, kWhite, 26);
  auto& brt = badge->rectTransform();
  brt.SetAnchors({0.0f, 0.5f}, {0.0f, 0.5f});
  brt.SetAnchoredPosition(markAt);
  UIImage* play = Shape(&badge->sceneObject(), "Play", {54, 54}, style.primaryColor, platform::ProceduralSprites::Triangle(), {5, 0});
  play->rectTransform().SetLocalRotationZ(90.0f);
  // Eight dots fading round a ring, turned while the ad loads.
  RectTransform& spinner = UIFactory::CreateRect(face, "AdLoading", {96, 96});
  spinner.SetAnchors({0.0f, 0.5f}, {0.0f, 0.5f});
  spinner.SetAnchoredPosition(markAt);
  constexpr int kDots = 8;
  for (int i = 0; i < kDots; ++i) {
    const float angle = glm::two_pi<float>() * static_cast<float>(i) / kDots;
    const float alpha = 0.25f + 0.75f * static_cast<float>(i) / (kDots - 1);
    Shape(&spinner.sceneObject(), "Dot" + std::to_string(i), {22, 22}, glm::vec4(1, 1, 1, alpha),
          platform::ProceduralSprites::Circle(), glm::vec2(std::sin(angle), std::cos(angle)) * 36.0f);
  }
  spinner.sceneObject().AddComponent<LoadingSpinner>();
  spinner.sceneObject().SetActive(false);
  auto& label = static_cast<RectTransform&>(face->FindChild("Label")->transform());
  // Clear of the badge on the left and of the rounded end on the right.
  label.SetOffsetMin({size.y * 0.5f + 150, 6});
  label.SetOffsetMax({-size.y * 0.3f, -6});
  if (labelOut) *labelOut = label.sceneObject().GetComponent<UIText>();
  SceneObject* holder = b->sceneObject().parent();
  auto* pulse = holder->AddComponent<CorvaneTools::ui::TweenScale>();
  pulse->tgt = holder;
  pulse->tgtScale = 1.05f;
  pulse->duration = 1.2f;
  pulse->startsEnabled = true;
  auto* view = holder->AddComponent<KeelhartWatchAdButtonView>();
  view->type = CorvaneTools::services::AdType::RewardedVideo;
  view->button = b;
  view->availableParent = &badge->sceneObject();
  view->adLoadingParent = &spinner.sceneObject();
  return view;
}

}  // namespace

SceneObject* Frame(SceneObject& root, glm::vec2 panelSize, float panelY, glm::vec4 ribbonColor, UIText** title) {
  const UIStyle& style = UIStyle::Default();
  platform::EnsureRectTransform(root).Stretch();
  // The panel: an opaque face that stops presses, over a shadow that is only the strip peeking out
  // below it (a whole shadow under the face would be filled for nothing on a software rasteriser).
  RectTransform& panel = UIFactory::CreateRect(&root, "Panel", panelSize, {0, panelY});
  SceneObject* p = &panel.sceneObject();
  const float radius = static_cast<float>(style.panelRadius);
  Rounded(p, "Shadow", {panelSize.x + 12, radius * 2 + 12}, style.shadowColor, style.panelRadius + 6,
          {0, -panelSize.y * 0.5f + radius - style.shadowOffset});
  UIImage* face = Rounded(p, "Face", panelSize, style.panelColor, style.panelRadius);
  face->raycastTarget = true;
  // The ribbon: a band a little wider than the panel, its folded tails tucked behind both ends.
  const float band = panelSize.x + 80;
  RectTransform& ribbon = UIFactory::CreateRect(p, "Ribbon", {band, 230}, {0, panelSize.y * 0.5f});
  const glm::vec4 tail(glm::vec3(ribbonColor) * 0.70f, 1.0f);
  for (float side : {-1.0f, 1.0f}) {
    UIImage* t = Rounded(&ribbon.sceneObject(), side < 0 ? "Tail L" : "Tail R", {150, 150}, tail, 26,
                         {side * (band * 0.5f + 5), -50});
    t->rectTransform().SetLocalRotationZ(side * -8.0f);
  }
  // Its darker lower edge: a strip under the band's bottom, not a second band.
  Rounded(&ribbon.sceneObject(), "Shade", {band, 100}, glm::vec4(glm::vec3(ribbonColor) * 0.78f, 1.0f), 44, {0, -77});
  Rounded(&ribbon.sceneObject(), "Band", {band, 230}, ribbonColor, 44);
  *title = ShadowedLabel(&ribbon.sceneObject(), "Title", "LEVEL 1", 76, {band - 80, 200}, 5);
  return p;
}

namespace {

/// Hides the faint slot of a star while its earned look covers it (no pixel filled twice).
class SlotUnderEarned : public platform::Component {
 public:
  platform::Ref<SceneObject> slot;
  void OnEnable() override { Set(false); }
  void OnDisable() override { Set(true); }

 private:
  void Set(bool shown) {
    if (SceneObject* s = slot.get()) s->SetActive(shown);
  }
};

/// A star of the win window: a faint slot always, the gold star (with its rim) popping in when earned.
StarView* Star(SceneObject* parent, const char* name, float size, glm::vec2 position, float tilt) {
  RectTransform& holder = UIFactory::CreateRect(parent, name, {size, size}, position);
  holder.SetLocalRotationZ(tilt);
  UIImage* slot = Shape(&holder.sceneObject(), "Slot", {size, size}, kStarSlot, platform::ProceduralSprites::Star());
  RectTransform& earned = UIFactory::CreateRect(&holder.sceneObject(), "Earned", {size, size});
  Shape(&earned.sceneObject(), "Rim", {size * 1.12f, size * 1.12f}, kStarRim, platform::ProceduralSprites::Star(), {0, -size * 0.03f});
  Shape(&earned.sceneObject(), "Gold", {size, size}, kStarGold, platform::ProceduralSprites::Star());
  Shape(&earned.sceneObject(), "Shine", {size * 0.16f, size * 0.16f}, glm::vec4(1, 1, 1, 0.85f),
        platform::ProceduralSprites::Circle(), {-size * 0.12f, size * 0.14f});
  earned.sceneObject().AddComponent<PopIn>();
  earned.sceneObject().AddComponent<SlotUnderEarned>()->slot = &slot->sceneObject();
  earned.sceneObject().SetActive(false);
  auto* view = holder.sceneObject().AddComponent<StarView>();
  view->starParent = &earned.sceneObject();
  return view;
}

void BuildWin(SceneObject& root, EndLevelWindowsUi& ui) {
  const UIStyle& style = UIStyle::Default();
  // The panel grows downwards from a fixed top edge; `kDown` keeps the content where it was.
  constexpr glm::vec2 kPanel{840, 1120};
  constexpr float kDown = 20;
  UIText* title = nullptr;
  SceneObject* panel = Frame(root, kPanel, 10 - kDown, kWinRibbon, &title);
  auto* w = root.AddComponent<KeelhartWinLevelWindow>();
  // The panel and the ribbon over it with its tails, with a margin: the window scales down until
  // that fits the safe area, and no further.
  w->designSize = {1120, 1440};
  w->shownTextLabel = title;
  ui.win = w;

  RectTransform& stars = UIFactory::CreateRect(panel, "Stars", {760, 320}, {0, 270 + kDown});
  Star(&stars.sceneObject(), "Star 1", 210, {-250, -25}, 12);
  Star(&stars.sceneObject(), "Star 2", 280, {0, 20}, 0);
  Star(&stars.sceneObject(), "Star 3", 210, {250, -25}, -12);
  w->starsParent = &stars.sceneObject();

  Label(panel, "Reward Caption", "REWARD", 46, {600, 70}, style.mutedTextColor, {0, 80 + kDown});
  RectTransform& reward = UIFactory::CreateRect(panel, "Reward", {620, 150}, {0, -20 + kDown});
  Rounded(&reward.sceneObject(), "Well", {560, 140}, glm::vec4(0.16f, 0.20f, 0.34f, 0.08f), 70);
  Shape(&reward.sceneObject(), "Coin", {118, 118}, kWhite, platform::ProceduralSprites::Coin(), {-170, 0});
  UIText* amount = Label(&reward.sceneObject(), "Amount", "50", 112, {360, 140}, style.textColor, {60, 0});
  auto* rewardView = reward.sceneObject().AddComponent<GainedRewardView>();
  rewardView->rewardText = amount;
  auto* bump = reward.sceneObject().AddComponent<CorvaneTools::ui::TweenScale>();
  bump->tgt = &reward.sceneObject();
  bump->tgtScale = 1.35f;
  bump->duration = 0.5f;
  bump->loopsCount = 1.0f;
  rewardView->tween = bump;
  w->rewardView = rewardView;

  RectTransform& buttons = UIFactory::CreateRect(panel, "Buttons", {kPanel.x, 420}, {0, -300 + kDown});
  UIText* offer = nullptr;
  KeelhartWatchAdButtonView* ad = AdButton(&buttons.sceneObject(), "Multiply", "Get x3", {660, 180}, 80, {0, 50}, &offer);
  platform::Button* multiply = ad->button.get();
  w->xAdRewardForButton = ad;
  w->xAdRewardTitle = offer;
  platform::Button* next = PillButton(&buttons.sceneObject(), "Next", "NEXT", {420, 130}, style.secondaryColor, 64, {0, -150});
  w->nextLevelButton = next;
  w->buttonsParent = &buttons.sceneObject();
  ui.multiply = multiply;
  ui.next = next;
}

void BuildLose(SceneObject& root, EndLevelWindowsUi& ui) {
  const UIStyle& style = UIStyle::Default();
  constexpr glm::vec2 kPanel{840, 1040};
  constexpr float kDown = 20;
  UIText* title = nullptr;
  SceneObject* panel = Frame(root, kPanel, 10 - kDown, kLoseRibbon, &title);
  auto* w = root.AddComponent<KeelhartLoseLevelWindow>();
  w->designSize = {1120, 1360};
  w->shownTextLabel = title;
  ui.lose = w;

  // A broken-hull badge: a red disc with a white cross, over a soft shadow.
  RectTransform& badge = UIFactory::CreateRect(panel, "Badge", {300, 300}, {0, 220 + kDown});
  Shape(&badge.sceneObject(), "Shadow", {300, 300}, glm::vec4(0.05f, 0.08f, 0.2f, 0.18f), platform::ProceduralSprites::Circle(), {0, -14});
  Shape(&badge.sceneObject(), "Disc", {280, 280}, style.dangerColor, platform::ProceduralSprites::Circle());
  Shape(&badge.sceneObject(), "Cross", {150, 150}, kWhite, platform::ProceduralSprites::Cross());
  badge.sceneObject().AddComponent<PopIn>();
  Label(panel, "Message", "Your ship sank!", 56, {720, 80}, style.mutedTextColor, {0, 10 + kDown});

  RectTransform& buttons = UIFactory::CreateRect(panel, "Buttons", {kPanel.x, 420}, {0, -260 + kDown});
  KeelhartWatchAdButtonView* ad = AdButton(&buttons.sceneObject(), "Continue", "CONTINUE", {660, 180}, 66, {0, 50}, nullptr);
  platform::Button* cont = ad->button.get();
  w->continueForAdButton = ad;
  platform::Button* restart = PillButton(&buttons.sceneObject(), "Restart", "RESTART", {420, 130}, style.secondaryColor, 60, {0, -150});
  w->restartLevelButton = restart;
  w->buttonsParent = &buttons.sceneObject();
  ui.continueForAd = cont;
  ui.restart = restart;
}

}  // namespace

EndLevelWindowsUi BuildEndLevelWindowsUi(SceneObject& windowStack) {
  EndLevelWindowsUi ui;
  SceneObject* win = SceneObject::Create("WinLevelWindow", &windowStack);
  win->SetActive(false);
  BuildWin(*win, ui);
  SceneObject* lose = SceneObject::Create("LoseLevelWindow", &windowStack);
  lose->SetActive(false);
  BuildLose(*lose, ui);
  return ui;
}

}  // namespace Keelhart
