/*
 * Connects the button to Windows::CloseAll when the item wakes in play; an unset button is
 * skipped.
 */
#include "CorvaneTools/devtools/detail/WindowsDebugView.h"

#include "CorvaneTools/ui/Windows.h"

namespace CorvaneTools::ui {

void WindowsDebugView::AwakePlaying() {
  if (platform::Button* b = closeAllButton.get()) b->onClick.Subscribe([] { OnCloseAllPressed(); });
}

void WindowsDebugView::OnCloseAllPressed() { Windows::CloseAll(); }

}  // namespace CorvaneTools::ui
