/*
 * Builds the money counter for the top right corner and plays its refusal flash. Build creates the
 * pill, the amount and the coin, gives the coin and the amount a tween each, and then ties them
 * together in a KeelhartMoneyView on the holder. The returned struct carries the view, the amount
 * and the coin for code that needs them directly.
 */
#include "game/money/KeelhartMoneyUi.h"

#include "CorvaneTools/ui/TweenInTime.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Sprite.h"
#include "platform/ui/UIFactory.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UIText.h"

namespace Keelhart {

using platform::RectTransform;
using platform::UIFactory;
using platform::UIImage;
using platform::UIText;

void KeelhartMoneyView::PlayNotEnough() {
  if (CorvaneTools::ui::TweenInTime* t = notEnoughTween.get()) {
    // Switched off first, so that a repeated call begins from a stopped tween.
    t->SetEnabled(false);
    t->Play(2.0f);
  }
}

// Null when there is no money view or when the current one is of another type, so the result needs
// a check.
KeelhartMoneyView* KeelhartMoneyView::Current() { return dynamic_cast<KeelhartMoneyView*>(PlayerMoneyView::instance); }

MoneyCounterUi MoneyCounterUi::Build(platform::SceneObject& area) {
  MoneyCounterUi ui;
  constexpr glm::vec2 kSize{290, 88};
  RectTransform& holder = UIFactory::CreateRect(&area, "Money Counter", kSize);
  holder.SetAnchors({1, 1}, {1, 1});
  // Measured from the top right corner to the holder's centre: 181 to the left and 68 down, which
  // leaves margins of 36 and 24.
  holder.SetAnchoredPosition({-kSize.x * 0.5f - 36, -kSize.y * 0.5f - 24});

  // The pill, with a darker rim a little below it for the chunky casual look.
  UIImage* rim = UIFactory::CreateImage(&holder.sceneObject(), "Rim", {kSize.x - 40, kSize.y}, glm::vec4(0.02f, 0.06f, 0.16f, 0.45f));
  // A radius of 44 is half the height of 88, so the ends are round. The pill is 250 wide and moved
  // 20 to the right: it spans -105 to 145, flush with the holder's right edge, and leaves 40 units
  // on the left for the coin.
  rim->sprite = platform::ProceduralSprites::RoundedRect(44);
  rim->type = UIImage::Type::Sliced;
  rim->raycastTarget = false;
  rim->rectTransform().SetAnchoredPosition({20, -8});
  UIImage* pill = UIFactory::CreateImage(&holder.sceneObject(), "Back", {kSize.x - 40, kSize.y}, glm::vec4(0.06f, 0.16f, 0.38f, 0.72f));
  pill->sprite = platform::ProceduralSprites::RoundedRect(44);
  pill->type = UIImage::Type::Sliced;
  pill->raycastTarget = false;
  pill->rectTransform().SetAnchoredPosition({20, 0});

  UIText* amount = UIFactory::CreateLabel(&holder.sceneObject(), "Amount", "0", 56, {186, 84}, platform::TextAnchor::MiddleCenter, true);
  amount->color = glm::vec4(1.0f);
  amount->raycastTarget = false;
  // Overflow keeps a long amount on one line instead of breaking it.
  amount->horizontalOverflow = UIText::HorizontalWrap::Overflow;
  amount->resizeTextForBestFit = true;
  amount->resizeTextMaxSize = 56;
  amount->resizeTextMinSize = 30;
  amount->rectTransform().SetAnchoredPosition({42, 2});

  // The coin overlaps the pill's left end; the coins of a payment fly into it and it bumps.
  RectTransform& iconHolder = UIFactory::CreateRect(&holder.sceneObject(), "Icon", {104, 104});
  // The coin's centre is at -99, so it spans -151 to -47 and covers the first 58 units of the
  // pill.
  iconHolder.SetAnchoredPosition({-kSize.x * 0.5f + 46, 0});
  UIImage* shadow = UIFactory::CreateImage(&iconHolder.sceneObject(), "Shadow", {120, 120}, glm::vec4(0.02f, 0.05f, 0.14f, 0.35f));
  shadow->sprite = platform::ProceduralSprites::SoftCircle();
  shadow->raycastTarget = false;
  shadow->rectTransform().SetAnchoredPosition({0, -8});
  UIImage* coin = UIFactory::CreateImage(&iconHolder.sceneObject(), "Coin", {104, 104}, glm::vec4(1.0f));
  coin->sprite = platform::ProceduralSprites::Coin();
  coin->preserveAspect = true;
  coin->raycastTarget = false;
  auto* tween = iconHolder.sceneObject().AddComponent<CorvaneTools::ui::TweenScale>();
  // The tween scales the holder, so the shadow grows with the coin.
  tween->tgt = &iconHolder.sceneObject();
  tween->tgtScale = 1.25f;
  tween->duration = 0.18f;
  tween->realtime = true;

  auto* flash = amount->sceneObject().AddComponent<CorvaneTools::ui::TweenColor>();
  flash->tgt = amount;
  flash->tgtColor = {1.0f, 0.36f, 0.30f, 1.0f};
  flash->duration = 0.3f;
  flash->realtime = true;

  auto* view = holder.sceneObject().AddComponent<KeelhartMoneyView>();
  view->notEnoughTween = flash;
  view->money = amount;
  view->dollarSign = false;
  view->moneyIcoTween = tween;
  ui.view = view;
  ui.amount = amount;
  ui.icon = coin;
  return ui;
}

}  // namespace Keelhart
