/*
 * Registers the standard debug panel items and implements those for world reset, game speed,
 * money, locations and closing windows. The small helpers build a common shape, an optional status
 * line above a row of buttons, and the builders store the widgets the views need later. Button
 * actions are mostly static methods that find the game root at the moment of the press, so they
 * hold no pointer to a view or a controller. The status texts are rewritten in UpdatePlaying from
 * the current game state, and a missing root or controller turns into a message or a press without
 * effect.
 */
#include "CorvaneTools/devtools/StandardDebugItems.h"

#include <charconv>
#include <functional>
#include <vector>

#include "CorvaneTools/ECSGame/GameRoot.h"
#include "CorvaneTools/ECSGame/Locations/LocationsController.h"
#include "CorvaneTools/ECSGame/Player/Money/PlayerMoneyController.h"
#include "CorvaneTools/ECSGame/Save/Serialization.h"
#include "CorvaneTools/devtools/ConfigDebugView.h"
#include "CorvaneTools/devtools/DebugSettings.h"
#include "CorvaneTools/devtools/FrameDebugItems.h"
#include "CorvaneTools/devtools/SceneDisablingView.h"
#include "CorvaneTools/devtools/ServiceDebugItems.h"
#include "CorvaneTools/settings/BuildMode.h"
#include "CorvaneTools/devtools/AdsDebugView.h"
#include "CorvaneTools/devtools/LogsDebugView.h"
#include "CorvaneTools/ui/Windows.h"
#include "CorvaneTools/devtools/detail/WindowsDebugView.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Template.h"
#include "platform/ui/Layout.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/LayoutGroup.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/UIFactory.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UIText.h"

namespace CorvaneTools::devtools {

namespace {

using platform::SceneObject;
using platform::TextAnchor;
using platform::UIFactory;

// Grey and green also carry meaning: ShowCurrentSpeed paints the current speed's button green and
// the others grey.
constexpr glm::vec4 kBlue{0.25f, 0.56f, 0.96f, 1}, kGrey{0.36f, 0.40f, 0.48f, 1}, kRed{0.96f, 0.40f, 0.33f, 1},
    kGreen{0.27f, 0.70f, 0.42f, 1};

// One button of a row; the label also becomes the name of the button's object. ButtonRow calls run
// without testing it, so an action that does nothing needs an empty lambda, because calling an
// empty std::function throws.
struct Action {
  std::string label;
  glm::vec4 color;
  std::function<void()> run;
};

// The item's root: a column of an optional status line and one row of buttons.
template <class T>
T* ItemRoot(SceneObject& root, float height) {
  // The height is given twice: as the rectangle's size and as the preferred height that a
  // surrounding layout group reads.
  platform::EnsureRectTransform(root).SetSizeDelta({1000, height});
  root.AddComponent<platform::LayoutElement>()->preferredHeight = height;
  return root.AddComponent<T>();
}

platform::UIText* StatusLine(SceneObject& root) {
  platform::UIText* t = UIFactory::CreateLabel(&root, "Status", "", 40, {1000, 70}, TextAnchor::MiddleLeft);
  t->color = {0.93f, 0.94f, 0.97f, 1};
  // The text should not catch touches meant for something else.
  t->raycastTarget = false;
  platform::RectTransform& r = t->rectTransform();
  r.SetAnchors({0, 1}, {1, 1});
  r.SetPivot({0.5f, 1});
  // The width is relative to the stretched anchors, so -20 leaves 10 free on each side.
  r.SetSizeDelta({-20, 70});
  r.SetAnchoredPosition({0, 0});
  return t;
}

// Places the row top units below the item's upper edge and returns the buttons in the order of the
// actions, which callers rely on when they pick one by index or pair them with speeds.
std::vector<platform::Button*> ButtonRow(SceneObject& root, const std::vector<Action>& actions, float top) {
  platform::RectTransform& row = UIFactory::CreateRect(&root, "Buttons");
  row.SetAnchors({0, 1}, {1, 1});
  row.SetPivot({0.5f, 1});
  row.SetSizeDelta({0, 110});
  row.SetAnchoredPosition({0, -top});
  auto* group = row.sceneObject().AddComponent<platform::HorizontalLayoutGroup>();
  group->spacing = 12;
  // The group sets the button sizes, sharing out the row's width, so the 150 by 110 passed below
  // is just a starting size.
  group->childControlWidth = group->childControlHeight = true;
  group->childForceExpandWidth = group->childForceExpandHeight = true;
  std::vector<platform::Button*> made;
  for (const Action& a : actions) {
    platform::Button* b = UIFactory::CreateButton(&row.sceneObject(), a.label, a.label, {150, 110}, a.color);
    // Copies the function, because the action list is often a temporary that is gone long before
    // the button is pressed.
    b->onClick.Subscribe([run = a.run] { run(); });
    made.push_back(b);
  }
  return made;
}

// Writes the shortest text that reads back as the same float, whatever the locale: 0.5 gives "0.5"
// and 2 gives "2". to_chars adds no terminating zero, so the string is cut at end.
std::string SpeedText(float v) {
  char buffer[16];
  const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, v);
  return ec == std::errc() ? std::string(buffer, end) : std::string("?");
}

// Null while no game root exists, so callers test it before use.
ECSGame::GameRoot* Root() { return ECSGame::GameRoot::instance; }

}  // namespace

