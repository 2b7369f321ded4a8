#pragma once
#include <glm/glm.hpp>

#include "platform/core/Event.h"

namespace Keelhart {

/// What the tug reads of the player's joystick: the screen-space drag direction (length 0..1) and
/// the dragged (every frame of a drag) and released events. `current` is the joystick in use.
class TugJoystick {
 public:
  virtual ~TugJoystick() = default;
  [[nodiscard]] virtual glm::vec2 DragDir() const = 0;
  [[nodiscard]] virtual platform::Event<>& Dragged() = 0;
  [[nodiscard]] virtual platform::Event<>& Released() = 0;

  static inline TugJoystick* current = nullptr;
};

}  // namespace Keelhart
