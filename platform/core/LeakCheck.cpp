/*
 * A process-wide flag, never cleared once set, decides whether an AddressSanitizer build skips
 * normal exit handling.
 */
#include "platform/core/LeakCheck.h"

#include <unistd.h>

#include <cstdio>

#if defined(__SANITIZE_ADDRESS__)
#define KEELHART_LEAK_CHECKED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KEELHART_LEAK_CHECKED 1
#endif
#endif

namespace platform {
namespace {
bool g_glDriverLoaded = false;
}

void NoteGlDriverLoaded() { g_glDriverLoaded = true; }

int FinishProcess(int status) {
#ifdef KEELHART_LEAK_CHECKED
  if (g_glDriverLoaded) {
    // _exit does not flush stdio buffers, so pending output would be lost without this.
    std::fflush(nullptr);
    _exit(status);
  }
#endif
  return status;
}

}  // namespace platform
