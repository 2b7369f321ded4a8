#pragma once
#include <glm/glm.hpp>
#include <memory>

#include "platform/core/Component.h"

namespace platform {
class Template;
}

namespace Keelhart {

/// Plays the one-shot effects of a level; the latest one is `instance`.
class EffectsManager : public platform::Component {
 public:
  static inline EffectsManager* instance = nullptr;
  /// Copied at each obstacle hit; the copy must remove itself when it has finished.
  std::shared_ptr<const platform::Template> contactParticles;

  void PlayContactParticles(const glm::vec3& position);

  void Awake() override { instance = this; }
  void OnDestroy() override {
    if (instance == this) instance = nullptr;
  }
};

}  // namespace Keelhart
