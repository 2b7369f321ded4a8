/*
 * Builds the pause button, two hints and a restart offer over the game screen's safe area, then
 * decides each frame which of them show. Build makes the objects with the hints and the offer
 * hidden, and hands the same references to a GameScreenHints component. From then on its Update
 * turns them on and off from the shown level, its StuckWatch, the joystick and the ship's parking
 * state. The goal hint carries a DragHandDemo that moves its hand while the hint is up.
 */
#include "game/ui/GameScreenUi.h"

#include <algorithm>
#include <cmath>

#include "CorvaneTools/views/Locations/CoreGameView.h"
#include "CorvaneTools/views/Locations/PauseWindow.h"
#include "CorvaneTools/ui/CVTButton.h"
#include "CorvaneTools/ui/TweenInTime.h"
#include "CorvaneTools/ui/input/Joystick.h"
#include "game/boats/Ship.h"
#include "game/levels/view/KeelhartLevelView.h"
#include "game/levels/flow/ParkingHandler.h"
#include "game/levels/flow/StuckWatch.h"
#include "game/levels/flow/EndLevelWindowsUi.h"
#include "game/levels/flow/KeelhartLevelsController.h"
#include "game/levels/flow/KeelhartLevelsView.h"
#include "game/ui/GameUiKit.h"
#include "platform/core/Engine.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Sprite.h"
#include "platform/ui/UIFactory.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UIText.h"

