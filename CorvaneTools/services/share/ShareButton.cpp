/*
 * Shares a text when the button on the same object is pressed, composing it at the press so that
 * later changes to the fields count.
 */
#include "CorvaneTools/services/share/ShareButton.h"

#include "CorvaneTools/services/share/ShareManager.h"
#include "CorvaneTools/services/share/ShareSettings.h"
#include "platform/core/SceneObject.h"

namespace CorvaneTools::services {

std::string ShareButton::SharedText() const {
  return addGameLink ? text + "\n" + ShareSettings::instance().gameLink() : text;
}

void ShareButton::Awake() {
  button_ = sceneObject().GetComponent<platform::Button>();
  if (platform::Button* b = button_.get()) token_ = b->onClick.Subscribe([this] { ShareManager::Share(SharedText(), title); });
}

void ShareButton::OnDestroy() {
  // The handler holds a bare this, so it must not outlive the component.
  if (platform::Button* b = button_.get()) b->onClick.Unsubscribe(token_);
}

}  // namespace CorvaneTools::services
