// Prints std::to_chars and std::from_chars results for a table of values; built natively and for
// the web, the two outputs must be the same (the web's come from platform/web/LibcxxCompat.h).
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

// Mode 0 gives the shortest text that reads back to the same value, 1 is fixed and any other mode
// scientific. A negative precision picks the overload without one, which again yields the shortest
// digits.
template <class T>
std::string To(T v, int mode, int precision = -1) {
  char buf[512];
  std::to_chars_result r;
  if (mode == 0) r = std::to_chars(buf, buf + sizeof buf, v);
  else if (precision < 0) r = std::to_chars(buf, buf + sizeof buf, v, mode == 1 ? std::chars_format::fixed : std::chars_format::scientific);
  else r = std::to_chars(buf, buf + sizeof buf, v, mode == 1 ? std::chars_format::fixed : std::chars_format::scientific, precision);
  return r.ec == std::errc{} ? std::string(buf, r.ptr) : "error";
}

template <class T>
std::string From(const char* text) {
  // from_chars leaves v untouched on failure, so this marker, exact in both float and double,
  // shows up in the output for rejected or out-of-range text.
  T v = T(-1234.5);
  const auto r = std::from_chars(text, text + std::strlen(text), v);
  char buf[64];
  const char* ec = r.ec == std::errc{} ? "ok" : r.ec == std::errc::invalid_argument ? "invalid" : r.ec == std::errc::result_out_of_range ? "range" : "other";
  // %a prints the exact bits in hex, so a last-place rounding difference can't hide.
  std::snprintf(buf, sizeof buf, "%a used %d %s", double(v), int(r.ptr - text), ec);
  return buf;
}

int main() {
  std::vector<double> values = {0.0, -0.0, 1.0, -1.0, 0.1, 0.2, 0.3, 1.5, 100.0, 1e15, 1e16, 1e21, 1e22, 1e23,
                                123456789012345680000.0, 9007199254740993.0, 5e-324, 2.2250738585072014e-308,
                                1.7976931348623157e308, 1e-7, 0.0001, 0.001234, 12345.678, 250.0, 1.0 / 3.0,
                                2.0 / 3.0, 4.35, 0.5, 2.5, 1e100, 1234567.0, 0.000123456789};
  uint64_t state = 12345;
  for (int i = 0; i < 300; ++i) {  // xorshift: the same values on every platform
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    double d;
    // Keeps the sign and 52 fraction bits and sets a biased exponent of 900 to 1149, so each value
    // is finite, normal and below 2^127, within float range too.
    const uint64_t bits = (state & 0x800FFFFFFFFFFFFFull) | (uint64_t(900 + state % 250) << 52);
    std::memcpy(&d, &bits, sizeof d);
    values.push_back(d);
  }
  for (double d : values) {
    const float f = float(d);
    std::printf("%s | %s | %s | %s | %s\n", To(d, 0).c_str(), To(d, 1).c_str(), To(d, 2).c_str(),
                To(d, 1, 2).c_str(), To(d, 2, 3).c_str());
    // Values such as 1e100 become infinite as float and get no f line.
    if (std::isfinite(f)) std::printf("f %s | %s | %s\n", To(f, 0).c_str(), To(f, 1).c_str(), To(f, 2).c_str());
  }
  // "1.5x" stops after 3 characters, while "+1" and " 1" are invalid; 3.4028236e38 fits double but
  // overflows float.
  for (const char* text : {"1", "-2.5", "1e10", "1e400", "-1e400", "1e-400", "0x10", "+1", " 1", "inf", "nan", "1.5x",
                           ".5", "5.", "-", "", "3.4028236e38", "1e-46", "0.1", "123456789012345678901234567890"}) {
    std::printf("%s -> %s | %s\n", text, From<double>(text).c_str(), From<float>(text).c_str());
  }
}
