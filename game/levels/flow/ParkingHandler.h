#pragma once
#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/core/Ref.h"
#include "platform/core/Routine.h"

namespace Keelhart {

class FinishArea;

/// Parks the ship once it reaches the finish: a two-second glide onto the parking point, at once
/// or (with `manualParking`) after the player has pushed it into place.
class ParkingHandler : public platform::Component {
 public:
  /// Seconds of the glide onto the parking point.
  static constexpr float kGlideSeconds = 2.0f;

  bool manualParking = false;
  platform::Ref<FinishArea> finish;
  platform::Transform* _transform = nullptr;
  platform::Event<> Parked;
  /// Waiting for the player to park by hand.
  bool parking = false;

  void OnFinishReached(FinishArea* reached);
  [[nodiscard]] bool gliding() const { return gliding_; }

  void Awake() override;
  void OnTriggerStay(platform::Collider& other) override;

 private:
  platform::Routine Glide();
  void StartGlide();
  bool gliding_ = false;
};

}  // namespace Keelhart
