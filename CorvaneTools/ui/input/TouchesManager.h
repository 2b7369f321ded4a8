#pragma once
#include <cstdint>
#include <glm/glm.hpp>
#include <memory>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace platform {
class Camera;
}

namespace CorvaneTools {

/// One pointer as the touches manager tracks it. Screen positions are pixels, origin bottom-left.
struct Touch {
  /// The finger id, or -1 for the mouse.
  int32_t id = 0;
  /// The start point in world space, through the manager's camera.
  glm::vec3 startWorldCoo{0.0f};
  glm::vec2 startScreenCoo{0.0f};
  /// Movement since the previous frame.
  glm::vec2 deltaScreenCoo{0.0f};
  glm::vec2 currScreenCoo{0.0f};
  /// Seen this frame.
  bool exists = false;
};

/// The list of current touches, the mouse's primary button included (as id -1) when no finger is
/// down. When any touch lifts, the whole list restarts: the remaining fingers come back next frame
/// as new touches with a zero first movement. One per process: made on first use, survives scene
/// loads; a second one removes its own object. Runs before the default order so that the frame's
/// readers see this frame's touches.
class TouchesManager : public platform::Component {
 public:
  static constexpr const char* kObjectName = "TouchesManager";

  /// The camera that places touch starts in the world (the main camera when it starts, if unset).
  platform::Ref<platform::Camera> worldCamera;
  /// Touches in the order they were first seen; shared so that readers can tell a touch that
  /// restarted from the one they saw before.
  std::vector<std::shared_ptr<Touch>> touches;
  bool inputEnabled = true;

  TouchesManager() { SetExecutionOrder(-10); }

  /// The manager, made on a new object in the running engine if there is none.
  static TouchesManager* instance();
  /// The manager if one exists, without making one.
  static TouchesManager* existing() { return instance_; }
  /// The touch with that id this frame, or null.
  [[nodiscard]] Touch* GetTouch(int32_t id) const;
  [[nodiscard]] std::shared_ptr<Touch> GetTouchShared(int32_t id) const;

  void Awake() override;
  void Start() override;
  void OnDestroy() override;
  void Update() override;

 private:
  void See(int32_t id, glm::vec2 position);
  static inline TouchesManager* instance_ = nullptr;
};

}  // namespace CorvaneTools