void GameRootDebugView::OnEnablePlaying() {
  ECSModuleDebugPanel::OnEnablePlaying();
  if (resetButton) resetButton->interactable = true;
}

// Windows are closed first so that none stays open over the reset world. They are closed even when
// there is no root to reset.
void GameRootDebugView::Reset() {
  ui::Windows::CloseAll();
  if (ECSGame::GameRoot* root = Root()) root->ResetWorld();
}

void GameRootDebugView::EmailSave() { ECSGame::Serialization::SendSaveToDeveloper("from debug panel"); }

void GameTimeDebugView::AwakePlaying() {
  if (disabledByReleaseMarker) disabledByReleaseMarker->SetActive(false);
  if (!showPauseToggle) return;
  AddToggle(
      showPauseToggle.get(), [] { return PlayPauseView::shouldBeShown(); },
      [](bool on) {
        if (!services::BuildMode::release()) PlayPauseView::SetShownInDebug(on);
      });
  // The lock is set once, on awake, whereas the setter above asks for the build mode on each
  // change. A switch to release made later in the panel is therefore still respected.
  showPauseToggle->interactable = !services::BuildMode::release();
}

void GameTimeDebugView::UpdatePlaying() {
  if (speed) speed->text = "Game speed x" + SpeedText(DebugSettings::instance().timeSpeed());
  ShowCurrentSpeed(speedButtons, kSpeeds, std::size(kSpeeds));
}

// Pairs buttons with speeds by index and stops at the shorter of the two, as the bare pointer
// carries no length. The comparison is exact, so a speed that equals no entry leaves all the
// buttons grey.
void ShowCurrentSpeed(const std::vector<platform::Ref<platform::Button>>& buttons, const float* speeds, size_t count) {
  const float current = DebugSettings::instance().timeSpeed();
  for (size_t i = 0; i < buttons.size() && i < count; ++i)
    if (platform::Button* b = buttons[i].get())
      if (auto* image = b->sceneObject().GetComponent<platform::UIImage>()) image->color = speeds[i] == current ? kGreen : kGrey;
}

void GameTimeDebugView::SetSpeed(float value) { DebugSettings::instance().SetTimeSpeed(value); }

void PlayerMoneyDebugView::UpdatePlaying() {
  auto* money = Root() ? Root()->Get<ECSGame::Player::Money::PlayerMoneyController>() : nullptr;
  // The cast drops any fraction, so 12.9 would read as 12.
  if (amount) amount->text = money ? "Money: " + std::to_string(static_cast<long long>(money->amount())) : "No money controller";
}

void PlayerMoneyDebugView::Multiply(double multiplier) {
  if (auto* money = Root() ? Root()->Get<ECSGame::Player::Money::PlayerMoneyController>() : nullptr)
    money->DebugMultiply(multiplier);
}

void LocationsDebugView::UpdatePlaying() {
  auto* locations = Root() ? Root()->Get<ECSGame::Locations::LocationsController>() : nullptr;
  // The index counts from zero and the text from one: index 0 reads "Level 1".
  if (location) location->text = locations ? "Level " + std::to_string(locations->currLocationInd() + 1) : "No locations";
}

// The target is kept from going below zero. At index 0 a step of -1 gives max(0, -1) = 0, so
// location 0 is requested again.
void LocationsDebugView::Step(int step) {
  if (auto* locations = Root() ? Root()->Get<ECSGame::Locations::LocationsController>() : nullptr)
    locations->DebugChangeLocation(std::max(0, locations->currLocationInd() + step));
}

// Looks up a different controller from the one Step uses; without it neither Win nor Lose does
// anything.
void LocationsDebugView::Win() {
  if (auto* l = Root() ? Root()->Get<ECSGame::Locations::WinnableLocationsController>() : nullptr) l->DebugWin();
}

