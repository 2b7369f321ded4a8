/*
 * Builds a demonstration screen in code: a background with bubbles, a header inside the safe area,
 * a scrolling column of widget cards and a second canvas for the window stack. Build() registers
 * the window templates, then assembles everything inside one BuildScope; each card helper adds to
 * the shared column, and references to a few parts go back to the caller. The dispatcher made here
 * times its own updates into g_stats, which Build() clears and frameStats() exposes. Opening the
 * windows is left to a starter component, because the stack has to be awake first.
 */
#include "CorvaneTools/ui/UiGallery.h"

#include <chrono>

#include "CorvaneTools/ui/CVTButton.h"
#include "CorvaneTools/ui/DefaultWindowTemplates.h"
#include "CorvaneTools/ui/MessageWindow.h"
#include "CorvaneTools/ui/MultiplierButtonView.h"
#include "CorvaneTools/ui/OrientationFromRect.h"
#include "CorvaneTools/ui/RadioButtons.h"
#include "CorvaneTools/ui/SafeRect.h"
#include "CorvaneTools/ui/TabView.h"
#include "CorvaneTools/ui/TweenInTime.h"
#include "CorvaneTools/ui/UI.h"
#include "CorvaneTools/ui/Windows.h"
#include "CorvaneTools/ui/YesNoWindow.h"
#include "platform/core/Engine.h"
#include "platform/core/ProcessState.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Dropdown.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/InputField.h"
#include "platform/ui/LayoutGroup.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/UIFactory.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UIText.h"

