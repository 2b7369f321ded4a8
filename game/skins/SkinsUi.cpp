/*
 * Builds the skins windows and their slots in code, as templates, and supplies the behaviour this
 * game adds to the framework's views. Builder functions create the scene objects and hand the
 * parts to view components through their fields. At run time those views ask the root
 * MoneySkinController which skin is active or locked, and take names and pictures from TugSkins
 * and from two icon caches. One skin index runs through the settings lists, the caches and
 * TugSkins, so their orders must agree. AddSkinSettings fills the lists, while
 * RegisterSkinsWindows must have run before a window is built from its resource path.
 */
#include "game/skins/SkinsUi.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <optional>
#include <string>

#include "CorvaneTools/ui/CVTButton.h"
#include "CorvaneTools/ui/TweenInTime.h"
#include "game/ads/KeelhartWatchAdButtonView.h"
#include "game/skins/KeelhartSkinConfigs.h"
#include "game/money/KeelhartMoneyUi.h"
#include "game/skins/TugSkins.h"
#include "game/ui/GameUiKit.h"
#include "game/ui/PopIn.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Template.h"
#include "platform/render/Texture.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Sprite.h"
#include "platform/ui/UIFactory.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UIText.h"

namespace Keelhart {

using CorvaneTools::ECSGame::MoneySkinsViewConfig;
using CorvaneTools::ECSGame::MoneySkinTabView;
using CorvaneTools::ECSGame::MoneySkinViewConfig;
using CorvaneTools::ECSGame::ProgressSkinItemView;
using CorvaneTools::ECSGame::ProgressSkinsViewConfig;
using CorvaneTools::ECSGame::ProgressSkinTabView;
using CorvaneTools::ECSGame::ProgressSkinViewConfig;
using CorvaneTools::ECSGame::RootController;
using CorvaneTools::ECSGame::UnlockProgressSkinWindow;
using platform::RectTransform;
using platform::SceneObject;
using platform::TextAnchor;
using platform::UIFactory;
using platform::UIImage;
using platform::UIStyle;
using platform::UIText;

namespace {

using gameui::kTextShadow;
using gameui::kWhite;
using gameui::Label;
using gameui::Rounded;
using gameui::ShadowedLabel;
using gameui::Shape;

constexpr glm::vec4 kRibbon{0.56f, 0.36f, 0.93f, 1.0f};
constexpr glm::vec4 kCardFace{0.93f, 0.95f, 0.99f, 1.0f};
constexpr glm::vec4 kCardLocked{0.84f, 0.87f, 0.93f, 1.0f};
// Tints the white silhouette mask; the alpha lets the locked card's face show through it.
constexpr glm::vec4 kSilhouette{0.30f, 0.36f, 0.56f, 0.55f};
constexpr glm::vec4 kWell{0.55f, 0.78f, 0.98f, 0.35f};
constexpr glm::vec4 kNavy{0.16f, 0.22f, 0.42f, 1.0f};
// Shared by both slot templates, their selection rings and the grid's cells. SkinGrid has the same
// 270 x 300 as its own default, which Slots overwrites with this value.
constexpr glm::vec2 kCard{270, 300};
// Pixel sizes of the drawn pictures, a little above the 236 and 330 units at which the card and
// the preview show them.
constexpr int kCardIcon = 256, kPreviewIcon = 384;

// ---- Drawing helpers in the game's window style (the shared ones are in GameUiKit) ----

/// A darker copy of a button's face under it that follows the face's tint (grey when disabled).
class RimFollowsFace : public platform::Component {
 public:
  platform::Ref<platform::Graphic> face;
  platform::Ref<UIImage> rim;
  void LateUpdate() override {
    if (!face || !rim) return;
    const glm::vec4 c = face->drawColor();
    // The same factor 0.72 as the rim's first colour in PillButton, so the rim keeps its shade
    // when this takes over. Alpha is passed on undarkened, so face and rim fade together.
    rim->color = glm::vec4(glm::vec3(c) * 0.72f, c.a);
  }
};

/// A chunky pill button whose face takes its colour from the tint, so that disabled is plain grey.
platform::Button* PillButton(SceneObject* parent, const char* name, const char* text, glm::vec2 size, glm::vec4 color,
                             int textSize, glm::vec2 position) {
  // A copy, so that the changes below stay out of the default style other widgets read.
  UIStyle style = UIStyle::Default();
  style.buttonTextSize = textSize;
  // Half the height makes the ends semicircles: a button 180 high gets a radius of 90.
  style.buttonRadius = static_cast<int>(size.y * 0.5f);
  // The holder carries rim and button as siblings, the rim made first so that it lies under the
  // face. Whoever moves or shakes the whole button must therefore use the returned button's
  // parent.
  RectTransform& holder = UIFactory::CreateRect(parent, name, size, position);
  UIImage* rim = Rounded(&holder.sceneObject(), "Rim", size, glm::vec4(glm::vec3(color) * 0.72f, 1.0f), style.buttonRadius, {0, -12});
  // The face is white so that the tints below show as given; a coloured face would also stain the
  // disabled grey.
  platform::Button* b = UIFactory::CreateButton(&holder.sceneObject(), "Button", text, size, kWhite, style);
  b->colors.normalColor = color;
  b->colors.highlightedColor = glm::vec4(glm::vec3(color) * 0.96f, 1.0f);
  b->colors.pressedColor = glm::vec4(glm::vec3(color) * 0.85f, 1.0f);
  b->colors.disabledColor = {0.66f, 0.69f, 0.76f, 1.0f};
  b->sceneObject().AddComponent<CorvaneTools::ui::CVTButton>();
  b->sceneObject().AddComponent<CorvaneTools::ui::ButtonScale>()->scale = 1.08f;
  auto* follow = holder.sceneObject().AddComponent<RimFollowsFace>();
  // Falls back to the image on the button's own object when the button has no target graphic.
  follow->face = b->targetGraphic.get() ? b->targetGraphic.get() : b->GetComponent<UIImage>();
  follow->rim = rim;
  return b;
}

/// The round red close button at a panel's top right corner.
platform::Button* CloseButton(SceneObject* panel, glm::vec2 panelSize) {
  const UIStyle& style = UIStyle::Default();
  // The centre lies 36 inside the right edge and 10 below the top: on a 960 x 1440 panel that is
  // (444, 710).
  RectTransform& holder = UIFactory::CreateRect(panel, "Close", {128, 128}, {panelSize.x * 0.5f - 36, panelSize.y * 0.5f - 10});
  Shape(&holder.sceneObject(), "Rim", {128, 128}, glm::vec4(glm::vec3(style.dangerColor) * 0.72f, 1.0f),
        platform::ProceduralSprites::Circle(), {0, -8});
  UIImage* face = UIFactory::CreateImage(&holder.sceneObject(), "Button", {128, 128}, style.dangerColor);
  face->sprite = platform::ProceduralSprites::Circle();
  auto* b = face->sceneObject().AddComponent<platform::Button>();
  // A button added by hand has no graphic to tint until it is given one here.
  b->targetGraphic = face;
  face->sceneObject().AddComponent<CorvaneTools::ui::CVTButton>();
  face->sceneObject().AddComponent<CorvaneTools::ui::ButtonScale>()->scale = 1.1f;
  Shape(&face->sceneObject(), "Cross", {62, 62}, kWhite, platform::ProceduralSprites::Cross());
  return b;
}

/// The window's panel under a ribbon carrying `title`; returns the panel.
SceneObject* Frame(SceneObject& root, glm::vec2 panelSize, float panelY, glm::vec4 ribbonColor, UIText** title) {
  const UIStyle& style = UIStyle::Default();
  platform::EnsureRectTransform(root).Stretch();
  UIImage* panel = UIFactory::CreatePanel(&root, "Panel", panelSize, style);
  panel->rectTransform().SetAnchoredPosition({0, panelY});
  SceneObject* p = &panel->sceneObject();
  // Leaves 80 free on either side: a panel 960 wide gets a band of 800.
  const float band = panelSize.x - 160;
  // Centred on the panel's top edge, so half of the ribbon's height rises above the panel. Callers
  // need to count that in their designSize.
  RectTransform& ribbon = UIFactory::CreateRect(p, "Ribbon", {band, 200}, {0, panelSize.y * 0.5f});
  const glm::vec4 tail(glm::vec3(ribbonColor) * 0.70f, 1.0f);
  // The tails come before the shade and the band and so lie behind them. With a band of 800 a tail
  // is centred at 405 and reaches from 340 to 470 before it is turned: 60 is tucked under the band
  // and 70 sticks out. The sign of `side` mirrors both the place and the tilt.
  for (float side : {-1.0f, 1.0f}) {
    UIImage* t = Rounded(&ribbon.sceneObject(), side < 0 ? "Tail L" : "Tail R", {130, 130}, tail, 24,
                         {side * (band * 0.5f + 5), -44});
    t->rectTransform().SetLocalRotationZ(side * -8.0f);
  }
  Rounded(&ribbon.sceneObject(), "Shade", {band, 200}, glm::vec4(glm::vec3(ribbonColor) * 0.78f, 1.0f), 40, {0, -12});
  Rounded(&ribbon.sceneObject(), "Band", {band, 200}, ribbonColor, 40);
  *title = ShadowedLabel(&ribbon.sceneObject(), "Title", "Skins", 84, {band - 100, 170}, 5);
  return p;
}

/// A padlock on a dark round badge.
void Padlock(SceneObject* parent, glm::vec2 position, float size) {
  RectTransform& lock = UIFactory::CreateRect(parent, "Padlock", {size, size}, position);
  Shape(&lock.sceneObject(), "Badge", {size, size}, glm::vec4(kNavy.r, kNavy.g, kNavy.b, 0.88f), platform::ProceduralSprites::Circle());
  UIImage* shackle = UIFactory::CreateImage(&lock.sceneObject(), "Shackle", {size * 0.36f, size * 0.46f}, kWhite);
  shackle->sprite = platform::ProceduralSprites::RoundedRectOutline(18, 9);
  shackle->type = UIImage::Type::Sliced;
  shackle->raycastTarget = false;
  shackle->rectTransform().SetAnchoredPosition({0, size * 0.12f});
  // Made after the shackle so that it covers the shackle's lower end. At size 104 the shackle
  // reaches down to about -11 while the body's top is at about 8, which leaves no gap between
  // them.
  Rounded(&lock.sceneObject(), "Body", {size * 0.5f, size * 0.36f}, kWhite, 8, {0, -size * 0.1f});
  Shape(&lock.sceneObject(), "Keyhole", {size * 0.1f, size * 0.1f}, kNavy, platform::ProceduralSprites::Circle(), {0, -size * 0.09f});
}

/// A coin and a price, side by side.
UIText* PriceTag(SceneObject* parent, glm::vec2 position, UIText** textOut) {
  // The caller gets the text twice, as the return value and through `textOut`, which is written
  // unchecked and so must not be null.
  RectTransform& tag = UIFactory::CreateRect(parent, "Price", {280, 110}, position);
  Rounded(&tag.sceneObject(), "Chip", {280, 104}, glm::vec4(0.05f, 0.25f, 0.12f, 0.28f), 52);
  Shape(&tag.sceneObject(), "Coin", {80, 80}, kWhite, platform::ProceduralSprites::Coin(), {-88, 0});
  // "200" is only a placeholder until the tab writes the real price. The text spans -41 to 129 and
  // the coin ends at -48, so the two don't touch.
  UIText* price = Label(&tag.sceneObject(), "Amount", "200", 62, {170, 100}, kWhite, {44, 0});
  *textOut = price;
  return price;
}

// Works byte by byte, which is enough for the ASCII skin names: "Coast Guard" becomes "COAST
// GUARD".
std::string Upper(std::string s) {
  // std::toupper is undefined for negative values other than EOF, and a plain char may be
  // negative, hence the cast to unsigned char first.
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// ---- Templates ----

void BuildMoneySlot(SceneObject& root) {
  platform::EnsureRectTransform(root).SetSizeDelta(kCard);
  auto* view = root.AddComponent<KeelhartMoneySkinItemView>();
  Rounded(&root, "Shadow", kCard, glm::vec4(0.16f, 0.2f, 0.34f, 0.18f), 44, {0, -10});
  UIImage* face = UIFactory::CreateImage(&root, "Face", kCard, kCardFace);
  face->sprite = platform::ProceduralSprites::RoundedRect(44);
  face->type = UIImage::Type::Sliced;
  // The button sits on the face rather than on the root, so the face is both what is pressed and
  // what is tinted.
  auto* button = face->sceneObject().AddComponent<platform::Button>();
  button->targetGraphic = face;
  button->colors.disabledColor = kWhite;  // a locked slot keeps its own look
  face->sceneObject().AddComponent<CorvaneTools::ui::ButtonScale>()->scale = 1.06f;
  view->activateButton = button;
  SceneObject* f = &face->sceneObject();

  // Unlocked and Locked are two full-size groups over the same face, handed to the view as
  // unlockedParent and lockedParent. Whatever belongs to one state only must go into its group.
  SceneObject* unlocked = SceneObject::Create("Unlocked", f);
  platform::EnsureRectTransform(*unlocked).Stretch();
  // Has no sprite yet; the picture comes from the skin's entry in the settings list.
  UIImage* ico = Shape(unlocked, "Ico", {236, 236}, kWhite, nullptr, {0, 22});
  view->ico = ico;
  view->nameLabel = Label(unlocked, "Name", "", 38, {240, 50}, UIStyle::Default().textColor, {0, -118});
  view->unlockedParent = unlocked;

  SceneObject* locked = SceneObject::Create("Locked", f);
  platform::EnsureRectTransform(*locked).Stretch();
  // Left without a sprite here; KeelhartMoneySkinItemView::UpdateView sets the mask for the slot's
  // index.
  view->silhouette = Shape(locked, "Silhouette", {236, 236}, kSilhouette, nullptr, {0, 22});
  Padlock(locked, {0, 4}, 104);
  Label(locked, "Unknown", "???", 38, {240, 50}, UIStyle::Default().mutedTextColor, {0, -118});
  view->lockedParent = locked;

  // The slot in use: a thick green ring and a check mark on its corner.
  const UIStyle& style = UIStyle::Default();
  // A child of the root made after the face, so the ring and the check mark lie over the card.
  SceneObject* selection = SceneObject::Create("Selection", &root);
  platform::EnsureRectTransform(*selection).Stretch();
  // The ring is 8 larger than the card on each side, and its radius of 52 is the card's 44 plus
  // those 8, so the two outlines stay parallel round the corners.
  UIImage* ring = UIFactory::CreateImage(selection, "Ring", kCard + glm::vec2(16), style.primaryColor);
  ring->sprite = platform::ProceduralSprites::RoundedRectOutline(52, 12);
  ring->type = UIImage::Type::Sliced;
  // The ring lies over the card, so it has to let presses through to the button beneath.
  ring->raycastTarget = false;
  RectTransform& check = UIFactory::CreateRect(selection, "Check", {82, 82}, {kCard.x * 0.5f - 14, kCard.y * 0.5f - 14});
  Shape(&check.sceneObject(), "Disc", {82, 82}, style.primaryColor, platform::ProceduralSprites::Circle());
  Shape(&check.sceneObject(), "Mark", {48, 48}, kWhite, platform::ProceduralSprites::CheckMark());
  check.sceneObject().AddComponent<PopIn>();
  view->selectionParent = selection;
}

void BuildProgressSlot(SceneObject& root) {
  platform::EnsureRectTransform(root).SetSizeDelta(kCard);
  auto* view = root.AddComponent<ProgressSkinItemView>();
  UIImage* face = Rounded(&root, "Face", kCard, kCardFace, 44);
  // The button is pressed through this image, so it must take pointer hits.
  face->raycastTarget = true;
  auto* button = face->sceneObject().AddComponent<platform::Button>();
  button->targetGraphic = face;
  view->activateButton = button;
  view->ico = Shape(&face->sceneObject(), "Ico", {220, 220}, kWhite, nullptr, {0, 10});
  // Lies exactly over "Ico" with the same size and place. AddSkinSettings gives the lower image a
  // grey tile and this one the coloured tile, so a partial vertical fill shows colour rising over
  // grey.
  UIImage* filled = Shape(&face->sceneObject(), "IcoFilled", {220, 220}, kWhite, nullptr, {0, 10});
  filled->type = UIImage::Type::Filled;
  filled->fillMethod = UIImage::FillMethod::Vertical;
  view->icoFilled = filled;
  SceneObject* unlocked = SceneObject::Create("Unlocked", &face->sceneObject());
  platform::EnsureRectTransform(*unlocked).Stretch();
  view->unlockedParent = unlocked;
  SceneObject* locked = SceneObject::Create("Locked", &face->sceneObject());
  platform::EnsureRectTransform(*locked).Stretch();
  Padlock(locked, {0, 0}, 96);
  view->lockedParent = locked;
  SceneObject* selection = SceneObject::Create("Selection", &root);
  platform::EnsureRectTransform(*selection).Stretch();
  UIImage* ring = UIFactory::CreateImage(selection, "Ring", kCard + glm::vec2(16), UIStyle::Default().primaryColor);
  ring->sprite = platform::ProceduralSprites::RoundedRectOutline(52, 12);
  ring->type = UIImage::Type::Sliced;
  ring->raycastTarget = false;
  view->selectionParent = selection;
}

// Built on the first call and shared afterwards; the returned reference stays valid for the rest
// of the run.
const std::shared_ptr<platform::Template>& MoneySlotTemplate() {
  static const auto tpl = std::make_shared<platform::Template>("MoneySkinSlot", BuildMoneySlot);
  return tpl;
}

const std::shared_ptr<platform::Template>& ProgressSlotTemplate() {
  static const auto tpl = std::make_shared<platform::Template>("ProgressSkinSlot", BuildProgressSlot);
  return tpl;
}

/// A grid of slots filled by the tab.
SceneObject* Slots(SceneObject* parent, glm::vec2 position) {
  // Room for two rows of three cards, 858 x 624, which fits the six tug skins. SkinGrid doesn't
  // read this size: it lays its items out round the centre, so more rows would spill over evenly
  // at top and bottom.
  RectTransform& slots = UIFactory::CreateRect(parent, "Slots", {3 * kCard.x + 2 * 24, 2 * kCard.y + 24}, position);
  auto* grid = slots.sceneObject().AddComponent<SkinGrid>();
  grid->cell = kCard;
  return &slots.sceneObject();
}

void BuildSkinsWindow(SceneObject& root) {
  const UIStyle& style = UIStyle::Default();
  constexpr glm::vec2 kPanel{960, 1440};
  UIText* title = nullptr;
  SceneObject* panel = Frame(root, kPanel, -50, kRibbon, &title);
  auto* w = root.AddComponent<KeelhartSkinsWindow>();
  // The panel with its ribbon and close button, with a margin.
  w->designSize = {1100, 1660};
  w->header = title;
  w->closeButton = CloseButton(panel, kPanel);
  w->hint = Label(panel, "Hint", "Unlock random skin.", 48, {800, 64}, style.mutedTextColor, {0, 572});

  // The skin in use, large, on a soft blue well with its name below.
  RectTransform& stage = UIFactory::CreateRect(panel, "Preview", {840, 300}, {0, 365});
  Rounded(&stage.sceneObject(), "Well", {840, 300}, kWell, 60);
  Shape(&stage.sceneObject(), "Glow", {520, 150}, glm::vec4(1, 1, 1, 0.55f), platform::ProceduralSprites::SoftCircle(), {0, -70});
  // The tween scales this holder, which leaves the picture's own transform alone. At 330 high and
  // 18 up, the picture reaches 33 above the well's top edge.
  RectTransform& bob = UIFactory::CreateRect(&stage.sceneObject(), "Bob", {330, 330}, {0, 18});
  w->preview = Shape(&bob.sceneObject(), "Picture", {330, 330}, kWhite, nullptr);
  auto* pulse = bob.sceneObject().AddComponent<CorvaneTools::ui::TweenScale>();
  pulse->tgt = &bob.sceneObject();
  pulse->tgtScale = 1.04f;
  pulse->duration = 2.2f;
  pulse->startsEnabled = true;
  // Made after the picture so that it lies over its lower part; centred on the well's bottom edge
  // at -150.
  RectTransform& tag = UIFactory::CreateRect(&stage.sceneObject(), "Name Tag", {360, 76}, {0, -150});
  Rounded(&tag.sceneObject(), "Chip", {360, 76}, kNavy, 38);
  w->previewName = Label(&tag.sceneObject(), "Name", "CLASSIC", 46, {330, 66}, kWhite);

  // The money tab: the slots and the unlock button with its price.
  SceneObject* money = SceneObject::Create("Money Tab", panel);
  platform::EnsureRectTransform(*money).Stretch();
  auto* tab = money->AddComponent<MoneySkinTabView>();
  tab->slotsParent = Slots(money, {0, -145});
  tab->slotPrefab = MoneySlotTemplate();
  platform::Button* unlock = PillButton(money, "Unlock", "UNLOCK", {700, 180}, style.primaryColor, 72, {0, -575});
  // The label keeps a clear gap before the price chip on the right.
  auto& label = static_cast<RectTransform&>(unlock->sceneObject().FindChild("Label")->transform());
  label.SetOffsetMin({50, 10});
  // With the label stretched over the button's width of 700, these insets leave it -300 to -20
  // from the centre. The price chip, 280 wide and centred at 180, starts at 40, so the gap is 60.
  // Change the chip's place or width and this inset has to follow.
  label.SetOffsetMax({-370, -10});
  UIText* price = nullptr;
  PriceTag(&unlock->sceneObject(), {180, 2}, &price);
  // A short wobble when pressed while greyed (its shake phase only: half of the duration).
  SceneObject* unlockHolder = unlock->sceneObject().parent();
  auto* shake = unlockHolder->AddComponent<CorvaneTools::ui::TweenShake>();
  // The holder is shaken, not the button, so that the rim moves with the face.
  shake->tgt = unlockHolder;
  shake->duration = 0.8f;
  shake->idleTimeFraction = 0.5f;
  shake->shakeAngle = 6.0f;
  shake->shakeSpeed = 40.0f;
  shake->tgtActionScale = 1.06f;
  shake->tgtIdleScale = 1.0f;
  shake->realtime = true;
  // Sits on the button's own object, so that a click on the button reaches this handler as well.
  auto* denied = unlock->sceneObject().AddComponent<NotEnoughMoneyFeedback>();
  denied->button = unlock;
  denied->shake = shake;
  tab->unlockButton = unlock;
  tab->unlockPriceText = price;
  w->moneyTab = tab;
  // Takes the same place as the unlock button, at -575.
  RectTransform& done = UIFactory::CreateRect(money, "All Collected", {700, 150}, {0, -575});
  Rounded(&done.sceneObject(), "Chip", {700, 130}, glm::vec4(style.accentColor.r, style.accentColor.g, style.accentColor.b, 0.22f), 65);
  Shape(&done.sceneObject(), "Star", {84, 84}, style.accentColor, platform::ProceduralSprites::Star(), {-270, 0});
  Label(&done.sceneObject(), "Text", "ALL SKINS COLLECTED!", 50, {500, 100}, style.textColor, {40, 0});
  // Hidden until ShowPreview finds that no skin is locked any more.
  done.sceneObject().SetActive(false);
  w->allCollected = &done.sceneObject();

  // The progress tab exists for the framework; this game never shows it.
  SceneObject* progress = SceneObject::Create("Progress Tab", panel);
  platform::EnsureRectTransform(*progress).Stretch();
  auto* ptab = progress->AddComponent<ProgressSkinTabView>();
  ptab->slotsParent = Slots(progress, {0, -145});
  ptab->slotPrefab = ProgressSlotTemplate();
  progress->SetActive(false);
  w->progressTab = ptab;
}

void BuildUnlockProgressSkinWindow(SceneObject& root) {
  const UIStyle& style = UIStyle::Default();
  constexpr glm::vec2 kPanel{860, 960};
  UIText* title = nullptr;
  // The product is taken channel by channel, so the ribbon is a darker accent colour with less
  // blue, and its alpha stays as it was.
  SceneObject* panel = Frame(root, kPanel, 0, style.accentColor * glm::vec4(0.98f, 0.85f, 0.6f, 1.0f), &title);
  // Frame writes "Skins" into every title it makes, so this window has to replace it.
  title->text = "NEW BACKGROUND!";
  auto* w = root.AddComponent<UnlockProgressSkinWindow>();
  w->designSize = {1000, 1260};
  w->closeButton = CloseButton(panel, kPanel);
  RectTransform& art = UIFactory::CreateRect(panel, "Art", {420, 420}, {0, 130});
  Shape(&art.sceneObject(), "Glow", {560, 560}, glm::vec4(style.accentColor.r, style.accentColor.g, style.accentColor.b, 0.35f),
        platform::ProceduralSprites::SoftCircle());
  w->ico = Shape(&art.sceneObject(), "Ico", {380, 380}, kWhite, nullptr);
  UIImage* filled = Shape(&art.sceneObject(), "IcoFilled", {380, 380}, kWhite, nullptr);
  filled->type = UIImage::Type::Filled;
  filled->fillMethod = UIImage::FillMethod::Vertical;
  w->icoFilled = filled;
  art.sceneObject().AddComponent<PopIn>();
  Label(panel, "Message", "Watch a video to keep it!", 50, {720, 80}, style.mutedTextColor, {0, -150});
  KeelhartWatchAdButtonView* ad =
      KeelhartWatchAdButtonView::Create(panel, "Unlock", "UNLOCK", CorvaneTools::services::AdType::RewardedVideo, {620, 170});
  // The same place as the free button below: the two are alternatives, and only one is meant to
  // show.
  static_cast<RectTransform&>(ad->sceneObject().transform()).SetAnchoredPosition({0, -320});
  w->unlockButton = ad;
  // Hidden by the window (owning the skin costs an ad); a plain button, so that hiding it hides all of it.
  UIStyle free = style;
  // Half of the free button's height of 150, for fully round ends.
  free.buttonRadius = 75;
  platform::Button* getIt = UIFactory::CreateButton(panel, "Free", "GET IT", {520, 150}, style.primaryColor, free);
  static_cast<RectTransform&>(getIt->sceneObject().transform()).SetAnchoredPosition({0, -320});
  w->unlockFreeButton = getIt;
}

// ---- Icons of the progress backgrounds ----

/// A rounded tile of a sky-to-water gradient; grey when `grey`.
std::shared_ptr<platform::Sprite> BackgroundTile(glm::vec3 top, glm::vec3 bottom, bool grey, const std::string& name) {
  constexpr int kSize = 160, kRadius = 36;
  // Drawn only when a skins window shows it.
  auto draw = [=] {
    platform::Image img(kSize, kSize);
    for (int y = 0; y < kSize; ++y)
      for (int x = 0; x < kSize; ++x) {
        // (cx, cy) is the point nearest to the pixel's centre in the inner square from 36 to 124,
        // so `d` is 0 in the middle and grows only towards the rim. Pixel (0, 80) has d = 35.5 and
        // alpha 1, so straight edges stay opaque; pixel (0, 0) has d of about 50.2 and alpha 0,
        // which cuts the corner.
        const float cx = std::clamp(static_cast<float>(x) + 0.5f, static_cast<float>(kRadius), static_cast<float>(kSize - kRadius));
        const float cy = std::clamp(static_cast<float>(y) + 0.5f, static_cast<float>(kRadius), static_cast<float>(kSize - kRadius));
        const float d = std::hypot(static_cast<float>(x) + 0.5f - cx, static_cast<float>(y) + 0.5f - cy);
        // Coverage falls from 1 to 0 over one pixel round the radius, which smooths the corners.
        const float a = std::clamp(static_cast<float>(kRadius) - d + 0.5f, 0.0f, 1.0f);
        // Dividing by kSize - 1 makes the last row exactly `bottom`, as row 0 is exactly `top`.
        glm::vec3 c = glm::mix(top, bottom, static_cast<float>(y) / static_cast<float>(kSize - 1));
        // A weighted brightness squeezed into 0.1 to 0.9, so that the grey tile never reaches pure
        // black or white.
        if (grey) c = glm::vec3(glm::dot(c, glm::vec3(0.3f, 0.59f, 0.11f)) * 0.8f + 0.1f);
        // The conversion to bytes truncates, so 0.5 is added to round to the nearest value; 1.0
        // gives 255.5 and still ends as 255.
        img.Set(x, y, glm::u8vec4(c * 255.0f + 0.5f, static_cast<uint8_t>(a * 255.0f + 0.5f)));
      }
    return img;
  };
  // `draw` holds copies of the colours, so it can run long after this call has returned. The size
  // given here must match the image it makes.
  return platform::Sprite::FromTexture(platform::Texture::Generated(kSize, kSize, draw), name);
}

}  // namespace

// ---- Views ----

void KeelhartSkinsWindow::UpdateView() {
  SkinsWindow::UpdateView();
  ShowPreview();
}

void KeelhartSkinsWindow::Update() {
  auto* skins = RootController<CorvaneTools::ECSGame::MoneySkinController>();
  // The fallback to 0 must match the one in ShowPreview. Otherwise, with no controller, the two
  // would differ on every frame and the preview would be set again each time. previewShows_ starts
  // at -1, so the first Update always fills the preview.
  if ((skins ? skins->activeSkinInd() : 0) != previewShows_) ShowPreview();
}

void KeelhartSkinsWindow::ShowPreview() {
  auto* skins = RootController<CorvaneTools::ECSGame::MoneySkinController>();
  const int active = skins ? skins->activeSkinInd() : 0;
  previewShows_ = active;
  // An index outside the skins gives an empty icon, and so a null sprite, rather than a failure.
  if (preview) preview->sprite = TugSkinIcons::Preview(active).picture;
  if (previewName) previewName->text = Upper(TugSkins::Name(active));
  // Without a controller the note stays hidden, since nothing is known about what is owned.
  if (allCollected) allCollected->SetActive(skins && !skins->anySkinLocked());
}

void NotEnoughMoneyFeedback::OnPointerClick(platform::PointerEventData&) {
  // The button itself ignores a press while greyed; this is the answer the player gets instead.
  if (platform::Button* b = button.get(); b && !b->IsInteractable()) Play();
}

void NotEnoughMoneyFeedback::Play() {
  auto* skins = RootController<CorvaneTools::ECSGame::MoneySkinController>();
  // A press on a greyed button is answered only when money is the reason: there must be a skin
  // left to buy and too little money for it.
  if (!skins || !skins->anySkinLocked() || skins->enoughMoney()) return;
  if (CorvaneTools::ui::TweenInTime* t = shake.get()) {
    // Switched off first, so that a second press during a shake starts it anew.
    t->SetEnabled(false);
    t->PlayOnce();
  }
  // Independent of the shake: with no counter on screen the button still wobbles.
  if (KeelhartMoneyView* counter = KeelhartMoneyView::Current()) counter->PlayNotEnough();
}

void KeelhartMoneySkinItemView::UpdateView() {
  // The base goes first so that the settings below have the last word on the button and the face.
  MoneySkinItemView::UpdateView();
  CorvaneTools::ECSGame::SkinsController* c = controller();
  // With no controller the slot counts as not owned, so it can't be pressed.
  const bool owned = c && !c->IsLocked(skinInd());
  if (silhouette) silhouette->sprite = TugSkinIcons::Card(skinInd()).silhouette;
  if (nameLabel) nameLabel->text = TugSkins::Name(skinInd());
  if (activateButton) activateButton->interactable = owned;
  if (auto* face = activateButton ? activateButton->GetComponent<UIImage>() : nullptr) face->color = owned ? kCardFace : kCardLocked;
}

void SkinGrid::LateUpdate() {
  // Collected afresh on every call, so slots that are added, removed or hidden close up without
  // any notice to the grid.
  std::vector<RectTransform*> items;
  for (const auto& child : sceneObject().children())
    if (child->activeSelf())
      if (auto* rt = dynamic_cast<RectTransform*>(&child->transform())) items.push_back(rt);
  // Also keeps the divisions below from dividing by zero.
  if (items.empty() || columns <= 0) return;
  const int count = static_cast<int>(items.size());
  // Rounds up: 7 items in 3 columns give (7 + 2) / 3 = 3 rows.
  const int rows = (count + columns - 1) / columns;
  for (int i = 0; i < count; ++i) {
    const int row = i / columns, col = i % columns;
    // The last row may be short, and centring uses its own count: with 5 items, row 1 holds min(3,
    // 5 - 3) = 2.
    const int inRow = std::min(columns, count - row * columns);
    // With a cell of 270 and a spacing of 24 the step is 294, so a full row of three sits at -294,
    // 0 and 294, and a row of two at -147 and 147.
    const float x = (static_cast<float>(col) - static_cast<float>(inRow - 1) * 0.5f) * (cell.x + spacing.x);
    // Row 0 gets the largest y, as y grows upwards: two rows with a step of 324 sit at 162 and
    // -162.
    const float y = (static_cast<float>(rows - 1) * 0.5f - static_cast<float>(row)) * (cell.y + spacing.y);
    // Centre anchors make the position count from the grid's middle, whatever anchors the slot was
    // built with.
    items[static_cast<size_t>(i)]->SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
    items[static_cast<size_t>(i)]->SetAnchoredPosition({x, y});
  }
}

namespace {

/// Each picture is drawn the first time it is asked for and kept for the run.
const SkinIcon& CachedIcon(std::array<std::optional<SkinIcon>, TugSkins::kCount>& cache, int index, int size,
                           const std::string& prefix) {
  // Stands in for every index out of range; both of its sprites are null.
  static const SkinIcon none;
  if (index < 0 || index >= TugSkins::kCount) return none;
  std::optional<SkinIcon>& slot = cache[static_cast<size_t>(index)];
  // `index` is captured by value because the model is built later, when a picture is first needed.
  // Slots are never cleared, so the returned reference stays valid.
  if (!slot) slot = MakeSkinIcon([index] { return TugSkins::BuildModel(index); }, size, prefix + TugSkins::Name(index));
  return *slot;
}

}  // namespace

const SkinIcon& TugSkinIcons::Card(int index) {
  // Card and Preview each need a cache of their own: the key is the index alone, so a shared one
  // would return whichever size was asked for first.
  static std::array<std::optional<SkinIcon>, TugSkins::kCount> cache;
  return CachedIcon(cache, index, kCardIcon, "Tug ");
}

const SkinIcon& TugSkinIcons::Preview(int index) {
  static std::array<std::optional<SkinIcon>, TugSkins::kCount> cache;
  return CachedIcon(cache, index, kPreviewIcon, "Tug Preview ");
}

void AddSkinSettings(SceneObject& settings) {
  auto* money = settings.AddComponent<MoneySkinsViewConfig>();
  // The position in `items` is the skin's index everywhere else, so the entries must be added in
  // TugSkins order.
  for (int i = 0; i < TugSkins::kCount; ++i) {
    MoneySkinViewConfig config;
    config.ico = TugSkinIcons::Card(i).picture;
    config.startUnlocked = TugSkins::StartUnlocked(i);
    money->items.push_back(config);
  }
  auto* progress = settings.AddComponent<ProgressSkinsViewConfig>();
  const std::array<std::array<glm::vec3, 2>, 3> backgrounds = {{{glm::vec3(0.62f, 0.82f, 0.96f), glm::vec3(0.15f, 0.55f, 0.85f)},
                                                               {glm::vec3(1.0f, 0.7f, 0.45f), glm::vec3(0.55f, 0.25f, 0.5f)},
                                                               {glm::vec3(0.5f, 0.9f, 0.75f), glm::vec3(0.1f, 0.45f, 0.4f)}}};
  for (size_t i = 0; i < backgrounds.size(); ++i) {
    ProgressSkinViewConfig config;
    const std::string name = "Background " + std::to_string(i);
    // The same two colours twice: grey as the base picture, in colour for the image that fills
    // over it.
    config.ico = BackgroundTile(backgrounds[i][0], backgrounds[i][1], true, name);
    config.icoFilled = BackgroundTile(backgrounds[i][0], backgrounds[i][1], false, name + " Filled");
    // Only the first background is owned from the start.
    config.startUnlocked = i == 0;
    progress->items.push_back(config);
  }
  // The balance components keep their initial values here: 200 and 2 for the price, 20 to 40
  // percent for the progress.
  settings.AddComponent<KeelhartMoneySkinConfig>();
  settings.AddComponent<KeelhartProgressSkinConfig>();
}

const platform::Template& SkinsWindowTemplate() {
  // Registered under the framework window's own path, so opening SkinsWindow by that path builds a
  // KeelhartSkinsWindow.
  return platform::Resources::Register(CorvaneTools::ECSGame::SkinsWindow::kResourcePath, BuildSkinsWindow);
}

const platform::Template& UnlockProgressSkinWindowTemplate() {
  return platform::Resources::Register(UnlockProgressSkinWindow::kResourcePath, BuildUnlockProgressSkinWindow);
}

void RegisterSkinsWindows() {
  (void)SkinsWindowTemplate();
  (void)UnlockProgressSkinWindowTemplate();
}

}  // namespace Keelhart
