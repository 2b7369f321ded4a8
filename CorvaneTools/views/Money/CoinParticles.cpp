#include "CorvaneTools/views/Money/detail/CoinParticles.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Engine.h"

namespace CorvaneTools::ui {

float CoinParticles::NextRandom() {
  // xorshift32: the effect needs variety, not quality, and the same look on every run.
  rng_ ^= rng_ << 13;
  rng_ ^= rng_ >> 17;
  rng_ ^= rng_ << 5;
  return static_cast<float>(rng_ >> 8) / static_cast<float>(1u << 24);
}

void CoinParticles::Play() {
  rng_ = seed == 0 ? 1 : seed;
  particles_.clear();
  const int32_t n = std::clamp(burstCount, 0, std::max(0, maxParticles));
  particles_.reserve(static_cast<size_t>(n));
  constexpr float kTau = 6.2831853f;
  for (int32_t i = 0; i < n; ++i) {
    CoinParticle p;
    // Even directions with some jitter spread the coins round the centre without clumps.
    const float angle = (static_cast<float>(i) + NextRandom() * 0.8f) / static_cast<float>(n) * kTau;
    const float speed = startSpeedMin + (startSpeedMax - startSpeedMin) * NextRandom();
    p.velocity = glm::vec2(std::cos(angle), std::sin(angle)) * speed;
    p.startSize = startSizeMin + (startSizeMax - startSizeMin) * NextRandom();
    p.startLifetime = startLifetime;
    p.spin = NextRandom() * kTau;
    p.spinSpeed = 3.0f + 3.0f * NextRandom();
    particles_.push_back(p);
  }
  playing_ = true;
  paused = false;
  playTime_ = 0;
}

void CoinParticles::Stop() {
  playing_ = false;
  particles_.clear();
}

int32_t CoinParticles::GetParticles(std::vector<CoinParticle>& out) const {
  if (out.size() < particles_.size()) out.resize(particles_.size());
  std::copy(particles_.begin(), particles_.end(), out.begin());
  return particleCount();
}

void CoinParticles::SetParticles(const std::vector<CoinParticle>& in, int32_t count) {
  const auto n = static_cast<size_t>(std::clamp(count, 0, std::min(particleCount(), static_cast<int32_t>(in.size()))));
  std::copy(in.begin(), in.begin() + static_cast<std::ptrdiff_t>(n), particles_.begin());
}

void CoinParticles::Simulate(float dt) {
  if (!playing_ || paused || dt <= 0) return;
  playTime_ += dt;
  const float keep = limitVelocityEnabled ? std::exp(-limitVelocityDrag * dt) : 1.0f;
  for (CoinParticle& p : particles_) {
    p.age += dt;
    p.velocity *= keep;
    p.position += p.velocity * dt;
    p.spin += p.spinSpeed * dt;
  }
  // Dead coins go, as a particle system drops them; the live ones keep their order.
  std::erase_if(particles_, [](const CoinParticle& p) { return p.age >= p.startLifetime; });
  if (playTime_ >= duration && particles_.empty()) playing_ = false;
}

void CoinParticles::Update() {
  Graphic::Update();
  Simulate(platform::Time::unscaledDeltaTime());
}

std::shared_ptr<platform::Texture> CoinParticles::mainTexture() const {
  return sprite && sprite->texture ? sprite->texture : platform::UIAtlas::Instance().texture();
}

void CoinParticles::PopulateMesh(platform::VertexHelper& vh) {
  const glm::vec2 uvMin = sprite ? sprite->UV({0, 0}) : platform::UIAtlas::Instance().whiteUV();
  const glm::vec2 uvMax = sprite ? sprite->UV({1, 1}) : uvMin;
  for (const CoinParticle& p : particles_) {
    if (p.startSize <= 0) continue;
    const float pop = popDuration > 0 ? std::min(1.0f, p.age / popDuration) : 1.0f;
    // A little overshoot at the end of the pop reads as a bounce.
    const float grow = pop < 1.0f ? pop * (1.0f + 0.25f * std::sin(pop * 3.14159265f)) : 1.0f;
    const float half = 0.5f * p.startSize * grow;
    // The turn about the vertical axis narrows the coin; it never vanishes to a line.
    const float halfWidth = half * std::max(0.3f, std::abs(std::cos(p.spin)));
    const platform::Rect r{p.position.x - halfWidth, p.position.y - half, 2 * halfWidth, 2 * half};
    vh.AddRect(r, uvMin, uvMax, color);
  }
}

}  // namespace CorvaneTools::ui
