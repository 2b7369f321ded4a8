#pragma once
#include <memory>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/Routine.h"
#include "platform/ui/Sprite.h"
#include "platform/ui/UIImage.h"

namespace CorvaneTools::ui {

/// Something other than a UI image that can show a sprite (a world-space sprite, for one).
class ISpriteTarget {
 public:
  virtual ~ISpriteTarget() = default;
  virtual void SetSprite(std::shared_ptr<platform::Sprite> sprite) = 0;
};

/// A frame-by-frame sprite effect (a sparkle, a puff) with an optional shadow sequence.
class AnimatedEffect : public platform::Component {
 public:
  platform::Ref<platform::UIImage> pic, shadow;
  /// Components implementing ISpriteTarget, when the effect also shows outside the UI.
  platform::Ref<platform::Component> picSprite, shadowSprite;
  std::vector<std::shared_ptr<platform::Sprite>> sprites;
  std::vector<std::shared_ptr<platform::Sprite>> shadows;
  bool autoplay = false;
  /// Repeats until destroyed; otherwise the effect removes itself after one run.
  bool looped = false;

  void Awake() override;
  /// Shows sprite `index` of `sprites` (and of `shadows`) on every target that is set.
  void ShowInd(int index);
  /// Plays at `fps` frames a second.
  [[nodiscard]] platform::Routine Play(float fps);
  /// Plays a copy of this effect under `parent` at a world position, at 30 frames a second; the
  /// effect must have been built from a template.
  [[nodiscard]] platform::Routine PlayInstance(glm::vec3 worldPos, platform::SceneObject* parent);
};

}  // namespace CorvaneTools::ui
