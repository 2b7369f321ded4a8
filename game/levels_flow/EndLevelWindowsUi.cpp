/*
 * Builds the win and lose windows in code, from procedural sprites and plain rectangles. Small
 * helpers make shapes, rounded boxes and labels; the pill button, ad button, frame and star are
 * put together from those. BuildWin and BuildLose lay these out on a panel, add the window
 * component to the root and hand it the labels, buttons and parents it works with. The buttons and
 * windows also go into the returned struct. Siblings are created from back to front, so the order
 * of the calls decides what covers what.
 */
#include "game/levels_flow/EndLevelWindowsUi.h"

#include <string>

#include "CorvaneTools/ui/CVTButton.h"
#include "CorvaneTools/ui/TweenInTime.h"
#include "game/levels_flow/KeelhartEndLevelWindows.h"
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

using CorvaneTools::ECSGame::Locations::GainedRewardView;
using CorvaneTools::ECSGame::Locations::StarView;
using CorvaneTools::ECSGame::Locations::WatchAdButton;
using platform::RectTransform;
using platform::SceneObject;
using platform::TextAnchor;
using platform::UIFactory;
using platform::UIImage;
using platform::UIStyle;
using platform::UIText;

// Colours are red, green, blue and opacity from 0 to 1; the slot's opacity of 0.16 is what makes
// an unearned star faint.
constexpr glm::vec4 kWhite{1.0f, 1.0f, 1.0f, 1.0f};
constexpr glm::vec4 kTextShadow{0.04f, 0.10f, 0.24f, 0.45f};
constexpr glm::vec4 kWinRibbon{0.98f, 0.62f, 0.13f, 1.0f};
constexpr glm::vec4 kLoseRibbon{0.88f, 0.30f, 0.27f, 1.0f};
constexpr glm::vec4 kStarGold{1.0f, 0.80f, 0.16f, 1.0f};
constexpr glm::vec4 kStarRim{0.86f, 0.50f, 0.05f, 1.0f};
constexpr glm::vec4 kStarSlot{0.16f, 0.20f, 0.34f, 0.16f};

// A decorative image that keeps its sprite's proportions inside `size`. It takes no raycasts, so
// it cannot catch a tap meant for a button beneath it.
UIImage* Shape(SceneObject* parent, const std::string& name, glm::vec2 size, glm::vec4 color,
               std::shared_ptr<platform::Sprite> sprite, glm::vec2 position = {0, 0}) {
  UIImage* img = UIFactory::CreateImage(parent, name, size, color);
  img->sprite = std::move(sprite);
  img->preserveAspect = true;
  img->raycastTarget = false;
  img->rectTransform().SetAnchoredPosition(position);
  return img;
}

// Sliced drawing keeps the corners at `radius` while the middle stretches, so one sprite serves
// boxes of different sizes. Like Shape, it lets taps through.
UIImage* Rounded(SceneObject* parent, const std::string& name, glm::vec2 size, glm::vec4 color, int radius,
                 glm::vec2 position = {0, 0}) {
  UIImage* img = UIFactory::CreateImage(parent, name, size, color);
  img->sprite = platform::ProceduralSprites::RoundedRect(radius);
  img->type = UIImage::Type::Sliced;
  img->raycastTarget = false;
  img->rectTransform().SetAnchoredPosition(position);
  return img;
}

// The text shrinks to fit `box`, from `size` down to a third of it. The division is whole: 76 may
// shrink to 25, 112 to 37.
UIText* Label(SceneObject* parent, const std::string& name, const std::string& text, int size, glm::vec2 box,
              glm::vec4 color, glm::vec2 position = {0, 0}) {
  UIText* t = UIFactory::CreateLabel(parent, name, text, size, box, TextAnchor::MiddleCenter, true);
  t->color = color;
  t->raycastTarget = false;
  t->resizeTextForBestFit = true;
  t->resizeTextMaxSize = size;
  t->resizeTextMinSize = size / 3;
  t->rectTransform().SetAnchoredPosition(position);
  return t;
}

/// Keeps a shadow label saying what its front label says.
class ShadowOfText : public platform::Component {
 public:
  platform::Ref<UIText> front, shadow;
  // Copies one way, and only when the texts differ. Code that changes the title writes to the
  // front label alone; text put straight into the shadow is overwritten here.
  void LateUpdate() override {
    if (front && shadow && shadow->text != front->text) shadow->text = front->text;
  }
};

