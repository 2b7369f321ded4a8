#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "CorvaneTools/ECSGame/Player/Money/MoneySoaking.h"
#include "CorvaneTools/ECSGame/Player/Money/PlayerMoneyController.h"
#include "CorvaneTools/views/Money/detail/CoinParticles.h"
#include "platform/core/Component.h"
#include "platform/ecs/Entity.h"
#include "platform/core/Ref.h"
#include "platform/core/Routine.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/Sprite.h"

namespace CorvaneTools::ui {

class PlayerMoneyView;

/// The coins of a soaked payment: they burst out, hang for a moment and then fly one by one into
/// the money counter's icon, each arrival bumping the counter. The money controller adds the
/// chunks on its own timer with the same timings, so each chunk lands about when its coin does.
/// Only one payment plays at a time; `isPlaying` is what the win window waits for.
class MoneySoakEffect : public platform::Component, public ECSGame::Player::Money::IMoneySoakTimingsSource {
 public:
  using MoneySoaking = ECSGame::Player::Money::MoneySoaking;

  /// The latest created effect.
  static inline MoneySoakEffect* instance = nullptr;
  /// Whether an ad is on screen: launches wait while it is (null: the ads manager says).
  static inline std::function<bool()> isAdShowing;

  /// Root of the effect; active exactly while it plays.
  platform::Ref<platform::SceneObject> parent;
  platform::Ref<CoinParticles> particleSystem;
  std::shared_ptr<platform::Sprite> softSprite, hardSprite;
  float explosionDuration = 2.0f;
  float countingDuration = 2.0f;
  float particleFlyDuration = 0.3f;
  /// Decoration shown for boosted payments (optional).
  platform::Ref<platform::SceneObject> bonusParent;

  [[nodiscard]] int32_t particlesCount() const { return particlesCount_; }
  [[nodiscard]] float timeBetweenParticlesLaunch() const { return timeBetweenParticlesLaunch_; }
  [[nodiscard]] int32_t countFlying() const { return countFlying_; }
  [[nodiscard]] bool isPlaying() const { return parent && parent->activeSelf(); }
  /// Whether the latest effect plays; false when there is none.
  [[nodiscard]] static bool IsPlaying() { return instance && instance->isPlaying(); }
  /// The timings the money controller pays by.
  [[nodiscard]] ECSGame::Player::Money::MoneySoakTimings timings() const override;

  void Awake() override;
  void Update() override;
  void OnDestroy() override;

  /// Plays the effect for one payment (finishes at once when one is playing).
  platform::Routine Soaking(MoneySoaking data);

  /// The effect in the kit's look, stretched over `canvasPart` (draw it above the windows): gold
  /// coins bursting from the centre and a warm glow behind them for boosted payments.
  static MoneySoakEffect* Build(platform::SceneObject& canvasPart, int32_t coins = 20);

 private:
  platform::Routine FlyParticle(glm::vec2 start, glm::vec2 target, int32_t i, platform::Ref<PlayerMoneyView> moneyView);
  /// The counter icon's centre in the particle graphic's local space.
  [[nodiscard]] glm::vec2 TargetPosition(PlayerMoneyView* view) const;
  [[nodiscard]] static bool AdShowing();
  /// Waits while an ad shows, with the coins held still: an ad may outlast their lifetime.
  platform::Routine WhileAdsShowing();

  int32_t particlesCount_ = 0;
  float timeBetweenParticlesLaunch_ = 0;
  std::vector<CoinParticle> particles_;
  int32_t countFlying_ = 0;
  std::vector<platform::ecs::Entity> add_;
};

}  // namespace CorvaneTools::ui