namespace CorvaneTools::ui {
namespace {

using platform::RectTransform;
using platform::SceneObject;
using platform::TextAnchor;
using platform::UIFactory;
using platform::UIImage;
using platform::UIStyle;
using platform::UIText;

// One set of figures for the whole process, not one per gallery: a second Build() starts it again
// from zero.
UiGallery::FrameStats g_stats;
const bool g_statsReset = platform::ProcessState::RegisterLastingReset("gallery frame stats", [] { g_stats = {}; });

/// The dispatcher, timed: its frame step is the whole layout and event work of the UI.
class TimedEventSystem : public platform::EventSystem {
 public:
  // Only the base update runs between the two clock readings, so the bookkeeping is not counted.
  // Frames of 2 ms and 4 ms leave frames at 2, totalMs at 6 and maxMs at 4, and meanMs() then
  // gives 3.
  void Update() override {
    const auto start = std::chrono::steady_clock::now();
    EventSystem::Update();
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    ++g_stats.frames;
    g_stats.totalMs += ms;
    g_stats.maxMs = std::max(g_stats.maxMs, ms);
  }
};

const UIStyle& Style() { return UIStyle::Default(); }

/// A white card with a title, sized by the column it sits in; returns the card's content row.
SceneObject* Card(SceneObject* column, const std::string& title, float height, bool vertical = false, float spacing = 28) {
  UIImage* panel = UIFactory::CreatePanel(column, title + " Card", {1000, height});
  auto* le = panel->sceneObject().AddComponent<platform::LayoutElement>();
  // The column's layout group controls the heights of its children, so the height given to the
  // panel would not hold by itself; the preferred height is what the group goes by.
  le->preferredHeight = height;
  SceneObject* p = &panel->sceneObject();
  UIText* t = UIFactory::CreateLabel(p, "Title", title, 44, {0, 60}, TextAnchor::MiddleLeft, true);
  t->color = Style().mutedTextColor;
  RectTransform& trt = t->rectTransform();
  // Anchored to both top corners, so the title's width follows the card: the size delta of -80
  // turns a card 900 wide into a title of 820. With the pivot on the top edge, -28 puts the
  // title's top 28 units below the card's.
  trt.SetAnchors({0, 1}, {1, 1});
  trt.SetPivot({0.5f, 1});
  trt.SetSizeDelta({-80, 60});
  trt.SetAnchoredPosition({0, -28});
  RectTransform& content = UIFactory::CreateRect(p, "Content", {0, 0});
  content.Stretch();
  // The top inset of 100 clears the title, which ends 28 + 60 = 88 units down. A card 300 high
  // keeps 300 - 100 - 32 = 168 for its content.
  content.SetOffsetMin({40, 32});
  content.SetOffsetMax({-40, -100});
  platform::HorizontalOrVerticalLayoutGroup* g = nullptr;
  if (vertical)
    g = content.sceneObject().AddComponent<platform::VerticalLayoutGroup>();
  else
    g = content.sceneObject().AddComponent<platform::HorizontalLayoutGroup>();
  g->spacing = spacing;
  g->childAlignment = TextAnchor::MiddleLeft;
  // With control and expansion off, the group only positions the children and they keep the sizes
  // they were created with. A row therefore does not shrink its widgets when their widths add up
  // to more than the card.
  g->childControlWidth = g->childControlHeight = false;
  g->childForceExpandWidth = g->childForceExpandHeight = false;
  return &content.sceneObject();
}

UIImage* Icon(SceneObject* parent, const char* name, const std::shared_ptr<platform::Sprite>& sprite, glm::vec4 color,
              float size = 110) {
  UIImage* img = UIFactory::CreateImage(parent, name, {size, size}, color);
  img->sprite = sprite;
  img->preserveAspect = true;
  // Icons are decoration: a pointer passes through them to whatever lies behind.
  img->raycastTarget = false;
  return img;
}

// The width is the caller's choice because the card's row leaves it alone; the height comes from
// the style, so the buttons of a row line up.
platform::Button* GalleryButton(SceneObject* row, const char* name, const char* text, glm::vec4 color, float width) {
  platform::Button* b = UIFactory::CreateButton(row, name, text, {width, Style().buttonHeight}, color);
  b->sceneObject().AddComponent<CVTButton>();
  b->sceneObject().AddComponent<ButtonScale>()->scale = 1.08f;
  return b;
}

// Only the play button is handed out, and nothing is subscribed to it here: what it does is up to
// the caller. The four widths and three gaps of 28 take 750 + 84 = 834 units, a sum to recount
// when a button is added or widened.
void BuildButtons(SceneObject* column, UiGallery::Parts& parts) {
  SceneObject* row = Card(column, "Buttons", 300);
  parts.playButton = GalleryButton(row, "Play", "PLAY", Style().primaryColor, 240);
  platform::Button* message = GalleryButton(row, "Message", "Message", Style().secondaryColor, 230);
  message->onClick.Subscribe([] { MessageWindow::Show("Saved! Your progress is safe."); });
  platform::Button* ask = GalleryButton(row, "Question", "Ask", Style().accentColor, 150);
  ask->onClick.Subscribe([] {
    auto op = YesNoWindow::Show("Leave the harbour?", &DefaultWindowTemplates::YesNoWindowTemplate());
    // Moving the routine out hands it to the engine, so it can run on after this handler returns.
    // The local op must not be awaited afterwards; the answer is not read here.
    platform::Engine::Current().RunRoutine(std::move(op.routine()));
  });
  GalleryButton(row, "Disabled", "Off", Style().dangerColor, 130)->interactable = false;
}

void BuildToggles(SceneObject* column) {
  SceneObject* row = Card(column, "Toggles and radio buttons", 300);
  // The row sees a single child of fixed size; the toggles inside it are placed by hand, 45 units
  // above and below the middle.
  SceneObject* left = &UIFactory::CreateRect(row, "Switches", {300, 160}).sceneObject();
  platform::Toggle* vibration = UIFactory::CreateToggle(left, "Vibration", "Vibration", {300, 70});
  // This is the starting state and not a user's change, so it is set without telling listeners.
  vibration->SetIsOnWithoutNotify(true);
  platform::RectOf(*vibration).SetAnchoredPosition({0, 45});
  platform::RectOf(*UIFactory::CreateToggle(left, "Music", "Music", {300, 70})).SetAnchoredPosition({0, -45});
  SceneObject* right = &UIFactory::CreateRect(row, "Radio", {520, 160}).sceneObject();
  auto* radio = right->AddComponent<RadioButtons>();
  const char* names[] = {"Easy", "Normal", "Hard"};
  for (int i = 0; i < 3; ++i) {
    platform::Toggle* t = UIFactory::CreateToggle(right, names[i], names[i], {240, 70});
    // Two options share the upper line and the third goes below the first: i = 0 gives (-130, 45),
    // i = 1 gives (130, 45) and i = 2 gives (-130, -45).
    platform::RectOf(*t).SetAnchoredPosition({i == 2 ? -130.0f : -130.0f + 260.0f * static_cast<float>(i), i == 2 ? -45.0f : 45.0f});
    radio->toggles.emplace_back(t);
  }
  radio->startInd = 1;
}

void BuildFields(SceneObject* column) {
  SceneObject* row = Card(column, "Text field and drop-down", 260);
  UIFactory::CreateInputField(row, "Name", "Captain's name", {440, 120});
  UIFactory::CreateDropdown(row, "Language", {"English", "Deutsch", "Español", "Français"}, {380, 120});
}

void BuildImages(SceneObject* column) {
  // The tighter spacing is for the eight children: their widths add up to 724, and seven gaps of
  // 16 make 836, where the default gap of 28 would make 920.
  SceneObject* row = Card(column, "Images and shapes", 300, false, 16);
  SceneObject* bars = &UIFactory::CreateRect(row, "Bars", {220, 150}).sceneObject();
  UIImage* track = UIFactory::CreateImage(bars, "Track", {220, 44}, Style().fieldColor);
  track->sprite = platform::ProceduralSprites::RoundedRect(22);
  track->type = UIImage::Type::Sliced;
  track->rectTransform().SetAnchoredPosition({0, 40});
  // A child of the track with the same size, so it is drawn over the track, whose colour shows
  // wherever the fill stops.
  UIImage* fill = UIFactory::CreateImage(&track->sceneObject(), "Fill", {220, 44}, Style().primaryColor);
  fill->type = UIImage::Type::Filled;
  fill->fillAmount = 0.65f;
  UIImage* timer = Icon(bars, "Timer", platform::ProceduralSprites::Circle(), Style().secondaryColor, 90);
  timer->type = UIImage::Type::Filled;
  timer->fillMethod = UIImage::FillMethod::Radial360;
  timer->fillOrigin = 2;
  timer->fillAmount = 0.7f;
  // The timer and the ring are both 90 wide with centres 120 apart, which leaves 30 units between
  // them and keeps the pair, 210 across, inside the 220 of the holder.
  timer->rectTransform().SetAnchoredPosition({-60, -40});
  Icon(bars, "Ring", platform::ProceduralSprites::RoundedRectOutline(40, 8), Style().mutedTextColor, 90)
      ->rectTransform()
      .SetAnchoredPosition({60, -40});
  // The first two stars take the accent colour and the last one grey, like a score of two out of
  // three.
  for (int i = 0; i < 3; ++i)
    Icon(row, "Star", platform::ProceduralSprites::Star(), i < 2 ? Style().accentColor : glm::vec4(0.80f, 0.82f, 0.88f, 1), 80);
  Icon(row, "Coin", platform::ProceduralSprites::Coin(), glm::vec4(1.0f), 80);
  Icon(row, "Arrow", platform::ProceduralSprites::Arrow(), Style().secondaryColor, 64);
  Icon(row, "Check", platform::ProceduralSprites::CheckMark(), Style().primaryColor, 64);
  Icon(row, "Cross", platform::ProceduralSprites::Cross(), Style().dangerColor, 56);
}

void BuildTabs(SceneObject* column) {
  SceneObject* content = Card(column, "Tabs", 340, true);
  SceneObject* o = &UIFactory::CreateRect(content, "TabView", {848, 220}).sceneObject();
  auto* tabs = o->AddComponent<TabView>();
  auto* line = UIFactory::CreateRect(o, "Buttons", {848, 100}).sceneObject().AddComponent<platform::HorizontalLayoutGroup>();
  // The line of buttons and the pages are each 100 high, centred 60 above and 60 below the middle.
  // They fill the 220 of the holder and leave a gap of 20 between them.
  platform::RectOf(*line).SetAnchoredPosition({0, 60});
  line->spacing = 16;
  // Keeps the buttons at their own height of 90 instead of stretching them to the line's 100.
  line->childControlHeight = false;
  line->childForceExpandHeight = false;
  line->childAlignment = TextAnchor::MiddleCenter;
  tabs->tabButtonLines.emplace_back(line);
  const char* names[] = {"Boats", "Flags", "Harbours"};
  const char* texts[] = {"Three tug boats to unlock.", "Flags for the mast.", "Harbours open as you go."};
  for (int i = 0; i < 3; ++i) {
    platform::Button* b = UIFactory::CreateButton(&line->sceneObject(), names[i], names[i], {260, 90}, Style().secondaryColor);
    b->colors.disabledColor = glm::vec4(0.55f, 0.62f, 0.75f, 1.0f);  // the shown tab's button
    // Buttons and pages are added in the same pass, so a button and its page have the same index
    // in the two lists. Keep the order equal when adding a tab.
    tabs->tabButtons.emplace_back(b);
    UIText* page = UIFactory::CreateLabel(o, std::string(names[i]) + " Tab", texts[i], Style().bodySize, {848, 100});
    // The pages all lie in the same place, so they are readable only while one is shown at a time.
    page->rectTransform().SetAnchoredPosition({0, -60});
    tabs->tabs.emplace_back(&page->sceneObject());
  }
}

void BuildBadge(SceneObject* column) {
  SceneObject* row = Card(column, "Badge and tweens", 280);
  UIImage* badge = UIFactory::CreateImage(row, "Multiplier", {260, 140}, Style().accentColor);
  badge->sprite = platform::ProceduralSprites::RoundedRect(40);
  badge->type = UIImage::Type::Sliced;
  auto* view = badge->sceneObject().AddComponent<MultiplierButtonView>();
  UIText* x = UIFactory::CreateLabel(&badge->sceneObject(), "X", "", 72, {200, 100}, TextAnchor::MiddleCenter, true);
  x->color = glm::vec4(1.0f);
  x->rectTransform().SetAnchoredPosition({0, 12});
  UIImage* timeFill = UIFactory::CreateImage(&badge->sceneObject(), "Time", {200, 16}, glm::vec4(1, 1, 1, 0.9f));
  timeFill->type = UIImage::Type::Filled;
  timeFill->rectTransform().SetAnchoredPosition({0, -46});
  // Both references have to be set before UpdateView() is called, since that call fills them in.
  view->multiplier = x;
  view->remainingTimeFill = timeFill;
  view->shown = true;  // shown from the start: UpdateView below only fills it in
  view->UpdateView(true, 3.0f, 3.0f, 4.0f);
  UIImage* gift = Icon(row, "Shaking star", platform::ProceduralSprites::Star(), Style().accentColor, 120);
  // The target stays unset, so the shake works on the star's own object.
  auto* shake = gift->sceneObject().AddComponent<TweenShake>();
  shake->startsEnabled = true;
  // With the default idleTimeFraction of 0.09, the shake takes the first 0.144 seconds of each 1.6
  // and the gentle breathing the other 1.456.
  shake->duration = 1.6f;
  UIImage* pulse = Icon(row, "Pulsing coin", platform::ProceduralSprites::Coin(), glm::vec4(1.0f), 110);
  auto* scale = pulse->sceneObject().AddComponent<TweenScale>();
  scale->tgt = &pulse->sceneObject();
  // At the peak, halfway through each duration, the coin of 110 units is drawn at 110 * 1.15 =
  // 126.5.
  scale->tgtScale = 1.15f;
  scale->startsEnabled = true;
}

void BuildText(SceneObject* column) {
  SceneObject* content = Card(column, "Text", 320, true);
  UIFactory::CreateLabel(content, "Paragraph",
                         "Shove the big ship down the river with your little tug.\nMind the rocks: every hit costs.",
                         Style().bodySize, {848, 130}, TextAnchor::UpperLeft);
  UIText* fit = UIFactory::CreateLabel(content, "Best fit", "A long caption that shrinks until it fits on one line",
                                       Style().bodySize, {848, 60}, TextAnchor::MiddleLeft, true);
  // Overflow keeps the caption from wrapping, so the font size is what gives way; the maximum
  // below stops it from growing past the body text.
  fit->horizontalOverflow = UIText::HorizontalWrap::Overflow;
  fit->resizeTextForBestFit = true;
  fit->resizeTextMaxSize = Style().bodySize;
  fit->color = Style().secondaryColor;
}

/// Two slots for a window's panel: one on a tall screen, one on a wide one.
void PlaceWindowPanel(Window& w, glm::vec2 portraitPos, glm::vec2 landscapePos) {
  RectTransform* panel = DefaultWindowTemplates::Panel(w);
  // A window without a panel stays where its template put it.
  if (!panel) return;
  SceneObject& root = w.sceneObject();
  // The slots hang from the window's root and not from the panel, so moving the panel does not
  // move them. Both copy its size, so that only the position differs between the two orientations.
  RectTransform& tall = UIFactory::CreateRect(&root, "Portrait Slot", panel->sizeDelta(), portraitPos);
  RectTransform& wide = UIFactory::CreateRect(&root, "Landscape Slot", panel->sizeDelta(), landscapePos);
  auto* follow = panel->sceneObject().AddComponent<OrientationFromRect>();
  follow->vertical = &tall;
  follow->horizontal = &wide;
  // Both slots must be assigned before this call, which places the panel by one of them.
  follow->Apply();
}

/// Opens the message window and the question once the stack is awake (a scene wakes after it is
/// built).
class GalleryWindowsStarter : public platform::Component {
 public:
  void Start() override {
    MessageWindow* m = MessageWindow::Show("Every widget here is drawn from shapes: no image files.");
    // The question is fetched before it is shown, so that its panel can be placed and closeOthers
    // cleared first. If either window is null, no question is asked, though the message may
    // already be open.
    YesNoWindow* q = Windows::Get<YesNoWindow>(&DefaultWindowTemplates::YesNoWindowTemplate());
    if (m && q) {
      PlaceWindowPanel(*m, {0, 420}, {-470, 0});
      PlaceWindowPanel(*q, {0, -420}, {470, 0});
      q->closeOthers = false;  // both at once, for the picture
      auto op = YesNoWindow::Show("Do you like this look?");
      sceneObject().engine().RunRoutine(std::move(op.routine()));
    }
    // The argument is this component and not its object, which also carries the window stack and
    // has to stay. It runs whether or not the windows were found, so there is no second try.
    SceneObject::Destroy(this);
  }
};

}  // namespace

// The reference is to the live figures, which go on changing with each timed frame; copy them to
// compare two moments.
const UiGallery::FrameStats& UiGallery::frameStats() { return g_stats; }

UiGallery::Parts UiGallery::Build(platform::Engine& engine, const Options& options) {
  Parts parts;
  // Cleared before anything is built, so that frames of an earlier gallery do not count towards
  // this one.
  g_stats = {};
  // Comes first because the Ask button and the windows starter both use the registered templates.
  DefaultWindowTemplates::Register();
  {
    // The scene wakes after it is built, so fields assigned after AddComponent, such as
    // startsEnabled or backParent, are in place by the time the components wake.
    platform::Engine::BuildScope scope(engine);
    // An existing dispatcher is kept, and then no timed one is added: unless the one found is
    // itself timed, the frame figures stay at zero.
    if (!engine.FindObjectOfType<platform::EventSystem>(true))
      engine.CreateObject("EventSystem")->AddComponent<TimedEventSystem>();
    // Made after the dispatcher, because the gate searches the engine for one when it applies its
    // state and does nothing if there is none.
    UI::EnsureInited();

    platform::Canvas* canvas = UIFactory::CreateCanvas(engine, "Gallery Canvas", 0);
    SceneObject* root = &canvas->sceneObject();
    UIImage* bg = UIFactory::CreateDim(root, "Background");
    bg->color = {0.60f, 0.80f, 0.97f, 1.0f};
    bg->raycastTarget = false;
    parts.background = bg;
    // Each entry holds the position in x and y and the size in z: the last bubble sits at (-300,
    // -800) and is 420 across.
    const glm::vec3 bubbles[] = {{-380, 700, 520}, {420, -200, 640}, {-300, -800, 420}};
    for (const glm::vec3& b : bubbles) {
      UIImage* bubble = Icon(root, "Bubble", platform::ProceduralSprites::SoftCircle(), glm::vec4(1, 1, 1, 0.35f), b.z);
      bubble->preserveAspect = false;
      bubble->rectTransform().SetAnchoredPosition({b.x, b.y});
    }

    SceneObject* safe = engine.CreateObject("Safe Area", root);
    safe->AddComponent<SafeRect>();
    RectTransform& header = UIFactory::CreateRect(safe, "Header", {0, 170});
    // Anchored to both top corners with no width delta, the header is as wide as the safe area and
    // hangs 170 units down from its top edge.
    header.SetAnchors({0, 1}, {1, 1});
    header.SetPivot({0.5f, 1});
    header.SetAnchoredPosition({0, 0});
    UIText* title = UIFactory::CreateLabel(&header.sceneObject(), "Title", "UI Gallery", 84, {0, 150}, TextAnchor::MiddleLeft, true);
    title->rectTransform().Stretch();
    title->rectTransform().SetOffsetMin({60, 0});
    // The right inset keeps the title clear of the wallet. That one is 340 wide and centred 230
    // from the right edge, so it reaches 400 units in, 20 short of the title.
    title->rectTransform().SetOffsetMax({-420, 0});
    title->color = glm::vec4(1.0f);
    parts.title = title;
    UIImage* wallet = UIFactory::CreateImage(&header.sceneObject(), "Wallet", {340, 110}, glm::vec4(0.10f, 0.20f, 0.40f, 0.35f));
    wallet->sprite = platform::ProceduralSprites::RoundedRect(55);
    wallet->type = UIImage::Type::Sliced;
    wallet->rectTransform().SetAnchors({1, 0.5f}, {1, 0.5f});
    wallet->rectTransform().SetAnchoredPosition({-230, 0});
    // Inside the wallet the coin covers -155 to -65 and the amount -50 to 150, which leaves 15
    // units between them.
    Icon(&wallet->sceneObject(), "Coin", platform::ProceduralSprites::Coin(), glm::vec4(1.0f), 90)
        ->rectTransform()
        .SetAnchoredPosition({-110, 0});
    UIText* money = UIFactory::CreateLabel(&wallet->sceneObject(), "Amount", "1 250", 60, {200, 100}, TextAnchor::MiddleLeft, true);
    money->color = glm::vec4(1.0f);
    money->rectTransform().SetAnchoredPosition({50, 0});

    platform::ScrollRect* scroll = UIFactory::CreateScrollView(safe, "Widgets", {0, 0}, true);
    RectTransform& srt = static_cast<RectTransform&>(scroll->transform());
    srt.Stretch();
    srt.SetOffsetMin({40, 40});
    // The top inset is the header's 170 plus a gap of 20, so the two have to change together.
    srt.SetOffsetMax({-40, -190});
    scroll->GetComponent<UIImage>()->color = glm::vec4(1, 1, 1, 0.18f);
    SceneObject* column = &scroll->content->sceneObject();
    auto* group = column->GetComponent<platform::VerticalLayoutGroup>();
    // Controlled and expanded widths make the cards fill the column, whatever width they were
    // created with.
    group->childControlWidth = true;
    group->childForceExpandWidth = true;
    group->childControlHeight = true;
    group->spacing = 36;
    group->padding = {24, 24, 24, 40};
    parts.scroll = scroll;
    // The order of these calls is the order of the cards down the column.
    BuildButtons(column, parts);
    BuildToggles(column);
    BuildFields(column);
    BuildImages(column);
    BuildTabs(column);
    BuildBadge(column);
    BuildText(column);

    // The order of 10 against the gallery's 0 puts the windows and their dimming in front of the
    // widgets.
    platform::Canvas* windowsCanvas = UIFactory::CreateCanvas(engine, "Windows Canvas", 10);
    SceneObject* stackObject = engine.CreateObject("Windows", &windowsCanvas->sceneObject());
    UIImage* dim = UIFactory::CreateDim(stackObject, "Back");
    // Hidden at the start, as no window is open yet; the stack receives it below as its
    // backParent.
    dim->sceneObject().SetActive(false);
    auto* stack = stackObject->AddComponent<Windows>();
    stack->backParent = &dim->sceneObject();
    parts.windows = stack;
    parts.dim = &dim->sceneObject();
    // Without this option the stack begins empty, and the message and the question appear only
    // through the buttons.
    if (options.showWindows) stackObject->AddComponent<GalleryWindowsStarter>();
  }
  return parts;
}

}  // namespace CorvaneTools::ui
