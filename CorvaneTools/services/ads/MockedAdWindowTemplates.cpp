/*
 * Builds the two mocked ad windows from code. Register stores one builder per window; a builder
 * adds the window component to the root, lets BuildVideoAd create the common frame and fill the
 * component's references, and then adds its own shortcut buttons to the row it gets back. The two
 * ads differ in their Look, their component and those buttons. The layout has fixed sizes, so
 * moving one part means checking its neighbours.
 */
#include <string>

#include "CorvaneTools/services/ads/MockedAdWindows.h"
#include "CorvaneTools/ui/CVTButton.h"
#include "platform/core/Engine.h"
#include "platform/core/Template.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UIFactory.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UIText.h"

namespace CorvaneTools::services {
namespace {

using platform::SceneObject;
using platform::TextAnchor;
using platform::UIFactory;
using platform::UIImage;
using platform::UIStyle;
using platform::UIText;

/// Over every other canvas of the game.
constexpr int kAdSortingOrder = 1000;
constexpr glm::vec4 kBackdrop{0.07f, 0.09f, 0.17f, 1.0f};
constexpr glm::vec4 kWhite{1.0f, 1.0f, 1.0f, 1.0f};
constexpr glm::vec4 kSoftWhite{1.0f, 1.0f, 1.0f, 0.72f};
// Used for both the progress track and the disc of the close button.
constexpr glm::vec4 kTrack{1.0f, 1.0f, 1.0f, 0.14f};

// What differs between the two ads inside the common frame. The texts are plain pointers that are
// not owned, so they must outlive the Look, as string literals do.
struct Look {
  const char* title;
  const char* subtitle;
  const char* countdownCaption;
  const char* finishedText;
  glm::vec4 cardColor;
  glm::vec4 blobColor;
};

// Sliced drawing keeps the corners at their radius while the middle stretches to the size. A
// radius of half the height gives a pill: 38 for the badge of 76, 11 for the track of 22. The
// image ignores presses, being decoration.
UIImage* Rounded(SceneObject* parent, const std::string& name, glm::vec2 size, glm::vec2 pos, glm::vec4 color, int radius) {
  UIImage* img = UIFactory::CreateImage(parent, name, size, color);
  img->rectTransform().SetAnchoredPosition(pos);
  img->sprite = platform::ProceduralSprites::RoundedRect(radius);
  img->type = UIImage::Type::Sliced;
  img->raycastTarget = false;
  return img;
}

UIImage* Icon(SceneObject* parent, const std::string& name, std::shared_ptr<platform::Sprite> sprite, glm::vec2 size,
              glm::vec2 pos, glm::vec4 color) {
  UIImage* img = UIFactory::CreateImage(parent, name, size, color);
  img->rectTransform().SetAnchoredPosition(pos);
  img->sprite = std::move(sprite);
  img->raycastTarget = false;
  return img;
}

// Labels ignore presses, so text lying over a button does not take the press from it.
UIText* Label(SceneObject* parent, const std::string& name, const std::string& text, int size, glm::vec2 box,
              glm::vec2 pos, glm::vec4 color, bool bold, TextAnchor anchor = TextAnchor::MiddleCenter) {
  UIText* t = UIFactory::CreateLabel(parent, name, text, size, box, anchor, bold);
  t->rectTransform().SetAnchoredPosition(pos);
  t->color = color;
  t->raycastTarget = false;
  return t;
}

platform::Button* DebugButton(SceneObject* parent, const char* name, const char* text, float x, glm::vec4 color) {
  const UIStyle& style = UIStyle::Default();
  platform::Button* b = UIFactory::CreateButton(parent, name, text, {330, 104}, color, style);
  platform::RectOf(*b).SetAnchoredPosition({x, 0});
  // Takes the button's first child as its caption, so CreateButton must have given it at least one
  // child; a first child without text is left alone.
  if (auto* label = b->sceneObject().children().front()->GetComponent<UIText>()) label->resizeTextMaxSize = 44;
  b->sceneObject().AddComponent<ui::CVTButton>();
  b->sceneObject().AddComponent<ui::ButtonScale>()->scale = 1.08f;
  return b;
}

/// The common frame of both mocked ads: a full-screen backdrop with the fake video card, the
/// countdown, the progress bar, the close button and the developers' shortcut buttons.
SceneObject* BuildVideoAd(SceneObject& root, VideoAdNativeWindow& w, const Look& look) {
  const UIStyle& style = UIStyle::Default();
  // Without an event system in the scene the buttons would receive no presses.
  UIFactory::EnsureEventSystem(root.engine());
  platform::EnsureRectTransform(root).Stretch();
  root.AddComponent<platform::Canvas>()->sortingOrder = kAdSortingOrder;

  // Opaque and hit-testable: nothing of the game shows through or takes a press.
  UIImage* backdrop = UIFactory::CreateImage(&root, "Backdrop", {0, 0}, kBackdrop);
  // Stretching replaces the zero size given above, so the backdrop fills the screen at any
  // resolution. It comes first so that everything added later is drawn over it.
  backdrop->rectTransform().Stretch();

  platform::RectTransform& topRect = UIFactory::CreateRect(&root, "TopBar", {1080, 140});
  SceneObject* top = &topRect.sceneObject();
  // Anchored to the top edge, so the bar keeps its distance from it on taller screens. With its
  // centre 110 down and a height of 140, it begins 40 below the edge.
  topRect.SetAnchors({0.5f, 1}, {0.5f, 1});
  topRect.SetAnchoredPosition({0, -110});
  UIImage* adPill = Rounded(top, "AdBadge", {150, 76}, {-405, 0}, style.accentColor, 38);
  Label(&adPill->sceneObject(), "Text", "AD", 42, {150, 76}, {0, 0}, style.textColor, true);
  // Covers -310 to 110, between the badge, which ends at -330, and the close button, which begins
  // at 376.
  Label(top, "Sponsor", "Sponsored", 40, {420, 76}, {-100, 0}, kSoftWhite, false, TextAnchor::MiddleLeft);

  // The close button appears once the ad may be closed.
  SceneObject* closeParent = &UIFactory::CreateRect(top, "CloseParent", {120, 120}, {436, 0}).sceneObject();
  platform::Button* close = UIFactory::CreateButton(closeParent, "Close", "", {120, 120}, kTrack, style);
  close->sceneObject().GetComponent<UIImage>()->sprite = platform::ProceduralSprites::Circle();
  // Simple drawing shows the disc as one whole picture; slicing would treat it as a frame with
  // borders.
  close->sceneObject().GetComponent<UIImage>()->type = UIImage::Type::Simple;
  Icon(&close->sceneObject(), "Cross", platform::ProceduralSprites::Cross(), {56, 56}, {0, 0}, kWhite);
  close->sceneObject().AddComponent<ui::CVTButton>();
  w.close = close;
  // The window gets the parent as well as the button, so the whole control can be shown or hidden
  // as one.
  w.closeParent = closeParent;

  // The "video": a bright card with a big play mark.
  UIImage* card = Rounded(&root, "Video", {960, 1180}, {0, 110}, look.cardColor, 64);
  SceneObject* c = &card->sceneObject();
  Icon(c, "BlobA", platform::ProceduralSprites::SoftCircle(), {520, 520}, {-220, 300}, look.blobColor);
  Icon(c, "BlobB", platform::ProceduralSprites::SoftCircle(), {440, 440}, {240, -300}, look.blobColor);
  Icon(c, "PlayRing", platform::ProceduralSprites::Circle(), {320, 320}, {0, 170}, kWhite);
  // Drawn in the card's colour on the white disc, so it looks cut out of it. The quarter turn
  // swaps the sides: 150 by 100 here appears 100 wide and 150 high.
  UIImage* play = Icon(c, "Play", platform::ProceduralSprites::Triangle(), {150, 100}, {14, 170}, look.cardColor);
  play->rectTransform().SetLocalEulerAngles({0, 0, 90});
  Label(c, "Title", look.title, 84, {860, 120}, {0, -110}, kWhite, true);
  UIText* sub = Label(c, "Subtitle", look.subtitle, 46, {800, 170}, {0, -250}, kSoftWhite, false);
  // A long subtitle shrinks from 46 down to 24 to fit its box of 800 by 170.
  sub->resizeTextForBestFit = true;
  sub->resizeTextMaxSize = 46;
  sub->resizeTextMinSize = 24;

  // Countdown while the video plays; a done mark once it has ended.
  SceneObject* progress = &UIFactory::CreateRect(&root, "VideoInProgress", {960, 90}, {0, -585}).sceneObject();
  // The caption ends at -10 and the remaining time begins at 10, each aligned towards the middle,
  // so the two read as one line whatever their lengths.
  Label(progress, "Caption", look.countdownCaption, 52, {470, 90}, {-245, 0}, kSoftWhite, false, TextAnchor::MiddleRight);
  w.videoRemaining = Label(progress, "Remaining", "30 s", 52, {470, 90}, {245, 0}, kWhite, true, TextAnchor::MiddleLeft);
  w.videoInProgress = progress;

  // Lies exactly where the countdown does, so only one of the two may be visible at a time.
  SceneObject* finished = &UIFactory::CreateRect(&root, "VideoFinished", {960, 90}, {0, -585}).sceneObject();
  UIImage* badge = Icon(finished, "Badge", platform::ProceduralSprites::Circle(), {76, 76}, {-270, 0}, style.primaryColor);
  Icon(&badge->sceneObject(), "Check", platform::ProceduralSprites::CheckMark(), {52, 52}, {0, 0}, kWhite);
  Label(finished, "Text", look.finishedText, 52, {560, 90}, {40, 0}, kWhite, true);
  w.videoFinished = finished;

  Rounded(&root, "ProgressTrack", {900, 22}, {0, -665}, kTrack, 11);
  UIImage* fill = UIFactory::CreateImage(&root, "ProgressFill", {900, 22}, style.accentColor);
  // Same place and size as the track and added after it, so the fill covers it from one end. The
  // fill amount runs from 0 to 1: at 0.5 it shows 450 of the 900 units, and it starts empty.
  fill->rectTransform().SetAnchoredPosition({0, -665});
  fill->type = UIImage::Type::Filled;
  fill->fillMethod = UIImage::FillMethod::Horizontal;
  fill->fillAmount = 0;
  fill->raycastTarget = false;
  w.videoProgress = fill;

  platform::RectTransform& debugRect = UIFactory::CreateRect(&root, "Debug", {960, 104});
  SceneObject* debug = &debugRect.sceneObject();
  // Anchored to the bottom edge, so on short screens the row moves up towards the progress bar.
  debugRect.SetAnchors({0.5f, 0}, {0.5f, 0});
  debugRect.SetAnchoredPosition({0, 120});
  Label(debug, "Caption", "Developer shortcuts", 32, {600, 50}, {0, 88}, kSoftWhite, false);
  // The row is returned without buttons; each builder adds those its window supports.
  return debug;
}

const Look kRewardedLook{"Rewarded video", "A mocked ad. Watch it to the end to earn your reward.", "Reward in",
                         "Reward earned!", glm::vec4{0.18f, 0.52f, 0.96f, 1.0f},
                         glm::vec4{0.55f, 0.80f, 1.0f, 0.35f}};
const Look kInterstitialLook{"Advertisement", "A mocked ad between screens. Close it to go on.", "Ad ends in",
                             "Thanks for watching", glm::vec4{0.93f, 0.42f, 0.36f, 1.0f},
                             glm::vec4{1.0f, 0.78f, 0.55f, 0.35f}};

}  // namespace

void MockedAdWindowTemplates::BuildRewarded(SceneObject& root) {
  // The component must exist before the frame is built, because BuildVideoAd writes the widgets
  // into it.
  auto* w = root.AddComponent<RewardedNativeWindow>();
  SceneObject* debug = BuildVideoAd(root, *w, kRewardedLook);
  const UIStyle& style = UIStyle::Default();
  w->debugCompleteInstantly = DebugButton(debug, "CompleteInstantly", "Complete", -180, style.primaryColor);
  // At 180 to either side and 330 wide, the two buttons leave a gap of 30 in the middle. Only this
  // ad has a fail button, as its completion reports success or failure.
  w->debugFailInstantly = DebugButton(debug, "FailInstantly", "Fail", 180, style.dangerColor);
}

void MockedAdWindowTemplates::BuildInterstitial(SceneObject& root) {
  auto* w = root.AddComponent<InterstitialNativeWindow>();
  SceneObject* debug = BuildVideoAd(root, *w, kInterstitialLook);
  // An interstitial completes without a result, so a single centred button is enough.
  w->debugCompleteInstantly = DebugButton(debug, "CompleteInstantly", "Skip", 0, UIStyle::Default().secondaryColor);
}

void MockedAdWindowTemplates::Register() {
  // Each path is checked on its own, so a template that already exists is kept while the other is
  // still registered. This also makes repeated calls harmless, and AdsManager calls it on every
  // Awake.
  if (!platform::Resources::Load(InterstitialNativeWindow::kResourcePath))
    platform::Resources::Register(InterstitialNativeWindow::kResourcePath, BuildInterstitial);
  if (!platform::Resources::Load(RewardedNativeWindow::kResourcePath))
    platform::Resources::Register(RewardedNativeWindow::kResourcePath, BuildRewarded);
}

}  // namespace CorvaneTools::services
