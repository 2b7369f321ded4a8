#pragma once
#include "platform/core/Ref.h"

namespace platform {
class SceneObject;
class Button;
}  // namespace platform

namespace Keelhart {

class KeelhartWinLevelWindow;
class KeelhartLoseLevelWindow;

/// The windows after a level in the game's style: a big rounded panel under a ribbon with the
/// level's name and its outcome, stars that pop in, the reward with a coin, and big pill buttons.
struct EndLevelWindowsUi {
  platform::Ref<KeelhartWinLevelWindow> win;
  platform::Ref<KeelhartLoseLevelWindow> lose;
  /// The win window's buttons: the plain reward and the multiplied one for an ad.
  platform::Ref<platform::Button> next;
  platform::Ref<platform::Button> multiply;
  /// The lose window's buttons.
  platform::Ref<platform::Button> continueForAd;
  platform::Ref<platform::Button> restart;
};

/// Builds both windows under the window stack's object, hidden. Call it inside the scene's build
/// scope, before the stack wakes, so that the stack collects them.
EndLevelWindowsUi BuildEndLevelWindowsUi(platform::SceneObject& windowStack);

}  // namespace Keelhart
