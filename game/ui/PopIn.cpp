#include "game/ui/PopIn.h"

#include <algorithm>

#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"

namespace Keelhart {

void PopIn::OnEnable() {
  elapsed_ = 0.0f;
  Apply();
}

void PopIn::Update() {
  if (!playing()) return;
  elapsed_ += sceneObject().engine().unscaledDeltaTime();
  Apply();
}

void PopIn::Apply() {
  const float p = duration > 0.0f ? std::clamp(elapsed_ / duration, 0.0f, 1.0f) : 1.0f;
  // Up to the overshoot in the first 60 %, then settling at full size.
  constexpr float kPeak = 0.6f;
  const float s = p < kPeak ? overshoot * (p / kPeak) : overshoot + (1.0f - overshoot) * ((p - kPeak) / (1.0f - kPeak));
  transform().localScale = glm::vec3(s);
}

}  // namespace Keelhart
