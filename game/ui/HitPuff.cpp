/*
 * Runs a short particle burst on the CPU and draws it as one UI mesh. Play fills the blob list,
 * Update moves and ages it in unscaled time, and PopulateMesh derives growth and fade from each
 * blob's age.
 */
#include "game/ui/HitPuff.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Engine.h"

namespace Swellmark {

// The top 24 bits fit a float exactly, so the result stays in [0, 1). The state must never be
// zero, or it would stay zero.
float HitPuff::NextRandom() {
  // xorshift32: variety for the look, the same on every run.
  rng_ ^= rng_ << 13;
  rng_ ^= rng_ >> 17;
  rng_ ^= rng_ << 5;
  return static_cast<float>(rng_ >> 8) / static_cast<float>(1u << 24);
}

void HitPuff::Play() {
  blobs_.clear();
  const int32_t n = std::max(0, burstCount);
  constexpr float kTau = 6.2831853f;
  // With ten blobs a step is 36 degrees and the jitter stays under 25.2, so neighbours keep over
  // 10.8 degrees apart.
  for (int32_t i = 0; i < n; ++i) {
    // Even directions with some jitter: a round puff without clumps.
    const float angle = (static_cast<float>(i) + NextRandom() * 0.7f) / static_cast<float>(n) * kTau;
    Blob b;
    b.velocity = glm::vec2(std::cos(angle), std::sin(angle)) * (speedMin + (speedMax - speedMin) * NextRandom());
    b.size = sizeMin + (sizeMax - sizeMin) * NextRandom();
    blobs_.push_back(b);
  }
}

void HitPuff::Simulate(float dt) {
  if (blobs_.empty() || dt <= 0) return;
  // Exponential decay: two half steps keep as much speed as one whole step.
  const float keep = std::exp(-drag * dt);
  for (Blob& b : blobs_) {
    b.age += dt;
    b.velocity *= keep;
    b.position += b.velocity * dt;
  }
  std::erase_if(blobs_, [this](const Blob& b) { return b.age >= lifetime; });
}

void HitPuff::Update() {
  Graphic::Update();
  Simulate(platform::Time::unscaledDeltaTime());
}

std::shared_ptr<platform::Texture> HitPuff::mainTexture() const {
  return sprite && sprite->texture ? sprite->texture : platform::UIAtlas::Instance().texture();
}

void HitPuff::PopulateMesh(platform::VertexHelper& vh) {
  const glm::vec2 uvMin = sprite ? sprite->UV({0, 0}) : platform::UIAtlas::Instance().whiteUV();
  const glm::vec2 uvMax = sprite ? sprite->UV({1, 1}) : uvMin;
  for (const Blob& b : blobs_) {
    // Halfway through its life with the default growth, a blob of size 30 has half = 15 * 1.6 = 24
    // and a quarter of its alpha.
    const float t = lifetime > 0 ? std::clamp(b.age / lifetime, 0.0f, 1.0f) : 1.0f;
    const float half = 0.5f * b.size * (1.0f + grow * t);
    glm::vec4 c = color;
    c.a *= (1.0f - t) * (1.0f - t);
    vh.AddRect({b.position.x - half, b.position.y - half, 2 * half, 2 * half}, uvMin, uvMax, c);
  }
}

void HitPuff::HashUiState(platform::UiStateHash& hash) const {
  Graphic::HashUiState(hash);
  // While no puff runs the mesh is empty and unchanged: the canvas need not rebuild for it.
  hash.Add(blobs_.size());
  for (const Blob& b : blobs_) {
    hash.Add(b.position);
    hash.Add(b.age);
  }
}

}  // namespace Swellmark
