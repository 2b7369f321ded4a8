/*
 * Decides when the player may be asked for a rating and runs the window that asks. The controller
 * half keeps one RateUsData record in an entity, reads it through `data()` and changes it through
 * `ECSUtils::Modify`. The window half turns star taps into `lastIndex`, then writes the outcome
 * back through `RateController()`. A showing is counted when the window closes, not when it opens,
 * so whatever ends a showing has to go through `Close()`.
 */
#include "game/rateus/KeelhartRateApp.h"

#include "CorvaneTools/ECSGame/ECSUtils.h"
#include "CorvaneTools/ECSGame/GameRoot.h"
#include "CorvaneTools/ECSGame/GameTime.h"
#include "CorvaneTools/services/rateapp/RateApp.h"
#include "game/analytics/HCAnalyticsManager.h"
#include "game/levels/flow/KeelhartLevelsController.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Template.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Sprite.h"
#include "platform/ui/UIFactory.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UIText.h"

namespace Keelhart {

using CorvaneTools::ECSGame::ECSUtils;
using CorvaneTools::ECSGame::GameTimeController;

// ---- the rule ----

void KeelhartRateApp::InitDefault() {
  Controller::InitDefault();
  ECSUtils::CreateEntity(RateUsData{});
}

void KeelhartRateApp::OnInited() {
  Controller::OnInited();
  // A save from before the prompt existed gets a fresh record.
  if (entity().IsNull()) ECSUtils::CreateEntity(RateUsData{});
}

// Can be a null entity, so callers check `IsNull()` before they modify the record.
platform::ecs::Entity KeelhartRateApp::entity() const { return ECSUtils::GetSingleEntity<RateUsData>(true); }

// Returns a copy that starts as the default record (no showings, time 0). Changing the copy leaves
// the stored record as it was; writes go through `ECSUtils::Modify`.
RateUsData KeelhartRateApp::data() const {
  RateUsData d;
  ECSUtils::TryGet(entity(), d);
  return d;
}

GameTimeController* KeelhartRateApp::TimeController() const { return Get<GameTimeController>(); }

// Measured on the game clock's `totalTime`, the same clock that `IncrementShown` stamps; the two
// must stay on one clock or the gap means nothing.
float KeelhartRateApp::timeFromLastShown() const {
  const GameTimeController* time = TimeController();
  return (time ? time->totalTime() : 0.0f) - data().lastShownTime;
}

// A missing levels controller counts as no win, which keeps the prompt away.
bool KeelhartRateApp::LastGameIsWin() const {
  const auto* levels = Get<KeelhartLevelsController>();
  return levels && levels->LastGameIsWin();
}

// The tests run from a win, through the cap on showings and the online time, to the gap since the
// last one. With `showTimes` 0 the gap is skipped, since there is no earlier showing to measure
// from; with 1 or 2 it must be at least 86400 seconds; from 3 on the answer is no. A missing clock
// also means no.
bool KeelhartRateApp::IsRateUsToShowPellion() const {
  if (!LastGameIsWin()) return false;
  const RateUsData d = data();
  if (d.showTimes > 2) return false;
  const GameTimeController* time = TimeController();
  if (!time || time->totalOnlineTime() < kMinOnlineSeconds) return false;
  if (d.showTimes < 1) return true;
  // Written as "not less than", so a gap of exactly 86400 seconds is already enough.
  return !(timeFromLastShown() < kSecondsBetween);
}

// Counts one showing and stamps its time, so the gap before the next prompt runs from the moment
// the window closed.
void KeelhartRateApp::IncrementShown() {
  const platform::ecs::Entity e = entity();
  if (e.IsNull()) return;
  const GameTimeController* time = TimeController();
  ECSUtils::Modify<RateUsData>(e, [&](RateUsData& d) {
    d.showTimes += 1;
    d.lastShownTime = time ? time->totalTime() : 0.0f;
  });
}

// Sets the count just past the limit tested in `IsRateUsToShowPellion`: 3 is the smallest value
// that fails `showTimes > 2`. If that limit is raised, this number must rise with it.
void KeelhartRateApp::NeverShowAgain() {
  const platform::ecs::Entity e = entity();
  if (!e.IsNull()) ECSUtils::Modify<RateUsData>(e, [](RateUsData& d) { d.showTimes = 3; });
}

// Changes the online time alone. `totalTime`, from which the gap between showings is measured,
// stays as it was.
void KeelhartRateApp::SetDebugTime(int time) {
  const auto e = ECSUtils::GetSingleEntity<CorvaneTools::ECSGame::GameTimeData>(true);
  if (!e.IsNull())
    ECSUtils::Modify<CorvaneTools::ECSGame::GameTimeData>(e, [&](auto& d) { d.totalOnlineTime = static_cast<float>(time); });
}

// ---- the window ----

namespace {
// Null while there is no root or the root has no such controller; the window then still closes,
// without touching the record.
KeelhartRateApp* RateController() {
  auto* root = CorvaneTools::ECSGame::GameRoot::instance;
  return root ? root->Get<KeelhartRateApp>() : nullptr;
}
}  // namespace

// Wires the stars and buttons once. The handlers hold a Ref to the window and test it, so an event
// that arrives after the window is gone does nothing.
void KeelhartRateUsWindow::Awake() {
  for (size_t i = 0; i < stars.size(); ++i) {
    RateStar* star = stars[i].get();
    if (!star) continue;
    if (star->ActiveStar) star->ActiveStar->SetActive(false);
    star->eSelected.Subscribe([self = platform::Ref<KeelhartRateUsWindow>(this)](int index) {
      if (self) self->SetStarActive(index);
    });
    // Indices run from 0 to 4 in array order, left to right on screen; `SetStarActive` depends on
    // that order.
    star->index = static_cast<int>(i);
  }
  const platform::Ref<KeelhartRateUsWindow> self(this);
  if (rateButton)
    rateButton->onClick.Subscribe([self] {
      if (self) self->Rate();
    });
  if (closeButton)
    closeButton->onClick.Subscribe([self] {
      if (self) self->CloseButtonPressed();
    });
}

void KeelhartRateUsWindow::OnEnable() {
  if (hintText) hintText->SetActive(false);
  for (auto& star : stars)
    if (star && star->ActiveStar) star->ActiveStar->SetActive(false);
  // A new showing starts with no choice, matching the stars shown.
  lastIndex = 0;
}

// Lights the tapped star and those before it: index 2 lights stars 0, 1 and 2 and makes
// `lastIndex` 3. The loop counter is cast to int because an unsigned comparison would turn an
// index of -1 into a huge number and light them all; as written, -1 lights none and gives 0.
void KeelhartRateUsWindow::SetStarActive(int index) {
  for (size_t i = 0; i < stars.size(); ++i)
    if (stars[i] && stars[i]->ActiveStar) stars[i]->ActiveStar->SetActive(static_cast<int>(i) <= index);
  lastIndex = index + 1;
}

// Without a choice this shows the hint and leaves the window open, with nothing recorded.
// Otherwise the answer is final: `NeverShowAgain` sets the count to 3 and `Close` raises it to 4,
// both beyond the limit.
void KeelhartRateUsWindow::Rate() {
  if (lastIndex == 0) {
    if (hintText) hintText->SetActive(true);
    return;
  }
  // Five stars alone lead on to the rating service; one to four are just reported to analytics.
  if (lastIndex == 5) CorvaneTools::services::RateApp::Open();
  if (KeelhartRateApp* c = RateController()) c->NeverShowAgain();
  HCAnalyticsManager::OnRateUs(lastIndex);
  Close();
}

// Closing without rating counts as a showing but leaves later ones possible. It is reported as 0,
// a value `Rate` never sends.
void KeelhartRateUsWindow::CloseButtonPressed() {
  Close();
  HCAnalyticsManager::OnRateUs(0);
}

// The shared end of both ways out, and the one place where the window counts a showing; calling it
// twice for one showing would use up two of the three.
void KeelhartRateUsWindow::Close() {
  if (KeelhartRateApp* c = RateController()) c->IncrementShown();
  SetShown(false);
}

// The static reference makes the registration happen once, on the first call; later calls return
// the same template.
const platform::Template& KeelhartRateUsWindow::WindowTemplate() {
  static const platform::Template& tpl = platform::Resources::Register(kTemplatePath, [](platform::SceneObject& root) {
    using platform::UIFactory;
    const platform::UIStyle& style = platform::UIStyle::Default();
    platform::EnsureRectTransform(root).Stretch();
    auto* window = root.AddComponent<KeelhartRateUsWindow>();
    // The panel with its ribbon and close button, with a margin.
    window->designSize = {1060, 1240};
    platform::UIImage* panel = UIFactory::CreatePanel(&root, "Panel", {900, 900});
    platform::SceneObject* p = &panel->sceneObject();
    // Raised by 60, the panel leaves room for the ribbon: its top edge lies at 60 + 450 + 75 =
    // 585, inside the window's half height of 620.
    platform::RectOf(*panel).SetAnchoredPosition({0, 60});
    platform::UIImage* ribbon = UIFactory::CreateImage(p, "Ribbon", {720, 150}, style.secondaryColor);
    ribbon->sprite = platform::ProceduralSprites::RoundedRect(style.buttonRadius);
    ribbon->type = platform::UIImage::Type::Sliced;
    // 450 is half the panel's height, so the ribbon straddles the top edge.
    ribbon->rectTransform().SetAnchoredPosition({0, 450});
    platform::UIText* title = UIFactory::CreateLabel(&ribbon->sceneObject(), "Title", "ENJOYING KEELHART?", 52, {690, 150},
                                                     platform::TextAnchor::MiddleCenter, true);
    title->color = style.buttonTextColor;
    platform::UIText* ask = UIFactory::CreateLabel(p, "Question", "How do you like shoving ships?\nTap the stars to rate us.",
                                                   48, {780, 150});
    ask->rectTransform().SetAnchoredPosition({0, 250});
    for (int i = 0; i < 5; ++i) {
      platform::Button* b = UIFactory::CreateButton(p, "Star" + std::to_string(i + 1), "", {150, 150}, {0, 0, 0, 0});
      // Centres at -320, -160, 0, 160 and 320: a step of 160 leaves 10 between buttons 150 wide.
      platform::RectOf(*b).SetAnchoredPosition({-320.0f + 160.0f * static_cast<float>(i), 40});
      auto* star = b->sceneObject().AddComponent<RateStar>();
      platform::UIImage* dim = UIFactory::CreateImage(&b->sceneObject(), "Off", {140, 140}, {0.80f, 0.82f, 0.88f, 1});
      dim->sprite = platform::ProceduralSprites::Star();
      // Neither star image takes touches, so a tap reaches the button beneath them, which has no
      // visible colour of its own.
      dim->raycastTarget = false;
      platform::UIImage* lit = UIFactory::CreateImage(&b->sceneObject(), "On", {140, 140}, style.accentColor);
      lit->sprite = platform::ProceduralSprites::Star();
      lit->raycastTarget = false;
      star->ActiveStar = &lit->sceneObject();
      b->onClick.Subscribe([s = platform::Ref<RateStar>(star)] {
        if (s) s->OnPressed();
      });
      window->stars[static_cast<size_t>(i)] = star;
    }
    platform::UIText* hint = UIFactory::CreateLabel(p, "Hint", "Tap a star first", 44, {700, 70}, platform::TextAnchor::MiddleCenter, true);
    hint->color = style.dangerColor;
    hint->rectTransform().SetAnchoredPosition({0, -110});
    window->hintText = &hint->sceneObject();
    platform::Button* rate = UIFactory::CreateButton(p, "Rate", "RATE", {520, 160}, style.primaryColor);
    platform::RectOf(*rate).SetAnchoredPosition({0, -280});
    window->rateButton = rate;
    platform::Button* close = UIFactory::CreateButton(p, "Close", "X", {120, 120}, style.dangerColor);
    // On the panel's top-right corner, clear of the title's ribbon.
    platform::RectOf(*close).SetAnchoredPosition({445, 440});
    window->closeButton = close;
    root.SetActive(false);
  });
  return tpl;
}

}  // namespace Keelhart
