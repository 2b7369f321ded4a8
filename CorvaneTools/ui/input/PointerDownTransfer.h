#pragma once
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/ui/PointerEvents.h"

namespace CorvaneTools {

/// Forwards a press on its object to another control (a large tap area that presses the play
/// button), with the same pointer data.
class PointerDownTransfer : public platform::Component, public platform::IPointerDownHandler {
 public:
  /// The object whose pointer-down handlers get the press.
  platform::Ref<platform::SceneObject> playButton;

  void OnPointerDown(platform::PointerEventData& e) override;
};

}  // namespace CorvaneTools
