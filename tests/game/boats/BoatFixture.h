#pragma once
#include <glm/glm.hpp>

#include "game/boats/ShipConfig.h"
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
};

}  // namespace Keelhart::testing
