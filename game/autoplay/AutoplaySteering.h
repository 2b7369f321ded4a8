#pragma once
#include <glm/glm.hpp>
#include <vector>

namespace Keelhart {

class TugMover;

/// What a finger does in one frame, in screen pixels (origin bottom-left, y up).
struct BotTouch {
  enum class Kind { Down, Move, Up };
  Kind kind = Kind::Down;
  glm::vec2 position{0.0f};
};

/// The way the tug is to push this frame, as the planner wants it.
struct TugPush {
  bool push = false;
  glm::vec3 direction{0.0f};
};

/// Turns the planner's push into the finger of a player: one held finger on the full-screen
/// joystick, dragged the way that makes the tug push where the planner wants, and lifted to coast.
class AutoplaySteering {
 public:
  /// The finger's moves for this frame's push; the tug's camera gives the joystick its frame.
  void Steer(std::vector<BotTouch>& out, const TugPush& push, const TugMover* tug);
  /// Lifts the finger, if it is down.
  void Release(std::vector<BotTouch>& out);

  /// The screen drag (length 1) that makes the tug push along the horizontal world direction
  /// `world`, for a tug that steers relative to a camera looking along `cameraForward`.
  [[nodiscard]] static glm::vec2 DragForWorldDirection(const glm::vec3& world, const glm::vec3& cameraForward);

 private:
  struct Finger {
    bool down = false;
    /// Past the joystick's drag threshold: its base has settled.
    bool dragging = false;
    glm::vec2 anchor{0.0f};
    glm::vec2 base{0.0f};
    glm::vec2 lastPosition{0.0f};
  };
  Finger finger_;
};

}  // namespace Keelhart
