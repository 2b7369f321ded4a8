/*
 * Connects a button click to closing the whole window stack.
 */
#include "CorvaneTools/ui/WindowsDebugView.h"

#include "CorvaneTools/ui/Windows.h"

namespace CorvaneTools::ui {

void WindowsDebugView::Awake() {
  if (platform::Button* b = closeAllButton.get()) b->onClick.Subscribe([] { OnCloseAllPressed(); });
}

// Also drops delayed shows still waiting on the stack.
void WindowsDebugView::OnCloseAllPressed() { Windows::CloseAll(); }

}  // namespace CorvaneTools::ui
