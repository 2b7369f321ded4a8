#pragma once
#include <boost/describe.hpp>
#include <cstdint>

#include "CorvaneTools/settings/BalanceSettings.h"
#include "game/boats/Val.h"
#include "platform/core/Event.h"

namespace Keelhart {

/// The ship's tuning. `HP` is read whenever the ship needs its maximum, so it is not watched.
class ShipConfig : public CorvaneTools::devtools::BalanceSettings<ShipConfig> {
 public:
  float maxSpeed = 3;
  float moveForce = 1;
  float mass = 600;
  int32_t HP = 5;
  Val<float> maxSpeedChanger, moveForceChanger, massChanger;
  platform::Event<> ValuesChanged;

  void Awake() override {
    BalanceSettings::Awake();
    maxSpeedChanger = Val<float>(maxSpeed);
    moveForceChanger = Val<float>(moveForce);
    massChanger = Val<float>(mass);
  }
  void Update() override {
    maxSpeedChanger.CheckIsChanged(maxSpeed, ValuesChanged);
    moveForceChanger.CheckIsChanged(moveForce, ValuesChanged);
    massChanger.CheckIsChanged(mass, ValuesChanged);
  }

  BOOST_DESCRIBE_CLASS(ShipConfig, (), (maxSpeed, moveForce, mass, HP), (), ())
};

}  // namespace Keelhart
