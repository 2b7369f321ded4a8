#pragma once
#include "platform/core/Component.h"

namespace Keelhart {

/// Pops its object in each time it is shown: from nothing past full size and back, on real time
/// (an end window is shown over a paused game as well).
class PopIn : public platform::Component {
 public:
  float duration = 0.35f;
  /// Scale at the top of the overshoot.
  float overshoot = 1.3f;

  void OnEnable() override;
  void Update() override;
  [[nodiscard]] bool playing() const { return elapsed_ < duration; }

 private:
  float elapsed_ = 0.0f;
  void Apply();
};

}  // namespace Keelhart
