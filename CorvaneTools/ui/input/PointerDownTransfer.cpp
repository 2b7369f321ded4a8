#include "CorvaneTools/ui/input/PointerDownTransfer.h"

namespace CorvaneTools {

void PointerDownTransfer::OnPointerDown(platform::PointerEventData& e) {
  // Transfers that point at each other (or at themselves) would recurse without end: one hop only.
  static bool forwarding = false;
  platform::SceneObject* target = playButton.get();
  if (!target || forwarding) return;
  forwarding = true;
  platform::ExecuteEvents::Execute<platform::IPointerDownHandler>(
      target, [&](platform::IPointerDownHandler& h) { h.OnPointerDown(e); });
  forwarding = false;
}

}  // namespace CorvaneTools