namespace Keelhart {
namespace {

using CorvaneTools::ECSGame::Locations::PauseWindow;
using platform::RectTransform;
using platform::SceneObject;
using platform::UIFactory;
using platform::UIImage;

constexpr glm::vec4 kPill{0.05f, 0.14f, 0.34f, 0.55f};
constexpr glm::vec4 kDark{0.06f, 0.16f, 0.38f, 0.72f};

// Eases 0..1 with flat ends: 0.25 gives 0.0625 * 2.5 = 0.156. The clamp lets callers pass a phase
// that has not begun or is long over and get exactly 0 or 1.
float Smooth(float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  return t * t * (3 - 2 * t);
}

platform::Button* PauseButton(SceneObject* area) {
  // Top right, under the money counter (290 x 88, 36 from the right and 24 from the top).
  constexpr float kSize = 120;
  RectTransform& holder = UIFactory::CreateRect(area, "Pause", {kSize, kSize});
  holder.SetAnchors({1, 1}, {1, 1});
  // The offset is to the button's centre, hence the half sizes: x = -96, y = -200, which leaves a
  // 28 unit gap under the counter. If the counter moves or grows, the 24 and 88 here must follow.
  holder.SetAnchoredPosition({-36 - kSize * 0.5f, -24 - 88 - 28 - kSize * 0.5f});
  gameui::Rounded(&holder.sceneObject(), "Rim", {kSize, kSize}, glm::vec4(0.02f, 0.06f, 0.16f, 0.45f), 34, {0, -8});
  platform::UIStyle style = platform::UIStyle::Default();
  style.buttonRadius = 34;
  platform::Button* b = UIFactory::CreateButton(&holder.sceneObject(), "Button", "", {kSize, kSize}, kDark, style);
  for (float x : {-17.0f, 17.0f}) gameui::Rounded(&b->sceneObject(), x < 0 ? "Bar L" : "Bar R", {20, 58}, gameui::kWhite, 8, {x, 0});
  b->sceneObject().AddComponent<CorvaneTools::ui::CVTButton>();
  b->sceneObject().AddComponent<CorvaneTools::ui::ButtonScale>()->scale = 1.1f;
  // The lambda captures nothing, so the subscription needs no token. CanPause is asked at the
  // click, not when the button is built.
  b->onClick.Subscribe([] {
    if (PauseWindow::CanPause()) PauseWindow::Show();
  });
  return b;
}

/// A dark pill with a line or two of white text, near the top of the screen.
SceneObject* HintPill(SceneObject* area, const std::string& name, const std::string& big, const std::string& small, float y) {
  RectTransform& holder = UIFactory::CreateRect(area, name, {900, small.empty() ? 120.0f : 190.0f});
  holder.SetAnchors({0.5f, 1}, {0.5f, 1});
  holder.SetAnchoredPosition({0, y});
  gameui::Rounded(&holder.sceneObject(), "Pill", holder.sizeDelta(), kPill, 56);
  if (small.empty()) {
    gameui::ShadowedLabel(&holder.sceneObject(), "Text", big, 54, {840, 100}, 4);
  } else {
    gameui::ShadowedLabel(&holder.sceneObject(), "Text", big, 56, {840, 80}, 4, {0, 38});
    gameui::ShadowedLabel(&holder.sceneObject(), "Goal", small, 42, {840, 64}, 3, {0, -44});
  }
  // Starts hidden, so a caller that toggles some parent instead must switch the pill itself on.
  holder.sceneObject().SetActive(false);
  return &holder.sceneObject();
}

// Returns the holder to show and hide, and writes the button through `restart`, which must not be
// null.
SceneObject* StuckOffer(SceneObject* area, platform::Button** restart) {
  const platform::UIStyle& style = platform::UIStyle::Default();
  RectTransform& holder = UIFactory::CreateRect(area, "Stuck Offer", {900, 330});
  holder.SetAnchors({0.5f, 1}, {0.5f, 1});
  holder.SetAnchoredPosition({0, -390});
  gameui::Rounded(&holder.sceneObject(), "Pill", {760, 110}, kPill, 55, {0, 95});
  gameui::ShadowedLabel(&holder.sceneObject(), "Text", "STUCK? TRY AGAIN", 54, {700, 90}, 4, {0, 97});
  *restart = PillButton(&holder.sceneObject(), "Restart", "RESTART", {460, 140}, style.dangerColor, 64, {0, -50});
  // The pulse scales the button's parent, so all that hangs under that parent swells together, up
  // to 1.07.
  SceneObject* face = (*restart)->sceneObject().parent();
  auto* pulse = face->AddComponent<CorvaneTools::ui::TweenScale>();
  pulse->tgt = face;
  pulse->tgtScale = 1.07f;
  pulse->duration = 1.0f;
  pulse->realtime = true;
  pulse->startsEnabled = true;
  holder.sceneObject().SetActive(false);
  return &holder.sceneObject();
}

// Puts the pill and the hand under one stretched root, so a single SetActive on the root shows or
// hides both.
SceneObject* GoalHint(SceneObject* area) {
  SceneObject* goal = SceneObject::Create("Goal Hint", area);
  platform::EnsureRectTransform(*goal).Stretch();
  goal->SetActive(false);
  // HintPill returns its pill hidden; without this call the root would come up showing only the
  // hand.
  HintPill(goal, "Goal", "DRAG TO STEER THE TUG", "Push the ship past the rocks to the finish!", -330)->SetActive(true);
  // The hand works low in the middle of the screen, where a thumb drags.
  RectTransform& demo = UIFactory::CreateRect(goal, "Drag Demo", {600, 600});
  demo.SetAnchors({0.5f, 0}, {0.5f, 0});
  demo.SetAnchoredPosition({0, 560});
  UIImage* ring = UIFactory::CreateImage(&demo.sceneObject(), "Ring", {220, 220}, glm::vec4(1, 1, 1, 0.55f));
  ring->sprite = platform::ProceduralSprites::RoundedRectOutline(110, 12);
  ring->raycastTarget = false;
  RectTransform& hand = UIFactory::CreateRect(&demo.sceneObject(), "Hand", {150, 200});
  // The sprite's fingertip is its top centre: the pivot there puts the tip on the drag's path.
  hand.SetPivot({0.45f, 0.95f});
  // The component sits on the demo rect, so `from` and `to` are in that rect's units: the drag
  // runs 170 right and 250 up.
  auto* anim = demo.sceneObject().AddComponent<DragHandDemo>();
  anim->handOutline = gameui::Shape(&hand.sceneObject(), "Outline", {150, 200}, glm::vec4(0.06f, 0.10f, 0.22f, 0.9f),
                                    platform::ProceduralSprites::Hand(true));
  anim->handFill = gameui::Shape(&hand.sceneObject(), "Fill", {150, 200}, gameui::kWhite, platform::ProceduralSprites::Hand(false));
  anim->ringImage = ring;
  anim->hand = &hand;
  anim->ring = &ring->rectTransform();
  anim->from = {-60, -120};
  anim->to = {110, 130};
  return goal;
}

}  // namespace

// Works on unscaled time, so the loop keeps its pace when game time slows or stops. The hand and
// ring are required; each picture may be missing on its own.
void DragHandDemo::Update() {
  RectTransform* h = hand.get();
  RectTransform* r = ring.get();
  if (!h || !r) return;
  elapsed_ = std::fmod(elapsed_ + sceneObject().engine().unscaledDeltaTime(), kPeriodSeconds);
  const float t = elapsed_ / kPeriodSeconds;
  // Press (0-0.15), drag (0.15-0.6), hold (0.6-0.72), lift and fade (0.72-0.85), rest.
  const float drag = Smooth((t - 0.15f) / 0.45f);
  // For example, 0.9 s into the loop t is 0.375, drag is Smooth(0.5) = 0.5 and `at` is (25, 5);
  // the full press then lowers the hand to (25, -15).
  const glm::vec2 at = from + (to - from) * drag;
  // Falls from 1 to 0 between 0.72 and 0.85, so at 0.785 it is half. It drives the hand's dip and
  // shrink as well as the ring's size and opacity.
  const float press = t < 0.15f ? Smooth(t / 0.15f) : t < 0.72f ? 1.0f : 1.0f - Smooth((t - 0.72f) / 0.13f);
  h->SetAnchoredPosition(at + glm::vec2(0, -20) * press);
  h->localScale = glm::vec3(1.0f - 0.1f * press);
  r->SetAnchoredPosition(from);
  r->localScale = glm::vec3(0.7f + 0.3f * press);
  // Opacity is 0 from t = 0.85 to the wrap and again at t = 0, which hides the hand's jump from
  // the drag's end back to its start.
  const float alpha = t < 0.08f ? t / 0.08f : t < 0.72f ? 1.0f : 1.0f - Smooth((t - 0.72f) / 0.13f);
  // The 0.9 here and the 0.55 for the ring repeat the alphas GoalHint creates the pictures with;
  // change them in both places.
  if (UIImage* o = handOutline.get()) o->color.a = 0.9f * alpha;
  if (UIImage* f = handFill.get()) f->color.a = alpha;
  if (UIImage* ri = ringImage.get()) ri->color.a = 0.55f * press;
}

// The restart click is hooked up only here, so stuckRestart has to be set before this runs.
void GameScreenHints::Awake() {
  if (platform::Button* b = stuckRestart.get())
    restartToken_ = b->onClick.Subscribe([] { PauseWindow::RestartLevel(); });
}

void GameScreenHints::OnDestroy() {
  if (platform::Button* b = stuckRestart.get()) b->onClick.Unsubscribe(restartToken_);
}

// Works out the state afresh each frame; only the level's view, its StuckWatch and whether the
// player has steered are carried over.
void GameScreenHints::Update() {
  const KeelhartLevelsView* levelsView = KeelhartLevelsView::instance();
  auto* shown = levelsView ? dynamic_cast<KeelhartLevelView*>(levelsView->shownLocationView()) : nullptr;
  // The StuckWatch is looked up only when the shown level changes, and a new level also forgets
  // earlier steering. A shown view of another type counts as no level.
  if (shown != view_.get()) {
    view_ = shown;
    watch_ = shown ? shown->GetComponent<StuckWatch>() : nullptr;
    steered_ = false;
  }
  const bool playing = CorvaneTools::ECSGame::Locations::CoreGameView::isPlaying();
  // Leaving play forgets the steering too, so the goal hint returns when play resumes on the
  // guided level. Joystick movement outside play does not count.
  if (!playing) steered_ = false;
  if (const CorvaneTools::Joystick* j = CorvaneTools::Joystick::instance; playing && j && j->isMoving()) steered_ = true;

  const StuckWatch* watch = watch_.get();
  const bool stuck = playing && watch && watch->stuck();
  const KeelhartLevelsController* levels = KeelhartLevelView::Controller();
  // Being stuck outranks both hints, here and in the parking case below, because the restart offer
  // takes the same place near the top of the screen.
  const bool guided = playing && !stuck && !steered_ && levels && levels->currLocationInd() == kGuidedLevel;
  const Ship* ship = shown ? shown->ship.get() : nullptr;
  const ParkingHandler* parking = ship ? ship->parkingHandler.get() : nullptr;
  // True only between the start of parking and the glide: once the ship is gliding, the player has
  // nothing left to push.
  const bool park = playing && shown && shown->manualParking && parking && parking->parking && !parking->gliding();
  // Calls SetActive only on a change, since this runs every frame, and skips references that are
  // empty.
  auto set = [](const platform::Ref<SceneObject>& o, bool on) {
    if (SceneObject* s = o.get(); s && s->activeSelf() != on) s->SetActive(on);
  };
  set(stuckOffer, stuck);
  set(goalHint, guided);
  set(parkingHint, park && !stuck);
}

GameScreenUi GameScreenUi::Build(SceneObject& safeArea) {
  GameScreenUi ui;
  ui.goalHint = GoalHint(&safeArea);
  ui.parkingHint = HintPill(&safeArea, "Parking Hint", "PUSH THE SHIP INTO THE BERTH", "Line it up with the arrow; it glows green", -330);
  platform::Button* restart = nullptr;
  ui.stuckOffer = StuckOffer(&safeArea, &restart);
  ui.stuckRestart = restart;
  ui.pause = PauseButton(&safeArea);
  // The component goes on the safe area, which it does not switch off itself, rather than on one
  // of the objects it hides.
  auto* hints = safeArea.AddComponent<GameScreenHints>();
  hints->stuckOffer = ui.stuckOffer;
  hints->goalHint = ui.goalHint;
  hints->parkingHint = ui.parkingHint;
  hints->stuckRestart = restart;
  ui.hints = hints;
  return ui;
}

}  // namespace Keelhart
