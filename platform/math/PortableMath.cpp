/*
 * Selects at compile time the text reporting which math implementation is linked.
 */
#include "platform/math/PortableMath.h"

namespace platform::math {

#ifdef KEELHART_PORTABLE_MATH
const char* Source() { return "musl 1.2.2 (as emscripten 3.1.6 ships it)"; }
#else
const char* Source() { return "the C library"; }
#endif

}  // namespace platform::math
