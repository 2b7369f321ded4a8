#include "game/ui/HealthBar.h"

#include <algorithm>

#include "game/boats/DamageInterfaces.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/render/ParticleSystem.h"
#include "platform/ui/UIFactory.h"
#include "platform/ui/UIImage.h"

namespace Swellmark {

using Axis = platform::RectTransform::Axis;

void HealthBar::Awake() { TakeRects(); }

void HealthBar::TakeRects() {
  if (rectsTaken_) return;
  rectsTaken_ = true;
  if (platform::UIImage* img = hpProgressImage.get()) {
    hpProgressTr = dynamic_cast<platform::RectTransform*>(&img->transform());
    if (platform::SceneObject* p = img->sceneObject().parent()) barTr = dynamic_cast<platform::RectTransform*>(&p->transform());
  }
  if (platform::UIImage* d = damageProgress.get()) damageProgressTr = dynamic_cast<platform::RectTransform*>(&d->transform());
  if (platform::ParticleSystem* ps = damageParticles.get())
    damageParticlesTr = dynamic_cast<platform::RectTransform*>(&ps->transform());
  if (barTr) maxWidth = barTr->rect().width;
  SetDamageAlpha(0);
}

void HealthBar::SetDamageAlpha(float alpha) {
  damageAlpha = alpha;
  if (platform::UIImage* d = damageProgress.get()) d->color.a = alpha;
}

int32_t HealthBar::MaxHP() const {
  return hpCarrier && carrierLife_ ? hpCarrier->GetMaxHP() : 0;
}

void HealthBar::Detach() {
  if (hpCarrier && carrierLife_) hpCarrier->HPChanged().Unsubscribe(token_);
  hpCarrier = nullptr;
  carrierLife_ = nullptr;
}

void HealthBar::OnDestroy() { Detach(); }

void HealthBar::Init(Keelhart::IHpCarrier* carrier) {
  TakeRects();
  Detach();
  hpCarrier = carrier;
  // The carrier is a component: the bar must not reach it once its level is gone.
  carrierLife_ = dynamic_cast<platform::Component*>(carrier);
  if (hpCarrier) token_ = hpCarrier->HPChanged().Subscribe([this](int32_t h, int32_t d) { ApplyDamage(h, d); });
  SetDamageAlpha(0);
  hp = static_cast<float>(MaxHP());
}

void HealthBar::UpdateValues() { hp = static_cast<float>(MaxHP()); }

void HealthBar::ApplyDamage(int32_t health, int32_t damage) {
  sceneObject().SetActive(health > 0);
  const int32_t max = MaxHP();
  if (max <= 0) return;  // nothing to scale by
  hp = static_cast<float>(std::clamp(health, 0, max));
  const float lost = std::clamp(static_cast<float>(damage), 0.0f, hp);
  SetDamageAlpha(1);
  const float w = maxWidth * hp / static_cast<float>(max);
  const float y = barTr ? barTr->anchoredPosition().y : 0.0f;
  if (damageParticlesTr) damageParticlesTr->SetAnchoredPosition({w, y});
  if (platform::ParticleSystem* ps = damageParticles.get()) ps->Play();
  if (hpProgressTr) {
    hpProgressTr->SetSizeWithCurrentAnchors(Axis::Horizontal, w);
    hpProgressTr->SetAnchoredPosition({hpProgressTr->rect().width * 0.5f, y});
  }
  if (damageProgressTr) {
    damageProgressTr->SetSizeWithCurrentAnchors(Axis::Horizontal, lost * maxWidth / static_cast<float>(max));
    damageProgressTr->SetAnchoredPosition({w + damageProgressTr->rect().width * 0.5f, y});
  }
}

void HealthBar::Update() {
  if (damageAlpha <= 0) return;
  SetDamageAlpha(std::max(0.0f, damageAlpha - 2 * sceneObject().engine().deltaTime()));
}

HealthBar* HealthBar::Create(platform::SceneObject* parent, glm::vec2 size) {
  platform::Engine::BuildScope scope(parent->engine());
  platform::RectTransform& root = platform::UIFactory::CreateRect(parent, "HealthBar", size);
  platform::SceneObject* holder = &root.sceneObject();
  platform::UIImage* back = platform::UIFactory::CreateImage(holder, "Bar", size, {0.1f, 0.14f, 0.2f, 0.75f});
  auto leftAnchored = [&](const std::string& name, glm::vec4 color) {
    platform::UIImage* img = platform::UIFactory::CreateImage(&back->sceneObject(), name, {size.x, size.y * 0.7f}, color);
    auto& r = dynamic_cast<platform::RectTransform&>(img->transform());
    r.SetAnchors({0, 0.5f}, {0, 0.5f});
    r.SetAnchoredPosition({size.x * 0.5f, 0});
    return img;
  };
  platform::UIImage* damage = leftAnchored("Lost", {1.0f, 0.85f, 0.3f, 1.0f});
  platform::UIImage* fill = leftAnchored("HP", {0.36f, 0.86f, 0.4f, 1.0f});
  auto* bar = holder->AddComponent<HealthBar>();
  bar->hpProgressImage = fill;
  bar->damageProgress = damage;
  return bar;
}

}  // namespace Swellmark