/// White bold text over a soft shadow below it; returns the front label.
UIText* ShadowedLabel(SceneObject* parent, const std::string& name, const std::string& text, int size, glm::vec2 box,
                      float drop, glm::vec2 position = {0, 0}) {
  // The position goes to a holder, so the two labels move as one. The shadow is made first and
  // therefore lies behind the front text.
  RectTransform& holder = UIFactory::CreateRect(parent, name, box, position);
  UIText* shadow = Label(&holder.sceneObject(), "Shadow", text, size, box, kTextShadow, {0, -drop});
  UIText* front = Label(&holder.sceneObject(), "Text", text, size, box, kWhite);
  auto* follow = holder.sceneObject().AddComponent<ShadowOfText>();
  follow->front = front;
  follow->shadow = shadow;
  return front;
}

/// A chunky pill button: a darker rim under the face, a press scale.
platform::Button* PillButton(SceneObject* parent, const char* name, const char* text, glm::vec2 size, glm::vec4 color,
                             int textSize, glm::vec2 position) {
  // A copy of the default style, so the changes below stay with this button.
  UIStyle style = UIStyle::Default();
  style.buttonTextSize = textSize;
  // Half the height makes the ends full half circles: a button 130 high gets a radius of 65.
  style.buttonRadius = static_cast<int>(size.y * 0.5f);
  RectTransform& holder = UIFactory::CreateRect(parent, name, size, position);
  // The rim has the face's size and sits 12 units lower, so only a strip in 72% of the face's
  // colour shows below it.
  Rounded(&holder.sceneObject(), "Rim", size, glm::vec4(glm::vec3(color) * 0.72f, 1.0f), style.buttonRadius, {0, -12});
  platform::Button* b = UIFactory::CreateButton(&holder.sceneObject(), "Button", text, size, color, style);
  b->sceneObject().AddComponent<CorvaneTools::ui::CVTButton>();
  b->sceneObject().AddComponent<CorvaneTools::ui::ButtonScale>()->scale = 1.08f;
  // The button's parent is the holder with the rim. Callers reach it through parent() when
  // something concerns the whole pill and not just its face.
  return b;
}

/// A pill button for a rewarded ad: a video badge at its left, the label beside it, a slow pulse.
platform::Button* AdButton(SceneObject* parent, const char* name, const char* text, glm::vec2 size, glm::vec2 position,
                           UIText** labelOut) {
  const UIStyle& style = UIStyle::Default();
  platform::Button* b = PillButton(parent, name, text, size, style.primaryColor, 80, position);
  SceneObject* face = &b->sceneObject();
  UIImage* badge = Rounded(face, "Video", {132, 96}, kWhite, 26);
  auto& brt = badge->rectTransform();
  // Anchored to the middle of the left edge, so x counts from there. For a height of 180 the
  // badge's centre is at 144 and its right side at 210; the label's left offset of 220 then leaves
  // a gap of 10.
  brt.SetAnchors({0.0f, 0.5f}, {0.0f, 0.5f});
  brt.SetAnchoredPosition({size.y * 0.5f + 54, 4});
  UIImage* play = Shape(&badge->sceneObject(), "Play", {54, 54}, style.primaryColor, platform::ProceduralSprites::Triangle(), {5, 0});
  play->rectTransform().SetLocalRotationZ(90.0f);
  // Relies on CreateButton giving the face a child named "Label" with a RectTransform; a change of
  // that name has to be followed here.
  auto& label = static_cast<RectTransform&>(face->FindChild("Label")->transform());
  label.SetOffsetMin({size.y * 0.5f + 130, 6});
  label.SetOffsetMax({-40, -6});
  // `labelOut` may be null when the caller has no use for the label.
  if (labelOut) *labelOut = label.sceneObject().GetComponent<UIText>();
  // The pulse scales the holder, so rim, face and badge swell together, and it stays apart from
  // the press scale, which sits on the button itself.
  auto* pulse = b->sceneObject().parent()->AddComponent<CorvaneTools::ui::TweenScale>();
  pulse->tgt = b->sceneObject().parent();
  pulse->tgtScale = 1.05f;
  pulse->duration = 1.2f;
  pulse->startsEnabled = true;
  return b;
}

