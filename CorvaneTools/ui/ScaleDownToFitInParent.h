#pragma once
#include "platform/core/Component.h"
#include "platform/ui/RectTransform.h"

namespace CorvaneTools::ui {

/// Shrinks itself uniformly until it fits inside its parent; never grows past unit scale.
class ScaleDownToFitInParent : public platform::Component {
 public:
  void Update() override;
  /// The scale it would apply now.
  [[nodiscard]] float FitScale() const;
};

}  // namespace CorvaneTools::ui
