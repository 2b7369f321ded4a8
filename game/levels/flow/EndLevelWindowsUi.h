#pragma once
#include <glm/glm.hpp>

#include "platform/core/Ref.h"

namespace platform {
class SceneObject;
class Button;
class UIText;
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

/// A chunky pill button: a darker rim under the face, a press scale.
platform::Button* PillButton(platform::SceneObject* parent, const char* name, const char* text, glm::vec2 size,
                             glm::vec4 color, int textSize, glm::vec2 position);
/// A window's frame on `root` (stretched over the stack): the panel, the ribbon over its top edge
/// with the title. Returns the panel's object; the ribbon's label goes to `title`.
platform::SceneObject* Frame(platform::SceneObject& root, glm::vec2 panelSize, float panelY, glm::vec4 ribbonColor,
                             platform::UIText** title);

/// Builds both windows under the window stack's object, hidden. Call it inside the scene's build
/// scope, before the stack wakes, so that the stack collects them.
EndLevelWindowsUi BuildEndLevelWindowsUi(platform::SceneObject& windowStack);

}  // namespace Keelhart
