/*
 * Plays a coin burst for a payment and flies the coins one after another to the money counter.
 * Update() looks for a payment in its explosion phase and hands a copy to Soaking(), which runs
 * the burst, launches a FlyParticle() routine per coin and cleans up once the last has landed.
 * Coins are addressed by index in the particle system throughout, so none may be removed before
 * the end. The same durations are offered to the money controller through timings(). Waits use
 * unscaled time, so a stopped game clock does not hold the effect up.
 */
#include "CorvaneTools/views/Money/MoneySoakEffect.h"

#include "CorvaneTools/ECSGame/ECSUtils.h"
#include "CorvaneTools/services/ads/AdsManager.h"
#include "CorvaneTools/views/Money/PlayerCurrencyView.h"
#include "platform/core/Engine.h"
#include "platform/ui/UIFactory.h"
#include "platform/ui/UIImage.h"

namespace CorvaneTools::ui {

using ECSGame::ECSUtils;
using ECSGame::Player::Money::CurrencyType;
using ECSGame::Player::Money::MoneySoakTimings;

void MoneySoakEffect::Awake() {
  instance = this;
  ECSGame::Player::Money::PlayerMoneyController::soakTimingsSource = this;
  if (particleSystem) particleSystem->Stop();
  if (parent) parent->SetActive(false);
  CoinParticles* ps = particleSystem.get();
  // Scratch buffer for GetParticles(), sized once for the largest burst.
  particles_.resize(ps ? static_cast<size_t>(std::max(0, ps->maxParticles)) : 0);
  // No coin may die before the effect ends: the flight needs every one of them.
  const float lifetime = explosionDuration + countingDuration + 2.0f;
  if (ps) {
    ps->duration = lifetime;
    ps->startLifetime = lifetime;
  }
  // At least 1, because the next line divides by it. Without a particle system the default count
  // keeps the timings usable.
  particlesCount_ = ps ? std::clamp(ps->burstCount, 1, std::max(1, ps->maxParticles)) : MoneySoakTimings{}.particlesCount;
  // Spreads the launches so that the last coin lands within the counting time. With 1.5 s of
  // counting, 0.5 s of flight and 10 coins, one leaves every 0.1 s; the last goes at 0.9 s and
  // lands at 1.4 s.
  timeBetweenParticlesLaunch_ = (countingDuration - particleFlyDuration) / static_cast<float>(particlesCount_);
}

void MoneySoakEffect::OnDestroy() {
  // A newer effect may have taken over the static pointers, so they are cleared just when they
  // still point here.
  if (instance == this) instance = nullptr;
  if (ECSGame::Player::Money::PlayerMoneyController::soakTimingsSource == this)
    ECSGame::Player::Money::PlayerMoneyController::soakTimingsSource = nullptr;
}

MoneySoakTimings MoneySoakEffect::timings() const {
  MoneySoakTimings t;
  t.explosionDuration = explosionDuration;
  t.countingDuration = countingDuration;
  t.particleFlyDuration = particleFlyDuration;
  t.particlesCount = particlesCount_ > 0 ? particlesCount_ : t.particlesCount;
  return t;
}

void MoneySoakEffect::Update() {
  if (isPlaying()) return;
  // The first payment still bursting, in store order; later phases are paid without coins.
  ECSUtils::GetAllEntitiesWith<MoneySoaking>(add_);
  for (platform::ecs::Entity e : add_) {
    // Copied, and passed on by value, so the routine does not depend on the entity staying alive
    // during the effect.
    const MoneySoaking data = ECSUtils::GetComponentData<MoneySoaking>(e);
    if (data.state != MoneySoaking::State::Explosion) continue;
    StartRoutine(Soaking(data));
    return;
  }
}

// Coin positions are local to the particle system, so the counter's world position is converted
// into that space. The view's own object stands in for a missing icon; with no view the coins
// gather at the local origin.
glm::vec2 MoneySoakEffect::TargetPosition(PlayerMoneyView* view) const {
  platform::SceneObject* icon = view ? view->iconObject() : nullptr;
  if (!icon && view) icon = &view->sceneObject();
  if (!icon || !particleSystem) return glm::vec2(0.0f);
  const glm::vec3 world = icon->transform().position();
  return glm::vec2(particleSystem->transform().InverseTransformPoint(world));
}

platform::Routine MoneySoakEffect::Soaking(MoneySoaking data) {
  // An active parent marks a running effect, so a second start ends here.
  if (!parent || parent->activeSelf()) co_return;
  parent->SetActive(true);
  if (bonusParent) bonusParent->SetActive(data.bonus);
  platform::Ref<PlayerMoneyView> moneyView(PlayerMoneyView::instance);

  if (particleSystem) {
    // Drag slows the burst while it spreads; it is switched off again before the flight.
    particleSystem->limitVelocityEnabled = true;
    // Hard currency falls back to the soft sprite when it has none of its own.
    particleSystem->sprite = data.currency == CurrencyType::Hard && hardSprite ? hardSprite : softSprite;
    particleSystem->Play();
  }
  co_await platform::WaitForSecondsRealtime{explosionDuration};
  co_await WhileAdsShowing();
  if (particleSystem) particleSystem->limitVelocityEnabled = false;

  // Taken once for the whole flight: a counter that moves later is not followed.
  const glm::vec2 target = TargetPosition(moneyView.get());
  for (int32_t i = 0; i < particlesCount_; ++i) {
    // Read anew for each launch, because waiting coins keep drifting and each flight must start
    // where its coin is now.
    const int32_t live = particleSystem ? particleSystem->GetParticles(particles_) : 0;
    if (i < live) StartRoutine(FlyParticle(particles_[static_cast<size_t>(i)].position, target, i, moneyView));
    co_await platform::WaitForSecondsRealtime{timeBetweenParticlesLaunch_};
    co_await WhileAdsShowing();
  }
  while (countFlying_ > 0) co_await platform::NextFrame{};
  if (particleSystem) particleSystem->Stop();
  if (parent) parent->SetActive(false);
}

bool MoneySoakEffect::AdShowing() {
  // The hook, when set, decides alone and the ads manager is not asked.
  if (isAdShowing) return isAdShowing();
  return services::AdsManager::instance && services::AdsManager::instance->isShowingAd();
}

// Holds the calling routine and freezes the coins until the ad is over. With no ad it returns
// without waiting a frame, but still lifts the particle pause.
platform::Routine MoneySoakEffect::WhileAdsShowing() {
  while (AdShowing()) {
    if (particleSystem) particleSystem->paused = true;
    co_await platform::NextFrame{};
  }
  if (particleSystem) particleSystem->paused = false;
}

platform::Routine MoneySoakEffect::FlyParticle(glm::vec2 start, glm::vec2 target, int32_t i,
                                               platform::Ref<PlayerMoneyView> moneyView) {
  countFlying_ += 1;
  platform::Ref<CoinParticles> ps = particleSystem;
  // A progress from 0 each frame, ending with 1; the coin accelerates towards the counter.
  float elapsed = 0;
  for (;;) {
    const float p = elapsed >= particleFlyDuration ? 1.0f : elapsed / particleFlyDuration;
    // Overwrites the position the simulation has given the coin. Squaring p makes it accelerate:
    // halfway through the time it has covered a quarter of the way.
    if (ps && i < ps->particleCount()) ps->particle(i).position = start + (target - start) * (p * p);
    if (p >= 1.0f) break;
    elapsed += platform::Time::unscaledDeltaTime();
    co_await platform::WaitForEndOfFrame{};
  }
  countFlying_ -= 1;
  // A landed coin is hidden by a zero size, which the mesh skips. Removing it would shift the
  // indices of the coins still in flight.
  if (ps && i < ps->particleCount()) ps->particle(i).startSize = 0;
  if (moneyView) moneyView->Bump();
}

MoneySoakEffect* MoneySoakEffect::Build(platform::SceneObject& canvasPart, int32_t coins) {
  platform::SceneObject* holder = platform::SceneObject::Create("Money Soak", &canvasPart);
  platform::EnsureRectTransform(*holder).Stretch();
  platform::SceneObject* effect = platform::SceneObject::Create("Effect", holder);
  platform::EnsureRectTransform(*effect).Stretch();

  platform::UIImage* glow =
      platform::UIFactory::CreateImage(effect, "Bonus Glow", {900, 900}, glm::vec4(1.0f, 0.80f, 0.30f, 0.55f));
  glow->sprite = platform::ProceduralSprites::SoftCircle();
  glow->raycastTarget = false;

  platform::SceneObject* coinsObject = platform::SceneObject::Create("Coins", effect);
  platform::EnsureRectTransform(*coinsObject).Stretch();
  auto* particles = coinsObject->AddComponent<CoinParticles>();
  particles->raycastTarget = false;
  // Limit and burst are equal, because Play() clamps the burst to maxParticles.
  particles->maxParticles = coins;
  particles->burstCount = coins;
  particles->sprite = platform::ProceduralSprites::Coin();

  // The component sits on the holder, not on the effect object below it, which it switches off
  // between payments.
  auto* soak = holder->AddComponent<MoneySoakEffect>();
  soak->parent = effect;
  soak->particleSystem = particles;
  soak->softSprite = particles->sprite;
  // No hard currency is stored: its coins are the same coin, tinted by the sprite's own colours.
  soak->hardSprite = particles->sprite;
  soak->bonusParent = &glow->sceneObject();
  return soak;
}

}  // namespace CorvaneTools::ui
