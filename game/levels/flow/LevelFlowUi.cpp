#include "game/levels/flow/LevelFlowUi.h"

#include "CorvaneTools/views/Locations/CoreGameView.h"
#include "CorvaneTools/views/Locations/LevelBasedView.h"
#include "CorvaneTools/views/Locations/PauseWindow.h"
#include "CorvaneTools/ui/CVTButton.h"
#include "CorvaneTools/ui/OrientationFromRect.h"
#include "CorvaneTools/views/Money/MoneySoakEffect.h"
#include "CorvaneTools/ui/SafeRect.h"
#include "CorvaneTools/ui/TweenInTime.h"
#include "CorvaneTools/ui/UI.h"
#include "CorvaneTools/ui/input/Joystick.h"
#include "CorvaneTools/ui/input/TouchesView.h"
#include "game/input/ArtJoystick.h"
#include "game/levels/flow/KeelhartMainMenuWindow.h"
#include "game/levels/flow/KeelhartPauseWindow.h"
#include "game/ui/HealthBar.h"
#include "game/ui/KeelhartCoreGameView.h"
#include "game/ui/KeelhartWindows.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Sprite.h"
#include "platform/ui/UIFactory.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UIText.h"

namespace Keelhart {
namespace {

using platform::RectTransform;
using platform::SceneObject;
using platform::TextAnchor;
using platform::UIFactory;
using platform::UIImage;
using platform::UIStyle;
using platform::UIText;

constexpr glm::vec4 kWhite{1.0f, 1.0f, 1.0f, 1.0f};
constexpr glm::vec4 kTextShadow{0.04f, 0.10f, 0.24f, 0.45f};

/// Anchors a rectangle to a point of its parent (fractions) and places it there.
void Pin(RectTransform& rt, glm::vec2 anchor, glm::vec2 position) {
  rt.SetAnchors(anchor, anchor);
  rt.SetAnchoredPosition(position);
}

/// White bold text over a soft shadow a little below it, readable over water and sky. Neither
/// catches pointers. Returns the front label.
UIText* ShadowedLabel(SceneObject* parent, const std::string& name, const std::string& text, int size, glm::vec2 box,
                      float shadowDrop) {
  RectTransform& holder = UIFactory::CreateRect(parent, name, box);
  UIText* shadow = UIFactory::CreateLabel(&holder.sceneObject(), "Shadow", text, size, box, TextAnchor::MiddleCenter, true);
  shadow->color = kTextShadow;
  shadow->raycastTarget = false;
  shadow->rectTransform().SetAnchoredPosition({0, -shadowDrop});
  UIText* front = UIFactory::CreateLabel(&holder.sceneObject(), "Text", text, size, box, TextAnchor::MiddleCenter, true);
  front->color = kWhite;
  front->raycastTarget = false;
  for (UIText* t : {shadow, front}) {
    t->horizontalOverflow = UIText::HorizontalWrap::Overflow;
    t->resizeTextForBestFit = true;
    t->resizeTextMaxSize = size;
    t->resizeTextMinSize = size / 3;
  }
  return front;
}

/// Keeps the shadow of a shadowed label saying what the label says.
class ShadowFollowsText : public platform::Component {
 public:
  platform::Ref<UIText> front, shadow;
  void LateUpdate() override {
    if (front && shadow && shadow->text != front->text) shadow->text = front->text;
  }
};

platform::Button* MenuButton(SceneObject* parent, const char* name, const char* text, glm::vec2 size, glm::vec4 color,
                             int textSize) {
  UIStyle style = UIStyle::Default();
  style.buttonTextSize = textSize;
  style.buttonRadius = static_cast<int>(size.y * 0.5f);  // a pill
  // A darker rim under the button gives it the chunky casual look.
  RectTransform& holder = UIFactory::CreateRect(parent, name, size);
  UIImage* rim = UIFactory::CreateImage(&holder.sceneObject(), "Rim", size, glm::vec4(glm::vec3(color) * 0.72f, 1.0f));
  rim->sprite = platform::ProceduralSprites::RoundedRect(style.buttonRadius);
  rim->type = UIImage::Type::Sliced;
  rim->raycastTarget = false;
  rim->rectTransform().SetAnchoredPosition({0, -14});
  platform::Button* b = UIFactory::CreateButton(&holder.sceneObject(), "Button", text, size, color, style);
  b->sceneObject().AddComponent<CorvaneTools::ui::CVTButton>();
  b->sceneObject().AddComponent<CorvaneTools::ui::ButtonScale>()->scale = 1.08f;
  return b;
}

void BuildMenu(SceneObject& root, MainMenuUi& ui) {
  const UIStyle& style = UIStyle::Default();
  platform::EnsureRectTransform(root).Stretch();
  auto* window = root.AddComponent<KeelhartMainMenuWindow>();
  // On a wide screen the caption and the buttons stand side by side, around the river: they need
  // less height than the reference screen's, and the window need not shrink as far.
  window->designSizeWide = {2000, 1350};
  ui.window = window;

  // The stack lays the window over the safe area. On a tall screen the caption and the hint stand
  // over the ship and the buttons below the tug; on a wide one, where the river runs down the middle,
  // the caption stands left of it and the buttons right.
  SceneObject* layouts = SceneObject::Create("Layouts", &root);
  platform::EnsureRectTransform(*layouts).Stretch();
  layouts->SetActive(false);
  auto place = [&](RectTransform& rt, const char* name, glm::vec2 size, glm::vec2 tallAnchor, glm::vec2 tallAt,
                   glm::vec2 wideAnchor, glm::vec2 wideAt) {
    RectTransform& tall = UIFactory::CreateRect(layouts, std::string(name) + " Tall", size);
    Pin(tall, tallAnchor, tallAt);
    RectTransform& wide = UIFactory::CreateRect(layouts, std::string(name) + " Wide", size);
    Pin(wide, wideAnchor, wideAt);
    auto* follow = rt.sceneObject().AddComponent<CorvaneTools::ui::OrientationFromRect>();
    follow->vertical = &tall;
    follow->horizontal = &wide;
    follow->Apply();
  };

  // The caption: the game's name in small letters over the level, both big and white, and the hint
  // under them.
  RectTransform& header = UIFactory::CreateRect(&root, "Header", {1000, 520});
  place(header, "Header", {1000, 520}, {0.5f, 1.0f}, {0, -300}, {0.25f, 0.5f}, {0, 120});
  // Over pale grass and sand the name needs a firmer shadow than the caption in its dark ribbon.
  UIText* game = ShadowedLabel(&header.sceneObject(), "Game", "KEELHART", 64, {900, 90}, 5);
  if (auto* s = game->sceneObject().parent()->FindChild("Shadow")) s->GetComponent<UIText>()->color = glm::vec4(0.03f, 0.08f, 0.20f, 0.8f);
  game->sceneObject().parent()->transform().localPosition = {0, 170, 0};
  UIImage* ribbon = UIFactory::CreateImage(&header.sceneObject(), "Ribbon", {720, 200}, glm::vec4(0.05f, 0.14f, 0.34f, 0.38f));
  ribbon->sprite = platform::ProceduralSprites::RoundedRect(100);
  ribbon->type = UIImage::Type::Sliced;
  ribbon->raycastTarget = false;
  ribbon->rectTransform().SetAnchoredPosition({0, 10});
  UIText* caption = ShadowedLabel(&ribbon->sceneObject(), "Caption", "LEVEL 1", 132, {660, 170}, 8);
  auto* follow = caption->sceneObject().AddComponent<ShadowFollowsText>();
  follow->front = caption;
  follow->shadow = caption->sceneObject().parent()->FindChild("Shadow")->GetComponent<UIText>();
  auto* levelView = root.AddComponent<CorvaneTools::ECSGame::Locations::LevelBasedView>();
  levelView->levelText = caption;
  ui.caption = caption;
  // A dark pill keeps the hint readable over water and grass.
  UIImage* hintPill = UIFactory::CreateImage(&header.sceneObject(), "Hint Pill", {760, 84}, glm::vec4(0.05f, 0.14f, 0.34f, 0.45f));
  hintPill->sprite = platform::ProceduralSprites::RoundedRect(42);
  hintPill->type = UIImage::Type::Sliced;
  hintPill->raycastTarget = false;
  hintPill->rectTransform().SetAnchoredPosition({0, -160});
  UIText* hint = ShadowedLabel(&hintPill->sceneObject(), "Hint", "TAP ANYWHERE TO START", 46, {720, 70}, 4);
  hint->sceneObject().parent()->transform().localPosition = {0, 2, 0};

  // The buttons: PLAY and SKINS.
  RectTransform& footer = UIFactory::CreateRect(&root, "Footer", {1000, 460});
  place(footer, "Footer", {1000, 460}, {0.5f, 0.0f}, {0, 240}, {0.75f, 0.5f}, {0, 0});
  platform::Button* play = MenuButton(&footer.sceneObject(), "Play", "PLAY", {600, 200}, style.primaryColor, 96);
  play->sceneObject().parent()->transform().localPosition = {0, 100, 0};
  // The pulse scales the holder, so that it adds to the press scale of the button itself.
  auto* pulse = play->sceneObject().parent()->AddComponent<CorvaneTools::ui::TweenScale>();
  pulse->tgt = play->sceneObject().parent();
  pulse->tgtScale = 1.06f;
  pulse->duration = 1.4f;
  pulse->startsEnabled = true;
  platform::Button* skins = MenuButton(&footer.sceneObject(), "Skins", "SKINS", {380, 130}, style.secondaryColor, 60);
  skins->sceneObject().parent()->transform().localPosition = {0, -125, 0};
  UIImage* star = UIFactory::CreateImage(&skins->sceneObject(), "Icon", {76, 76}, style.accentColor);
  star->sprite = platform::ProceduralSprites::Star();
  star->preserveAspect = true;
  star->raycastTarget = false;
  Pin(star->rectTransform(), {0.0f, 0.5f}, {78, 2});
  // The label moves over to make room for the icon.
  RectTransform& label = static_cast<RectTransform&>(skins->sceneObject().FindChild("Label")->transform());
  label.SetOffsetMin({120, 8});
  label.SetOffsetMax({-36, -8});
  window->_buttonPlay = play;
  window->_buttonCustomization = skins;
  ui.play = play;
  ui.skins = skins;
}

/// A ring with a knob, hidden until a finger is down; the ring has an arrow at its top.
std::pair<RectTransform*, RectTransform*> StickGraphics(SceneObject* area, const char* prefix, bool arrow) {
  UIImage* base = UIFactory::CreateImage(area, std::string(prefix) + "Base", {300, 300}, glm::vec4(1, 1, 1, 0.35f));
  base->sprite = platform::ProceduralSprites::RoundedRectOutline(150, 14);
  base->raycastTarget = false;
  if (arrow) {
    UIImage* tip = UIFactory::CreateImage(&base->sceneObject(), "Arrow", {70, 70}, glm::vec4(1, 1, 1, 0.6f));
    tip->sprite = platform::ProceduralSprites::Triangle();
    tip->preserveAspect = true;
    tip->raycastTarget = false;
    tip->rectTransform().SetAnchoredPosition({0, 185});
  }
  UIImage* knob = UIFactory::CreateImage(area, std::string(prefix) + "Knob", {130, 130}, glm::vec4(1, 1, 1, 0.7f));
  knob->sprite = platform::ProceduralSprites::Circle();
  knob->raycastTarget = false;
  for (UIImage* img : {base, knob}) img->sceneObject().SetActive(false);
  return {&base->rectTransform(), &knob->rectTransform()};
}

}  // namespace

MainMenuUi BuildMainMenuUi(SceneObject& windowStack) {
  MainMenuUi ui;
  SceneObject* root = SceneObject::Create("MainMenuWindow", &windowStack);
  root->SetActive(false);
  BuildMenu(*root, ui);
  return ui;
}

const platform::Template& MainMenuWindowTemplate() {
  static const platform::Template& tpl = platform::Resources::Register("KeelhartMainMenuWindow", [](SceneObject& root) {
    MainMenuUi ui;
    BuildMenu(root, ui);
  });
  return tpl;
}

ArtJoystick* BuildArtJoystickArea(SceneObject& canvas) {
  const UIStyle& style = UIStyle::Default();
  // An invisible target: drawn with no alpha, it costs no pixels but takes every touch.
  UIImage* area = UIFactory::CreateDim(&canvas, "Joystick Area", style);
  area->color = glm::vec4(1, 1, 1, 0);
  area->raycastTarget = true;
  SceneObject* o = &area->sceneObject();
  auto* art = o->AddComponent<ArtJoystick>();
  auto [artBase, artKnob] = StickGraphics(o, "Art ", false);
  art->joy1 = artBase;
  art->joy2 = artKnob;
  art->maxDistance = 150;
  auto* stick = o->AddComponent<CorvaneTools::Joystick>();
  auto [base, knob] = StickGraphics(o, "", true);
  stick->originView = base;
  stick->pointerView = knob;
  stick->maxDistance = 150;
  o->AddComponent<CorvaneTools::JoystickEvents>()->joystick = stick;
  return art;
}

namespace {
// Markers under the fingers for screen recordings, off until the developer panel switches them on.
void BuildTouchMarkers(SceneObject& root) {
  SceneObject* layer = SceneObject::Create("Touches", &root);
  platform::EnsureRectTransform(*layer).Stretch();
  auto* view = layer->AddComponent<CorvaneTools::TouchesView>();
  // Built from a template: the view copies the marker for every further finger.
  static const platform::Template& tpl = platform::Resources::Register("KeelhartTouchMarker", [](SceneObject& marker) {
    platform::EnsureRectTransform(marker).SetSizeDelta({120, 120});
    auto* touch = marker.AddComponent<CorvaneTools::TouchView>();
    auto* ring = marker.AddComponent<UIImage>();
    ring->sprite = platform::ProceduralSprites::SoftCircle();
    ring->color = {1, 1, 1, 0.55f};
    ring->raycastTarget = false;
    touch->picNotPressed = ring;
  });
  SceneObject* marker = root.engine().Instantiate(tpl, layer);
  marker->SetName("Touch");
  marker->SetActive(false);
  view->touchViewTemplate = marker->GetComponent<CorvaneTools::TouchView>();
}
}  // namespace

LevelFlowUi LevelFlowUi::Build(platform::Engine& engine) {
  LevelFlowUi ui;
  platform::Engine::BuildScope scope(engine);
  CorvaneTools::ui::UI::EnsureInited();
  platform::Canvas* canvas = UIFactory::CreateCanvas(engine, "Level Flow Canvas", 0);
  SceneObject* root = &canvas->sceneObject();
  ui.joystick = BuildArtJoystickArea(*root);
  ui.stick = ui.joystick->GetComponent<CorvaneTools::Joystick>();

  SceneObject* screen = SceneObject::Create("Game Screen", root);
  platform::EnsureRectTransform(*screen).Stretch();
  auto* core = screen->AddComponent<KeelhartCoreGameView>();
  SceneObject* widgets = SceneObject::Create("Widgets", screen);
  platform::EnsureRectTransform(*widgets).Stretch();
  widgets->SetActive(false);
  core->shownParent = widgets;
  // The ship's health along the top, below the notch.
  SceneObject* safe = SceneObject::Create("Safe Area", widgets);
  platform::EnsureRectTransform(*safe).Stretch();
  safe->AddComponent<CorvaneTools::ui::SafeRect>();
  RectTransform& top = UIFactory::CreateRect(safe, "Health", {640, 48});
  Pin(top, {0.5f, 1.0f}, {0, -150});
  core->shipHealth = Swellmark::HealthBar::Create(&top.sceneObject(), {640, 48});
  ui.coreGame = core;
  ui.screen = GameScreenUi::Build(*safe);
  // Escape and the Back key pause in every build mode, as the button does.
  screen->AddComponent<CorvaneTools::ECSGame::Locations::PauseOnBackKey>();

  SceneObject* stackObject = SceneObject::Create("Windows", root);
  platform::EnsureRectTransform(*stackObject).Stretch();
  UIImage* dim = UIFactory::CreateDim(stackObject, "Back");
  dim->sceneObject().SetActive(false);
  auto* stack = stackObject->AddComponent<KeelhartWindows>();
  stack->backParent = &dim->sceneObject();
  stack->SetMainMenuType<KeelhartMainMenuWindow>();
  ui.windows = stack;
  ui.menu = BuildMainMenuUi(*stackObject);
  ui.endLevel = BuildEndLevelWindowsUi(*stackObject);
  ui.pause = BuildPauseWindowUi(*stackObject);

  // Above the windows, so that a payment's coins fly over the win window into a counter in view.
  SceneObject* topBar = SceneObject::Create("Top Bar", root);
  platform::EnsureRectTransform(*topBar).Stretch();
  topBar->AddComponent<CorvaneTools::ui::SafeRect>();
  ui.money = MoneyCounterUi::Build(*topBar);
  ui.soak = CorvaneTools::ui::MoneySoakEffect::Build(*root);
  BuildTouchMarkers(*root);
  return ui;
}

}  // namespace Keelhart
