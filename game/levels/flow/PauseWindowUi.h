#pragma once
#include "platform/core/Ref.h"

namespace platform {
class SceneObject;
class Button;
}  // namespace platform

namespace Keelhart {

class KeelhartPauseWindow;

/// The pause window in the look of the end-of-level windows: the ribbon says PAUSED, the panel
/// the level's caption, a big RESUME and a smaller RESTART.
struct PauseWindowUi {
  platform::Ref<KeelhartPauseWindow> window;
  platform::Ref<platform::Button> resume;
  platform::Ref<platform::Button> restart;
};

/// Builds it under the window stack's object, hidden. Call it inside the scene's build scope,
/// before the stack wakes, so that the stack collects it.
PauseWindowUi BuildPauseWindowUi(platform::SceneObject& windowStack);

}  // namespace Keelhart
