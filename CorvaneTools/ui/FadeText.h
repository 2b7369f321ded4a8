#pragma once
#include <glm/glm.hpp>
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/Routine.h"
#include "platform/ui/UIText.h"

namespace CorvaneTools::ui {

/// A floating text ("+50") that rises by `move` and fades out over `duration` seconds.
class FadeText : public platform::Component {
 public:
  platform::Ref<platform::UIText> label;
  float duration = 1.0f;
  glm::vec3 move{10.0f, 30.0f, 0.0f};

  /// Hides this template object, plays a copy of it under `parent` at `worldCoo` with `text`, then
  /// destroys the copy. The object must have been built from a template.
  [[nodiscard]] platform::Routine PlayInstance(std::string text, glm::vec3 worldCoo, platform::SceneObject* parent);
};

}  // namespace CorvaneTools::ui