/// The window's frame: the panel, the ribbon over its top edge with the outcome text. Returns the
/// panel's object; the ribbon's label goes to `title`.
SceneObject* Frame(SceneObject& root, glm::vec2 panelSize, float panelY, glm::vec4 ribbonColor, UIText** title) {
  // `title` must not be null: unlike the ad button's `labelOut`, it is written without a check.
  const UIStyle& style = UIStyle::Default();
  platform::EnsureRectTransform(root).Stretch();
  UIImage* panel = UIFactory::CreatePanel(&root, "Panel", panelSize, style);
  panel->rectTransform().SetAnchoredPosition({0, panelY});
  SceneObject* p = &panel->sceneObject();
  // The ribbon: a wide band with folded tails tucked behind it at both ends.
  RectTransform& ribbon = UIFactory::CreateRect(p, "Ribbon", {panelSize.x + 120, 250}, {0, panelSize.y * 0.5f});
  // For a panel 880 wide the band reaches 500 to each side of the centre. The tails, 190 wide and
  // centred at 490, reach 585, so 85 units of each stay visible, in a darker tone.
  const glm::vec4 tail(glm::vec3(ribbonColor) * 0.70f, 1.0f);
  for (float side : {-1.0f, 1.0f})
    Rounded(&ribbon.sceneObject(), side < 0 ? "Tail L" : "Tail R", {190, 190}, tail, 30,
            {side * (panelSize.x * 0.5f + 50), -44});
  Rounded(&ribbon.sceneObject(), "Shade", {panelSize.x + 120, 250}, glm::vec4(glm::vec3(ribbonColor) * 0.78f, 1.0f), 44,
          {0, -12});
  Rounded(&ribbon.sceneObject(), "Band", {panelSize.x + 120, 250}, ribbonColor, 44);
  *title = ShadowedLabel(&ribbon.sceneObject(), "Title", "LEVEL 1", 76, {panelSize.x - 20, 210}, 5);
  return p;
}

/// A star of the win window: a faint slot always, the gold star (with its rim) popping in when earned.
StarView* Star(SceneObject* parent, const char* name, float size, glm::vec2 position, float tilt) {
  RectTransform& holder = UIFactory::CreateRect(parent, name, {size, size}, position);
  // The tilt is on the holder, so slot, rim, gold and shine turn together.
  holder.SetLocalRotationZ(tilt);
  Shape(&holder.sceneObject(), "Slot", {size, size}, kStarSlot, platform::ProceduralSprites::Star());
  RectTransform& earned = UIFactory::CreateRect(&holder.sceneObject(), "Earned", {size, size});
  // The rim is larger than the star and a little lower, which makes it thicker at the bottom. At
  // size 280 it is 313.6 wide and 8.4 lower: its box stands out 8.4 above the gold one and 25.2
  // below.
  Shape(&earned.sceneObject(), "Rim", {size * 1.12f, size * 1.12f}, kStarRim, platform::ProceduralSprites::Star(), {0, -size * 0.03f});
  Shape(&earned.sceneObject(), "Gold", {size, size}, kStarGold, platform::ProceduralSprites::Star());
  Shape(&earned.sceneObject(), "Shine", {size * 0.16f, size * 0.16f}, glm::vec4(1, 1, 1, 0.85f),
        platform::ProceduralSprites::Circle(), {-size * 0.12f, size * 0.14f});
  earned.sceneObject().AddComponent<PopIn>();
  earned.sceneObject().SetActive(false);
  auto* view = holder.sceneObject().AddComponent<StarView>();
  // Only the earned part is given to the view. The slot lies outside it and stays visible while
  // that part is switched off.
  view->starParent = &earned.sceneObject();
  return view;
}

