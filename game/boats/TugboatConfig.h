#pragma once
#include <boost/describe.hpp>
#include "CorvaneTools/settings/BalanceSettings.h"
#include "game/boats/Val.h"
#include "platform/core/Event.h"

namespace Keelhart {

/// The tug's tuning; every change made while the game runs reaches the tug at the next frame.
class TugboatConfig : public CorvaneTools::devtools::BalanceSettings<TugboatConfig> {
 public:
  float maxSpeed = 3;
  float moveForce = 1;
  float mass = 600;
  /// Radians per second.
  float rotationSpeed = 1;
  Val<float> maxSpeedChanger, moveForceChanger, massChanger, rotationSpeedChanger;
  /// Raised once per watched value that changed.
  platform::Event<> ValuesChanged;

  void Awake() override {
    BalanceSettings::Awake();
    maxSpeedChanger = Val<float>(maxSpeed);
    moveForceChanger = Val<float>(moveForce);
    massChanger = Val<float>(mass);
    rotationSpeedChanger = Val<float>(rotationSpeed);
  }
  void Update() override {
    maxSpeedChanger.CheckIsChanged(maxSpeed, ValuesChanged);
    moveForceChanger.CheckIsChanged(moveForce, ValuesChanged);
    massChanger.CheckIsChanged(mass, ValuesChanged);
    rotationSpeedChanger.CheckIsChanged(rotationSpeed, ValuesChanged);
  }

  BOOST_DESCRIBE_CLASS(TugboatConfig, (), (maxSpeed, moveForce, mass, rotationSpeed), (), ())
};

}  // namespace Keelhart
