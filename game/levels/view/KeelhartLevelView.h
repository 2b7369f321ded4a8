#pragma once
#include "CorvaneTools/views/Locations/LocationView.h"
#include "platform/core/Event.h"
#include "platform/core/Ref.h"

namespace HcUtils {
class CameraFollow;
}

namespace Keelhart {

class FinishArea;
class KeelhartLevelsController;
class RiverWater;
class Ship;
class TugMover;

/// The root of a level scene: wires boats, river, camera and health bar together when it starts,
/// holds the boats still until the levels controller starts play, and reports the win (the ship
/// parked) or the loss (the ship died).
class KeelhartLevelView : public CorvaneTools::ECSGame::Locations::LevelView {
 public:
  platform::Ref<Ship> ship;
  platform::Ref<TugMover> tug;
  platform::Ref<HcUtils::CameraFollow> camera;
  platform::Ref<RiverWater> river;
  platform::Ref<FinishArea> finish;
  /// The player parks the ship by hand at the finish.
  bool manualParking = false;

  [[nodiscard]] static KeelhartLevelsController* Controller();

  /// Metres a continued level goes back along the river from where the ship broke.
  static constexpr float kContinueBackOff = 15.0f;

  void OnPlay();
  void DoLose();
  /// Moves both boats (while paused) onto the river's centre line, the ship `alongRiver` metres
  /// down it and the tug behind it as they spawned; never before their spawn.
  void PlaceBoatsAlongRiver(float alongRiver);
  void OnFinished();

  void Start() override;
  void OnDestroy() override;

 private:
  platform::Event<>::Token startToken_ = 0, parkedToken_ = 0, deadToken_ = 0;
};

}  // namespace Keelhart
