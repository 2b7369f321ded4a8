/*
 * Decides whether the dim background shows; with no menu type set, any shown window brings it up.
 */
#include "game/ui/KeelhartWindows.h"

namespace Keelhart {

bool KeelhartWindows::backShown() const {
  if (!anyShown()) return false;
  if (!mainMenuType) return true;
  CorvaneTools::ui::Window* menu = GetExact(*mainMenuType);
  return !(menu && menu->shown());
}

}  // namespace Keelhart
