#include "platform/core/Vibrator.h"

#include <emscripten.h>

namespace platform {

EM_JS(int, keelhart_js_can_vibrate, (), { return typeof navigator !== 'undefined' && !!navigator.vibrate ? 1 : 0; });
// The browser may refuse before the player has touched the page; that is not an error.
EM_JS(void, keelhart_js_vibrate, (int ms), { try { navigator.vibrate(ms); } catch (e) {} });

bool Vibrator::available() { return keelhart_js_can_vibrate() != 0; }
void Vibrator::Vibrate(int milliseconds) {
  if (available()) keelhart_js_vibrate(milliseconds);
}

}  // namespace platform