void BuildWin(SceneObject& root, EndLevelWindowsUi& ui) {
  const UIStyle& style = UIStyle::Default();
  constexpr glm::vec2 kPanel{880, 1080};
  UIText* title = nullptr;
  SceneObject* panel = Frame(root, kPanel, 10, kWinRibbon, &title);
  auto* w = root.AddComponent<KeelhartWinLevelWindow>();
  w->shownTextLabel = title;
  ui.win = w;

  RectTransform& stars = UIFactory::CreateRect(panel, "Stars", {760, 320}, {0, 270});
  // The outer stars are smaller, lower and leaned away from the middle one. Their views are not
  // kept here; the window gets just the row they stand in, so they have to stay below it.
  Star(&stars.sceneObject(), "Star 1", 210, {-250, -25}, 12);
  Star(&stars.sceneObject(), "Star 2", 280, {0, 20}, 0);
  Star(&stars.sceneObject(), "Star 3", 210, {250, -25}, -12);
  w->starsParent = &stars.sceneObject();

  Label(panel, "Reward Caption", "REWARD", 46, {600, 70}, style.mutedTextColor, {0, 80});
  RectTransform& reward = UIFactory::CreateRect(panel, "Reward", {620, 150}, {0, -20});
  Rounded(&reward.sceneObject(), "Well", {560, 140}, glm::vec4(0.16f, 0.20f, 0.34f, 0.08f), 70);
  Shape(&reward.sceneObject(), "Coin", {118, 118}, kWhite, platform::ProceduralSprites::Coin(), {-170, 0});
  UIText* amount = Label(&reward.sceneObject(), "Amount", "50", 112, {360, 140}, style.textColor, {60, 0});
  auto* rewardView = reward.sceneObject().AddComponent<GainedRewardView>();
  rewardView->rewardText = amount;
  // Unlike the ad button's pulse, this tween is not set to start by itself. It is set to one loop
  // and handed to the reward view.
  auto* bump = reward.sceneObject().AddComponent<CorvaneTools::ui::TweenScale>();
  bump->tgt = &reward.sceneObject();
  bump->tgtScale = 1.35f;
  bump->duration = 0.5f;
  bump->loopsCount = 1.0f;
  rewardView->tween = bump;
  w->rewardView = rewardView;

  RectTransform& buttons = UIFactory::CreateRect(panel, "Buttons", {kPanel.x, 420}, {0, -300});
  UIText* offer = nullptr;
  // The offer's label is passed on because the multiplier may be x2 as well as x3; the text here
  // is just the initial one.
  platform::Button* multiply = AdButton(&buttons.sceneObject(), "Multiply", "Get x3", {660, 180}, {0, 50}, &offer);
  // Sits on the holder, beside the pulse, and is told which button it serves.
  auto* ad = multiply->sceneObject().parent()->AddComponent<WatchAdButton>();
  ad->button = multiply;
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
  constexpr glm::vec2 kPanel{880, 1000};
  UIText* title = nullptr;
  SceneObject* panel = Frame(root, kPanel, 10, kLoseRibbon, &title);
  auto* w = root.AddComponent<KeelhartLoseLevelWindow>();
  w->shownTextLabel = title;
  ui.lose = w;

  // A broken-hull badge: a red disc with a white cross, over a soft shadow.
  RectTransform& badge = UIFactory::CreateRect(panel, "Badge", {300, 300}, {0, 220});
  Shape(&badge.sceneObject(), "Shadow", {300, 300}, glm::vec4(0.05f, 0.08f, 0.2f, 0.18f), platform::ProceduralSprites::Circle(), {0, -14});
  Shape(&badge.sceneObject(), "Disc", {280, 280}, style.dangerColor, platform::ProceduralSprites::Circle());
  Shape(&badge.sceneObject(), "Cross", {150, 150}, kWhite, platform::ProceduralSprites::Cross());
  // Unlike an earned star, the badge is left switched on, so it needs nothing but the window
  // itself to appear.
  badge.sceneObject().AddComponent<PopIn>();
  Label(panel, "Message", "Your ship sank!", 56, {720, 80}, style.mutedTextColor, {0, 10});

  RectTransform& buttons = UIFactory::CreateRect(panel, "Buttons", {kPanel.x, 420}, {0, -260});
  // No label is asked for, as this window keeps no reference to the button's text.
  platform::Button* cont = AdButton(&buttons.sceneObject(), "Continue", "CONTINUE", {660, 180}, {0, 50}, nullptr);
  auto* ad = cont->sceneObject().parent()->AddComponent<WatchAdButton>();
  ad->button = cont;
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
  // Switched off before its contents are added, so that a half-built window is not shown. The lose
  // window follows the same order.
  win->SetActive(false);
  BuildWin(*win, ui);
  SceneObject* lose = SceneObject::Create("LoseLevelWindow", &windowStack);
  lose->SetActive(false);
  BuildLose(*lose, ui);
  return ui;
}

}  // namespace Keelhart
