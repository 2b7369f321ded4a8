#pragma once

namespace platform {

/// Notes that this process loaded a GL driver. Mesa's software rasteriser allocates in modules it
/// unloads when the process ends, so the leak sanitizer can neither name those allocations nor
/// take a suppression for them.
void NoteGlDriverLoaded();

/// What a program's main returns through: in a leak-checked build that loaded a GL driver, the
/// process ends here with `status`, without the end-of-process leak check (it would report only
/// the driver's unnamed allocations); otherwise `status` is returned.
int FinishProcess(int status);

}  // namespace platform
