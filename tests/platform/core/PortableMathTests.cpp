#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <map>
#include <random>
#include <string>

#include "platform/math/PortableMath.h"

namespace {

struct Case {
  const char* function;
  double x, y;
  uint64_t bits;
};
const Case kTable[] = {
#include "tests/platform/core/PortableMathTable.inc"
};

using D1 = double (*)(double);
using D2 = double (*)(double, double);
using F1 = float (*)(float);
using F2 = float (*)(float, float);
struct Fn {
  int arity;
  bool isFloat;
  double lo, hi;
};
const std::map<std::string, Fn>& Functions() {
  static const std::map<std::string, Fn> f = {
      {"sin", {1, false, -50, 50}},   {"cos", {1, false, -50, 50}},     {"tan", {1, false, -3, 3}},
      {"asin", {1, false, -1, 1}},    {"acos", {1, false, -1, 1}},      {"atan", {1, false, -20, 20}},
      {"atan2", {2, false, -20, 20}}, {"exp", {1, false, -20, 20}},     {"exp2", {1, false, -20, 20}},
      {"log", {1, false, 1e-3, 1e3}}, {"log2", {1, false, 1e-3, 1e3}},  {"log10", {1, false, 1e-3, 1e3}},
      {"pow", {2, false, 0.01, 8}},   {"cbrt", {1, false, -100, 100}},  {"hypot", {2, false, -100, 100}},
      {"sinf", {1, true, -50, 50}},   {"cosf", {1, true, -50, 50}},     {"tanf", {1, true, -3, 3}},
      {"asinf", {1, true, -1, 1}},    {"acosf", {1, true, -1, 1}},      {"atanf", {1, true, -20, 20}},
      {"atan2f", {2, true, -20, 20}}, {"expf", {1, true, -20, 20}},     {"logf", {1, true, 1e-3, 1e3}},
      {"powf", {2, true, 0.01, 8}}};
  return f;
}

double Call(void* fn, const Fn& f, double x, double y) {
  if (f.isFloat)
    return f.arity == 1 ? reinterpret_cast<F1>(fn)(static_cast<float>(x))
                        : reinterpret_cast<F2>(fn)(static_cast<float>(x), static_cast<float>(y));
  return f.arity == 1 ? reinterpret_cast<D1>(fn)(x) : reinterpret_cast<D2>(fn)(x, y);
}

uint64_t Bits(double v) {
  uint64_t b = 0;
  std::memcpy(&b, &v, sizeof v);
  return b;
}

/// The system's own C library, beside the functions that stand in for it.
void* SystemLibm() {
  static void* m = dlopen("libm.so.6", RTLD_NOW | RTLD_LOCAL);
  return m;
}

// The functions a shared library such as Bullet's reaches by name (the process's global lookup),
// and the ones the program's own calls reach, give the browser's bits: one value in every build.
TEST(PortableMath, EveryCallerGetsTheBrowsersBitsOnATableOfInputs) {
  int differsFromSystem = 0;
  for (const Case& c : kTable) {
    SCOPED_TRACE(std::string(c.function) + "(" + std::to_string(c.x) + ", " + std::to_string(c.y) + ")");
    const Fn& f = Functions().at(c.function);
    void* global = dlsym(RTLD_DEFAULT, c.function);
    ASSERT_NE(global, nullptr);
    EXPECT_EQ(Bits(Call(global, f, c.x, c.y)), c.bits);
    if (void* system = dlsym(SystemLibm(), c.function); system && Bits(Call(system, f, c.x, c.y)) != c.bits)
      ++differsFromSystem;
  }
  // The table holds inputs where glibc answers otherwise: without the stand-ins they would fail.
  EXPECT_GT(differsFromSystem, 50);
  // Calls compiled into the program, std:: overloads included.
  volatile double x = -0x1.01ff9482e8993p+5;
  volatile float xf = 0.5f;
  EXPECT_EQ(Bits(std::sin(x)), 0xbfe7b279bc2640beull);
  double s = 0, c = 0;
  sincos(x, &s, &c);
  EXPECT_EQ(Bits(s), Bits(std::sin(x)));
  EXPECT_EQ(Bits(c), Bits(std::cos(x)));
  EXPECT_EQ(std::sin(xf), reinterpret_cast<F1>(dlsym(RTLD_DEFAULT, "sinf"))(xf));
  EXPECT_NE(std::string(platform::math::Source()).find("musl"), std::string::npos);
}

// Within two units in the last place of the system's library everywhere in the ranges the game
// uses, and mostly the same value.
TEST(PortableMath, AgreesWithTheSystemLibraryWithinTwoUlps) {
  ASSERT_NE(SystemLibm(), nullptr) << dlerror();
  std::mt19937_64 rng(5);
  for (const auto& [name, f] : Functions()) {
    SCOPED_TRACE(name);
    void* ours = dlsym(RTLD_DEFAULT, name.c_str());
    void* system = dlsym(SystemLibm(), name.c_str());
    ASSERT_TRUE(ours && system);
    std::uniform_real_distribution<double> arg(f.lo, f.hi);
    int same = 0, n = 20000;
    double worst = 0;
    for (int i = 0; i < n; ++i) {
      const double x = arg(rng), y = arg(rng);
      const double a = Call(ours, f, x, y), b = Call(system, f, x, y);
      if (a == b) {
        ++same;
        continue;
      }
      const double ulp = f.isFloat ? std::nextafter(static_cast<float>(std::fabs(b)), std::numeric_limits<float>::infinity()) -
                                         std::fabs(static_cast<float>(b))
                                   : std::nextafter(std::fabs(b), std::numeric_limits<double>::infinity()) - std::fabs(b);
      worst = std::max(worst, std::fabs(a - b) / ulp);
    }
    // glibc's cube root is the coarse one here (musl's stays within 2/3 of an ulp).
    EXPECT_LE(worst, name == "cbrt" ? 3.0 : 2.0);
    EXPECT_GT(same, name == "cbrt" ? n / 2 : n * 8 / 10);
  }
}

}  // namespace
