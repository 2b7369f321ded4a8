#pragma once
#include <glm/glm.hpp>

#include "game/boats/Ship.h"
#include "game/boats/ShipConfig.h"
#include "game/boats/ShipMover.h"
#include "game/boats/ShipView.h"
#include "game/floating/FloatingRigidbody.h"
#include "game/levels/flow/ParkingHandler.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "CorvaneTools/ui/input/Joystick.h"
#include "game/boats/TugboatConfig.h"
#include "platform/core/Event.h"
#include "platform/ui/RectTransform.h"
#include "tests/game/water/WaterFixture.h"

namespace Keelhart::testing {

/// The game's joystick and its events on a full-screen rectangle; the test sets the drag and
/// raises the events by hand (the keyboard fallback is off, so nothing else moves the stick).
struct TestJoystick {
  CorvaneTools::Joystick* stick = nullptr;
  CorvaneTools::JoystickEvents* events = nullptr;

  void Create(platform::Engine& engine);
  void Drag(glm::vec2 dir) {
    stick->dragDir = dir;
    events->eDragged.Invoke();
  }
  void Release() { events->eReleased.Invoke(); }
};

inline void TestJoystick::Create(platform::Engine& engine) {
  platform::Engine::BuildScope scope(engine);
  platform::SceneObject* o = engine.CreateObject("Joystick");
  o->ReplaceTransform<platform::RectTransform>();
  stick = o->AddComponent<CorvaneTools::Joystick>();
  stick->keyboard = false;
  events = o->AddComponent<CorvaneTools::JoystickEvents>();
}

class BoatFixture : public WaterFixture {
 protected:
  TestJoystick joystick;
  BoatFixture() { joystick.Create(engine); }

  void Configs() {
    platform::SceneObject* s = engine.CreateObject("configs");
    s->AddComponent<TugboatConfig>();
    s->AddComponent<ShipConfig>();
    Config(8, 0.1f);
  }

  platform::SceneObject* shipObj = nullptr;
  /// A plain box ship on the river with every component the game's ship has.
  Ship* MakeShip(glm::vec3 pos, bool manualParking = false) {
    platform::Engine::BuildScope scope(engine);
    shipObj = engine.CreateObject("ship");
    shipObj->transform().localPosition = pos;
    shipObj->AddComponent<platform::BoxCollider>()->size = {3, 2, 8};
    shipObj->AddComponent<platform::Rigidbody>();
    shipObj->AddComponent<FloatingRigidbody>()->riverWater = river;
    shipObj->AddComponent<ShipMover>();
    shipObj->AddComponent<ShipView>();
    shipObj->AddComponent<ParkingHandler>()->manualParking = manualParking;
    return shipObj->AddComponent<Ship>();
  }
};

}  // namespace Keelhart::testing
