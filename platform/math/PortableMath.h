#pragma once

// The process's transcendental functions (sin, cos, tan, asin, acos, atan, atan2, exp, exp2, log,
// log2, log10, pow, cbrt, hypot and their float forms, sincos) are the ones of platform/math/musl,
// linked whole into every program, on the desktop in place of the C library's (the game's code,
// glm and Bullet all call them) and in the browser as the same code the page's C library has.
// glibc's differ in the last bit for a few inputs in a thousand, and by the CPU it runs on; the
// game is chaotic enough that one such bit parts a replay within a second.
namespace platform::math {

/// "musl <version>": the source of the functions, for the build's report.
[[nodiscard]] const char* Source();

}  // namespace platform::math
