#pragma once
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace platform {
class ParticleSystem;
class Rigidbody;
}  // namespace platform

namespace Keelhart {

/// Makes a foam emitter follow its boat's speed: a boat lying still only laps a little foam, one
/// under way throws its full wake.
class WakeFoam : public platform::Component {
 public:
  /// Particles per second at `fullSpeed` and above.
  float fullRate = 20;
  /// Share of the full rate a boat at rest keeps.
  float restShare = 0.15f;
  /// Metres per second of a full wake.
  float fullSpeed = 2.5f;

  void Awake() override;
  void Update() override;

 private:
  platform::Ref<platform::ParticleSystem> particles_;
  platform::Ref<platform::Rigidbody> body_;
};

}  // namespace Keelhart
