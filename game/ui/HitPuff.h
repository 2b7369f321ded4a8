#pragma once
#include <cstdint>
#include <glm/glm.hpp>
#include <memory>
#include <vector>

#include "platform/ui/Graphic.h"
#include "platform/ui/Sprite.h"

namespace Swellmark {

/// A puff of soft white blobs bursting from the centre of its rectangle, drawn as one UI graphic:
/// they fly out, slow down, grow and fade. The health bar plays it where a hit cut the bar. It
/// runs in real time, so a hit just before a pause still clears away.
class HitPuff : public platform::Graphic {
 public:
  struct Blob {
    glm::vec2 position{0.0f}, velocity{0.0f};
    float size = 0, age = 0;
  };

  std::shared_ptr<platform::Sprite> sprite = platform::ProceduralSprites::SoftCircle();
  int32_t burstCount = 10;
  /// Canvas units per second.
  float speedMin = 140, speedMax = 340;
  float sizeMin = 30, sizeMax = 60;
  /// Seconds a blob lives; it grows by `grow` times its size over that time.
  float lifetime = 0.5f;
  float grow = 1.2f;
  /// Share of the speed lost per second (as a rate).
  float drag = 5.0f;

  /// Emits the burst (replacing a puff still running).
  void Play();
  [[nodiscard]] bool isPlaying() const { return !blobs_.empty(); }
  [[nodiscard]] int32_t particleCount() const { return static_cast<int32_t>(blobs_.size()); }
  [[nodiscard]] const std::vector<Blob>& blobs() const { return blobs_; }
  void Simulate(float dt);

  void Update() override;
  [[nodiscard]] std::shared_ptr<platform::Texture> mainTexture() const override;
  void PopulateMesh(platform::VertexHelper& vh) override;
  void HashUiState(platform::UiStateHash& hash) const override;
  [[nodiscard]] bool meshStateHashed() const override { return true; }

 private:
  [[nodiscard]] float NextRandom();
  std::vector<Blob> blobs_;
  uint32_t rng_ = 20270103;
};

}  // namespace Swellmark