void LocationsDebugView::Lose() {
  if (auto* l = Root() ? Root()->Get<ECSGame::Locations::WinnableLocationsController>() : nullptr) l->DebugLose();
}

void RegisterStandardDebugItems() {
  ConfigDebugView::RegisterTemplate();
  LogsDebugView::RegisterTemplate();
  RegisterFrameDebugItems();
  RegisterServiceDebugItems();
  ChromaKeyDebugView::RegisterTemplate();
  // Registers the ads item only if nothing can be loaded under its path, so a template registered
  // earlier is not replaced.
  if (!platform::Resources::Load(services::AdsDebugView::kTemplatePath)) services::AdsDebugView::RegisterTemplate();
  platform::Resources::Register(GameRootDebugView::kTemplatePath, [](SceneObject& root) {
    auto* view = ItemRoot<GameRootDebugView>(root, 120);
    auto buttons = ButtonRow(root, {{"Reset world", kRed, [] { GameRootDebugView::Reset(); }},
                                    {"E-mail save", kBlue, [] { GameRootDebugView::EmailSave(); }}},
                             0);
    // Index 0 is "Reset world", so that action has to stay first in the list.
    view->resetButton = buttons[0];
  });
  platform::Resources::Register(GameTimeDebugView::kTemplatePath, [](SceneObject& root) {
    auto* view = ItemRoot<GameTimeDebugView>(root, 300);
    view->speed = StatusLine(root);
    std::vector<Action> speeds;
    // One button per speed, in the order of kSpeeds, because UpdatePlaying matches them by index.
    // The lambda copies s, which does not outlive its loop step.
    for (float s : GameTimeDebugView::kSpeeds)
      speeds.push_back({"x" + SpeedText(s), kGrey, [s] { GameTimeDebugView::SetSpeed(s); }});
    for (platform::Button* b : ButtonRow(root, speeds, 80)) view->speedButtons.emplace_back(b);
    platform::Toggle* pause = UIFactory::CreateToggle(&root, "ShowPause", "Show play/pause on screen", {900, 90});
    platform::RectTransform& pr = platform::RectOf(*pause);
    pr.SetAnchors({0, 1}, {0, 1});
    pr.SetPivot({0, 1});
    // The button row starts at 80 and is 110 high, ending at 190. The toggle begins at 200 and
    // ends at 290, inside the item's 300.
    pr.SetAnchoredPosition({10, -200});
    for (platform::UIText* t : pause->sceneObject().GetComponentsInChildren<platform::UIText>(true)) t->color = {0.93f, 0.94f, 0.97f, 1};
    view->showPauseToggle = pause;
    platform::UIText* marker = UIFactory::CreateLabel(&root, "DisabledByRelease", "(locked in release)", 30, {400, 60});
    // Stored so that AwakePlaying can hide it.
    view->disabledByReleaseMarker = &marker->sceneObject();
  });
  platform::Resources::Register(PlayerMoneyDebugView::kTemplatePath, [](SceneObject& root) {
    auto* view = ItemRoot<PlayerMoneyDebugView>(root, 200);
    view->amount = StatusLine(root);
    // The row begins 10 below the 70-high status line and ends at 190, within the item's height of
    // 200.
    ButtonRow(root, {{"Money x10", kGreen, [] { PlayerMoneyDebugView::Multiply(10); }},
                     {"Money /10", kGrey, [] { PlayerMoneyDebugView::Multiply(0.1); }}},
              80);
  });
  platform::Resources::Register(LocationsDebugView::kTemplatePath, [](SceneObject& root) {
    auto* view = ItemRoot<LocationsDebugView>(root, 200);
    view->location = StatusLine(root);
    ButtonRow(root, {{"Previous", kGrey, [] { LocationsDebugView::Step(-1); }},
                     {"Next", kBlue, [] { LocationsDebugView::Step(1); }},
                     {"Win", kGreen, [] { LocationsDebugView::Win(); }},
                     {"Lose", kRed, [] { LocationsDebugView::Lose(); }}},
              80);
  });
  platform::Resources::Register(ui::WindowsDebugView::kTemplatePath, [](SceneObject& root) {
    auto* view = ItemRoot<ui::WindowsDebugView>(root, 120);
    // The empty lambda gives ButtonRow something to call, and the button itself is handed to the
    // view.
    view->closeAllButton = ButtonRow(root, {{"Close all windows", kGrey, [] {}}}, 0)[0];
  });
}

}  // namespace CorvaneTools::devtools
