#include "platform/core/Vibrator.h"

// The web's vibrator lives in platform/web.
#ifndef __EMSCRIPTEN__
namespace platform {

bool Vibrator::available() { return false; }
void Vibrator::Vibrate(int) {}

}  // namespace platform
#endif
