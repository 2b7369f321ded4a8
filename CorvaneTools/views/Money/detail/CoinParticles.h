#pragma once
#include <cstdint>
#include <glm/glm.hpp>
#include <memory>
#include <vector>

#include "platform/ui/Graphic.h"
#include "platform/ui/Sprite.h"

namespace CorvaneTools::ui {

/// One coin of the effect, in the particle graphic's local space (canvas units).
struct CoinParticle {
  glm::vec2 position{0.0f};
  glm::vec2 velocity{0.0f};
  /// Drawn size; 0 hides the coin.
  float startSize = 0;
  /// Seconds since the coin was emitted.
  float age = 0;
  float startLifetime = 0;
  /// Phase of the coin's turn about its vertical axis, radians, and its speed.
  float spin = 0;
  float spinSpeed = 0;
};

/// A small particle system of UI coins drawn as one graphic: a single burst from the centre of its
/// rectangle that a velocity limit slows down, so that the coins spread and hang. Coins turn about
/// their vertical axis and pop in at emission. It runs in real time: the game may be paused.
class CoinParticles : public platform::Graphic {
 public:
  std::shared_ptr<platform::Sprite> sprite;
  /// Capacity of the system.
  int32_t maxParticles = 30;
  /// Coins of the first (and only) emission burst.
  int32_t burstCount = 30;
  float startSpeedMin = 800.0f, startSpeedMax = 1900.0f;
  float startSizeMin = 96.0f, startSizeMax = 128.0f;
  /// Seconds a coin lives.
  float startLifetime = 6.0f;
  /// Seconds of the system's run; emission happens at its start.
  float duration = 6.0f;
  /// Velocity limit: while enabled, the coins lose this fraction of their speed each second (as a rate).
  bool limitVelocityEnabled = false;
  float limitVelocityDrag = 4.0f;
  /// Seconds over which a new coin grows to its size.
  float popDuration = 0.14f;
  uint32_t seed = 20261224;

  [[nodiscard]] bool isPlaying() const { return playing_; }
  /// Emits the burst (replacing any coins).
  void Play();
  /// Stops the system and removes its coins.
  void Stop();
  [[nodiscard]] int32_t particleCount() const { return static_cast<int32_t>(particles_.size()); }
  /// Copies the live coins into `out` (resized to fit at least them); returns their count.
  int32_t GetParticles(std::vector<CoinParticle>& out) const;
  /// Replaces the first `count` live coins with those of `in`.
  void SetParticles(const std::vector<CoinParticle>& in, int32_t count);
  /// Direct access for the effect's per-coin flight (index below particleCount()).
  [[nodiscard]] CoinParticle& particle(int32_t i) { return particles_[static_cast<size_t>(i)]; }

  /// A paused system keeps its coins where they are, and they do not age.
  bool paused = false;
  /// Advances the coins by `dt` real seconds (the frame step calls it).
  void Simulate(float dt);

  void Update() override;
  [[nodiscard]] std::shared_ptr<platform::Texture> mainTexture() const override;
  void PopulateMesh(platform::VertexHelper& vh) override;

 private:
  [[nodiscard]] float NextRandom();
  std::vector<CoinParticle> particles_;
  bool playing_ = false;
  float playTime_ = 0;
  uint32_t rng_ = 1;
};

}  // namespace CorvaneTools::ui
