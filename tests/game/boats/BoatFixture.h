#pragma once
#include <glm/glm.hpp>

#include "game/boats/ShipConfig.h"
#include "game/boats/TugJoystick.h"
#include "game/boats/TugboatConfig.h"
#include "platform/core/Event.h"
#include "tests/game/water/WaterFixture.h"

namespace Keelhart::testing {

/// A joystick the test drags by hand.
class FakeJoystick : public TugJoystick {
 public:
  glm::vec2 dir{0.0f};
  platform::Event<> dragged, released;
  [[nodiscard]] glm::vec2 DragDir() const override { return dir; }
  [[nodiscard]] platform::Event<>& Dragged() override { return dragged; }
  [[nodiscard]] platform::Event<>& Released() override { return released; }
};

class BoatFixture : public WaterFixture {
 protected:
  FakeJoystick joystick;
  BoatFixture() { TugJoystick::current = &joystick; }
  ~BoatFixture() override { TugJoystick::current = nullptr; }

  void Configs() {
    platform::SceneObject* s = engine.CreateObject("configs");
    s->AddComponent<TugboatConfig>();
    s->AddComponent<ShipConfig>();
    Config(8, 0.1f);
  }
};

}  // namespace Keelhart::testing
