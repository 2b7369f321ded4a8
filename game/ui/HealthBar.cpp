/*
 * Shows a carrier's hit points as a bar that fills from the left, with a strip for the points just
 * lost and a puff at the fill's end. Create builds the pictures, and Init ties the bar to a
 * carrier and subscribes to its HPChanged. Each change then goes through ApplyDamage, which stores
 * the new value, and Layout, which turns it into widths and positions, while Update fades the
 * strip. Init may be called again for another carrier; Detach drops the old subscription first.
 */
#include "game/ui/HealthBar.h"

#include "platform/ui/Sprite.h"

#include <algorithm>

#include "game/boats/DamageInterfaces.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "game/ui/HitPuff.h"
#include "platform/ui/UIFactory.h"
#include "platform/ui/UIImage.h"

namespace Swellmark {

using Axis = platform::RectTransform::Axis;

void HealthBar::Awake() { TakeRects(); }

// Runs once, from Awake or Init, whichever comes first. The picture fields must be set by then, as
// a later call does not look again.
void HealthBar::TakeRects() {
  if (rectsTaken_) return;
  rectsTaken_ = true;
  if (platform::UIImage* img = hpProgressImage.get()) {
    hpProgressTr = dynamic_cast<platform::RectTransform*>(&img->transform());
    if (platform::SceneObject* p = img->sceneObject().parent()) barTr = dynamic_cast<platform::RectTransform*>(&p->transform());
  }
  if (platform::UIImage* d = damageProgress.get()) damageProgressTr = dynamic_cast<platform::RectTransform*>(&d->transform());
  if (HitPuff* ps = damageParticles.get()) damageParticlesTr = dynamic_cast<platform::RectTransform*>(&ps->transform());
  // The full width is measured this one time; resizing the bar afterwards does not change the
  // scale Layout uses.
  if (barTr) maxWidth = barTr->rect().width;
  SetDamageAlpha(0);
}

void HealthBar::SetDamageAlpha(float alpha) {
  damageAlpha = alpha;
  if (platform::UIImage* d = damageProgress.get()) d->color.a = alpha;
}

// Gives 0 when there is no carrier or it is gone, which ApplyDamage and Layout take as nothing to
// scale by.
int32_t HealthBar::MaxHP() const {
  return hpCarrier && carrierLife_ ? hpCarrier->GetMaxHP() : 0;
}

// hpCarrier is a raw pointer, so carrierLife_ is checked before it is touched; a carrier already
// destroyed is simply forgotten.
void HealthBar::Detach() {
  if (hpCarrier && carrierLife_) hpCarrier->HPChanged().Unsubscribe(token_);
  hpCarrier = nullptr;
  carrierLife_ = nullptr;
}

void HealthBar::OnDestroy() { Detach(); }

void HealthBar::Init(Keelhart::IHpCarrier* carrier) {
  TakeRects();
  // Must come before the new carrier is stored, or the old token would be used on the wrong
  // carrier.
  Detach();
  hpCarrier = carrier;
  // The carrier is a component: the bar must not reach it once its level is gone.
  carrierLife_ = dynamic_cast<platform::Component*>(carrier);
  // The callback holds `this`, which is why OnDestroy detaches.
  if (hpCarrier) token_ = hpCarrier->HPChanged().Subscribe([this](int32_t h, int32_t d) { ApplyDamage(h, d); });
  SetDamageAlpha(0);
  hp = static_cast<float>(MaxHP());
  // A new level starts full, even when the last one ended with the bar hidden at 0 and this ship
  // raised its start before the bar listened.
  sceneObject().SetActive(true);
  // Needs hp set to the maximum above: the fill gets the full width and the lost strip none.
  Layout(0);
}

// Refills the stored value without a layout, so the drawn widths stay until the next Init or
// ApplyDamage.
void HealthBar::UpdateValues() { hp = static_cast<float>(MaxHP()); }

void HealthBar::ApplyDamage(int32_t health, int32_t damage) {
  // Zero health hides the whole bar, and a later change to a positive value brings it back.
  sceneObject().SetActive(health > 0);
  const int32_t max = MaxHP();
  if (max <= 0) return;  // nothing to scale by
  hp = static_cast<float>(std::clamp(health, 0, max));
  const float lost = std::clamp(static_cast<float>(damage), 0.0f, hp);
  SetDamageAlpha(1);
  Layout(lost);
  if (HitPuff* ps = damageParticles.get()) ps->Play();
}

// With a 400 wide bar, a maximum of 100, hp 70 and lost 20, the fill spans 0 to 280, the strip 280
// to 360, and the puff sits at 280.
void HealthBar::Layout(float lost) {
  const int32_t max = MaxHP();
  if (max <= 0) return;
  const float w = maxWidth * hp / static_cast<float>(max);
  const float y = barTr ? barTr->anchoredPosition().y : 0.0f;
  if (damageParticlesTr) damageParticlesTr->SetAnchoredPosition({w, y});
  if (hpProgressTr) {
    hpProgressTr->SetSizeWithCurrentAnchors(Axis::Horizontal, w);
    // The position is that of the rect's centre, so half the width keeps the left edge at the
    // bar's start. The width is read after it has been set.
    hpProgressTr->SetAnchoredPosition({hpProgressTr->rect().width * 0.5f, y});
  }
  if (damageProgressTr) {
    damageProgressTr->SetSizeWithCurrentAnchors(Axis::Horizontal, lost * maxWidth / static_cast<float>(max));
    damageProgressTr->SetAnchoredPosition({w + damageProgressTr->rect().width * 0.5f, y});
  }
}

void HealthBar::Update() {
  if (damageAlpha <= 0) return;
  // Loses 2 per second, so a full strip is gone in half a second; a new hit sets it back to 1.
  SetDamageAlpha(std::max(0.0f, damageAlpha - 2 * sceneObject().engine().deltaTime()));
}

HealthBar* HealthBar::Create(platform::SceneObject* parent, glm::vec2 size) {
  platform::Engine::BuildScope scope(parent->engine());
  platform::RectTransform& root = platform::UIFactory::CreateRect(parent, "HealthBar", size);
  platform::SceneObject* holder = &root.sceneObject();
  // A rounded dark pill with a soft rim; the hit points fill it from the left.
  const int radius = static_cast<int>(size.y * 0.5f);
  auto rounded = [](platform::UIImage* img, int r) {
    img->sprite = platform::ProceduralSprites::RoundedRect(r);
    img->type = platform::UIImage::Type::Sliced;
    img->raycastTarget = false;
  };
  platform::UIImage* rim = platform::UIFactory::CreateImage(holder, "Rim", size + glm::vec2(12, 12), {1, 1, 1, 0.55f});
  // The rim is 6 wider on each side, so 6 more radius keeps its corners parallel to the bar's: a
  // height of 40 gives radii 26 and 20.
  rounded(rim, radius + 6);
  platform::UIImage* back = platform::UIFactory::CreateImage(holder, "Bar", size, {0.08f, 0.12f, 0.22f, 0.8f});
  rounded(back, radius);
  const float inner = size.y * 0.72f;
  // Both strips are children of "Bar" and anchored to its left edge, which Layout relies on when
  // it measures positions from 0.
  auto leftAnchored = [&](const std::string& name, glm::vec4 color) {
    platform::UIImage* img = platform::UIFactory::CreateImage(&back->sceneObject(), name, {size.x, inner}, color);
    rounded(img, static_cast<int>(inner * 0.5f));
    auto& r = dynamic_cast<platform::RectTransform&>(img->transform());
    r.SetAnchors({0, 0.5f}, {0, 0.5f});
    r.SetAnchoredPosition({size.x * 0.5f, 0});
    return img;
  };
  platform::UIImage* damage = leftAnchored("Lost", {1.0f, 0.85f, 0.3f, 1.0f});
  platform::UIImage* fill = leftAnchored("HP", {0.36f, 0.86f, 0.4f, 1.0f});
  // The puff, over the bar's end: anchored at the bar's left edge like the fill.
  platform::SceneObject* puffObject = platform::SceneObject::Create("Puff", &back->sceneObject());
  auto& puffRect = platform::EnsureRectTransform(*puffObject);
  puffRect.SetAnchors({0, 0.5f}, {0, 0.5f});
  // A square as tall as the bar; its position is left to Layout.
  puffRect.SetSizeDelta({size.y, size.y});
  auto* puff = puffObject->AddComponent<HitPuff>();
  puff->raycastTarget = false;
  puff->color = {1.0f, 0.97f, 0.88f, 0.9f};
  auto* bar = holder->AddComponent<HealthBar>();
  // These are the fields TakeRects reads. The bar still has no carrier here, so it needs Init
  // before it can show any health.
  bar->hpProgressImage = fill;
  bar->damageProgress = damage;
  bar->damageParticles = puff;
  return bar;
}

}  // namespace Swellmark
