#pragma once

namespace platform {

class Engine;

/// Reads the platform's events (window, touches, keys) at the start of a frame.
class IInputBackend {
 public:
  virtual ~IInputBackend() = default;
  virtual void PollEvents(Engine& engine) = 0;
};

/// Steps the physics world in the fixed steps of the frame and then reports its contacts.
class IPhysicsBackend {
 public:
  virtual ~IPhysicsBackend() = default;
  virtual void Step(float fixedDeltaTime) = 0;
  virtual void DispatchCallbacks() = 0;
  /// Before the first fixed step of a frame that has any.
  virtual void BeginFixedSteps() {}
  /// After the fixed steps of every frame; `fraction` (0..1) is how far the frame's time has run
  /// into the next step, for drawing bodies between their last two states.
  virtual void EndFixedSteps(float /*fraction*/) {}
};

/// Draws the frame; absent when the engine runs headless.
class IRenderBackend {
 public:
  virtual ~IRenderBackend() = default;
  virtual void Render(Engine& engine) = 0;
  /// Waits as the target frame rate or v-sync asks, after the frame.
  virtual void Present(Engine& /*engine*/) {}
};

}  // namespace platform
