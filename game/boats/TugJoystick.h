#pragma once
#include <glm/glm.hpp>
#include <memory>

#include "platform/core/Event.h"

namespace Keelhart {

/// What the tug reads of the player's joystick: the screen-space drag direction (length 0..1) and
/// the dragged (every frame of a drag) and released events. `current` is the joystick in use.
class TugJoystick {
 public:
  TugJoystick() = default;
  TugJoystick(const TugJoystick&) = delete;
  TugJoystick& operator=(const TugJoystick&) = delete;
  virtual ~TugJoystick() {
    if (current == this) current = nullptr;
  }
  [[nodiscard]] virtual glm::vec2 DragDir() const = 0;
  [[nodiscard]] virtual platform::Event<>& Dragged() = 0;
  [[nodiscard]] virtual platform::Event<>& Released() = 0;

  static inline TugJoystick* current = nullptr;
  /// Expires with the joystick, so a subscriber never reaches a destroyed one.
  [[nodiscard]] std::weak_ptr<void> lifeToken() const { return life_; }

 private:
  std::shared_ptr<int> life_ = std::make_shared<int>(0);
};

}  // namespace Keelhart
