/*
 * Fills in std::bit_cast and the float and double forms of std::to_chars and std::from_chars when
 * Emscripten is used with a libc++ older than 14; in other builds it adds nothing. The overloads
 * at the end only choose options and forward to templates in the helper namespace. For writing,
 * Shortest finds the digits by trial, Scientific and Fixed lay them out in local buffers, and Put
 * alone touches the caller's range. For reading, FromChars checks the start of the text, copies it
 * to a terminated buffer and lets the C library convert it.
 */
#pragma once
// Emscripten 3.1.6 ships libc++ 13, which lacks std::bit_cast and the floating-point overloads of
// std::to_chars and std::from_chars. The web build includes this before every C++ file; the
// results are those of the standard (correctly rounded, shortest round trip), built on the C
// library's exact printf and strtod.
#if defined(__cplusplus) && defined(__EMSCRIPTEN__)
#include <version>
#if defined(_LIBCPP_VERSION) && _LIBCPP_VERSION < 14000
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <type_traits>

namespace std {

template <class To, class From>
  requires(sizeof(To) == sizeof(From) && is_trivially_copyable_v<To> && is_trivially_copyable_v<From>)
constexpr To bit_cast(const From& from) noexcept {
  // The compiler builtin keeps this usable in constant expressions, which a memcpy would not.
  return __builtin_bit_cast(To, from);
}


namespace keelhart_compat {

template <class T>
T Parse(const char* text, char** end) {
  // A float is parsed by strtof directly, since going through double would round twice and could
  // pick a neighbouring float.
  if constexpr (is_same_v<T, float>) return strtof(text, end);
  else return strtod(text, end);
}

/// The shortest decimal digits that read back as `v` (finite, not zero): digits and the exponent
/// of the first one.
struct Decimal {
  // At most 17 digits are stored, without a point or sign; count tells how many are in use.
  char digits[24];
  int count;
  int exponent;
};

template <class T>
Decimal Shortest(T v) {
  char buf[48];
  // Tries one significant digit more each time until the text reads back as the same T. For 0.1
  // the first try, "1e-01", already does; 17 digits are enough for every finite double, so the
  // loop ends with a match.
  for (int precision = 1; precision <= 17; ++precision) {
    snprintf(buf, sizeof buf, "%.*e", precision - 1, static_cast<double>(v));
    if (Parse<T>(buf, nullptr) == v) break;
  }
  Decimal d{};
  const char* p = buf + (buf[0] == '-' ? 1 : 0);
  // Takes "-1.25e+02" apart: the sign is skipped, the digits become 125, and p stops on the 'e' so
  // that atoi reads +02 as exponent 2.
  for (; *p && *p != 'e'; ++p)
    if (*p != '.') d.digits[d.count++] = *p;
  d.exponent = atoi(p + 1);
  while (d.count > 1 && d.digits[d.count - 1] == '0') --d.count;
  return d;
}

inline to_chars_result Put(char* first, char* last, const char* text, size_t n) {
  // When the text does not fit, nothing is written and the returned pointer is last, as to_chars
  // promises. No terminator is added on success.
  if (static_cast<size_t>(last - first) < n) return {last, errc::value_too_large};
  memcpy(first, text, n);
  return {first + n, errc{}};
}

// Digits 125 with exponent 2 give "1.25e+02": the point appears only when a second digit follows,
// and the exponent has at least two digits.
inline size_t Scientific(const Decimal& d, bool negative, char* out) {
  size_t n = 0;
  if (negative) out[n++] = '-';
  out[n++] = d.digits[0];
  if (d.count > 1) {
    out[n++] = '.';
    for (int i = 1; i < d.count; ++i) out[n++] = d.digits[i];
  }
  n += static_cast<size_t>(snprintf(out + n, 8, "e%c%02d", d.exponent < 0 ? '-' : '+', abs(d.exponent)));
  return n;
}

// Whole numbers past the shortest digits are written exactly, as printf's %.0f does.
template <class T>
size_t Fixed(const Decimal& d, T v, bool negative, char* out, size_t room) {
  // With no digit after the point, printf writes the number and its sign. Digits 12 with exponent
  // 3 take this branch and give "1200".
  if (d.exponent >= d.count - 1) return static_cast<size_t>(snprintf(out, room, "%.0f", static_cast<double>(v)));
  size_t n = 0;
  if (negative) out[n++] = '-';
  if (d.exponent < 0) {
    out[n++] = '0';
    out[n++] = '.';
    // Digits 25 with exponent -3 need two zeros after the point, giving "0.0025".
    for (int i = 0; i < -d.exponent - 1; ++i) out[n++] = '0';
    for (int i = 0; i < d.count; ++i) out[n++] = d.digits[i];
  } else {
    for (int i = 0; i < d.count; ++i) {
      out[n++] = d.digits[i];
      // The exponent is the index of the last whole digit: 125 with exponent 1 becomes "12.5". The
      // first branch took the cases where no digit would follow the point.
      if (i == d.exponent) out[n++] = '.';
    }
  }
  return n;
}

template <class T>
to_chars_result ToChars(char* first, char* last, T v, chars_format fmt, bool shortestOfBoth) {
  // Large enough for the longest fixed text, since the largest double has 309 digits and the
  // smallest ones need a little over 320 zeros and digits.
  char text[400];
  if (isnan(v)) return Put(first, last, signbit(v) ? "-nan" : "nan", signbit(v) ? 4 : 3);
  if (isinf(v)) return Put(first, last, v < 0 ? "-inf" : "inf", v < 0 ? 4 : 3);
  // Zero is handled here because Shortest expects a nonzero value; its sign is kept.
  if (v == 0) {
    const bool neg = signbit(v);
    const char* zero = fmt == chars_format::scientific && !shortestOfBoth ? (neg ? "-0e+00" : "0e+00") : (neg ? "-0" : "0");
    return Put(first, last, zero, strlen(zero));
  }
  const Decimal d = Shortest(v);
  const bool neg = v < 0;
  char sci[48];
  const size_t sciLen = Scientific(d, neg, sci);
  if (fmt == chars_format::scientific && !shortestOfBoth) return Put(first, last, sci, sciLen);
  const size_t fixedLen = Fixed(d, v, neg, text, sizeof text);
  if (fmt == chars_format::fixed && !shortestOfBoth) return Put(first, last, text, fixedLen);
  // The shorter form wins and a tie goes to fixed: 10000 stays "10000" against "1e+04", while
  // 100000 becomes "1e+05".
  return fixedLen <= sciLen ? Put(first, last, text, fixedLen) : Put(first, last, sci, sciLen);
}

template <class T>
to_chars_result ToCharsPrecision(char* first, char* last, T v, chars_format fmt, int precision) {
  char text[400];
  const char* spec = fmt == chars_format::fixed ? "%.*f" : fmt == chars_format::scientific ? "%.*e" : "%.*g";
  const int n = snprintf(text, sizeof text, spec, precision, static_cast<double>(v));
  if (n < 0 || static_cast<size_t>(n) >= sizeof text) return {last, errc::value_too_large};
  return Put(first, last, text, static_cast<size_t>(n));
}

template <class T>
from_chars_result FromChars(const char* first, const char* last, T& value, chars_format fmt) {
  // from_chars takes no leading space, no plus sign and no hexadecimal prefix, unlike strtod.
  const char* p = first;
  // p only serves the checks; the conversion below starts from first, so the minus sign is still
  // seen.
  if (p != last && *p == '-') ++p;
  if (p == last || !(isdigit(static_cast<unsigned char>(*p)) || *p == '.' || *p == 'i' || *p == 'I' || *p == 'n' ||
                     *p == 'N'))
    return {first, errc::invalid_argument};
  // The caller's range need not end in a null, which strtod and strtof require.
  char text[512];
  size_t n = static_cast<size_t>(last - first);
  if (n >= sizeof text) n = sizeof text - 1;
  memcpy(text, first, n);
  text[n] = '\0';
  // Stop before an "x" of "0x" and, for fixed, before an exponent.
  for (size_t i = static_cast<size_t>(p - first); i < n; ++i) {
    if (text[i] == 'x' || text[i] == 'X' || ((text[i] == 'e' || text[i] == 'E') && fmt == chars_format::fixed)) {
      // Cutting the text here makes "0x10" read as 0 with the returned pointer on the 'x', and a
      // fixed "1e5" read as 1.
      text[i] = '\0';
      break;
    }
  }
  char* end = nullptr;
  errno = 0;
  const T parsed = Parse<T>(text, &end);
  // Text such as "." passes the first check but holds no number.
  if (end == text) return {first, errc::invalid_argument};
  const char* stop = first + (end - text);
  // ERANGE may also be set for a tiny subnormal result, which is still a valid value, so only
  // infinity and zero count as out of range. The caller's value is left unchanged on errors.
  if (errno == ERANGE && (isinf(parsed) || parsed == 0)) return {stop, errc::result_out_of_range};
  value = parsed;
  return {stop, errc{}};
}

}  // namespace keelhart_compat

inline to_chars_result to_chars(char* first, char* last, double v) {
  return keelhart_compat::ToChars(first, last, v, chars_format::general, true);
}
inline to_chars_result to_chars(char* first, char* last, float v) {
  return keelhart_compat::ToChars(first, last, v, chars_format::general, true);
}
inline to_chars_result to_chars(char* first, char* last, double v, chars_format fmt) {
  // Plain general picks the shorter of both forms; scientific and fixed are kept to the form asked
  // for.
  return keelhart_compat::ToChars(first, last, v, fmt, fmt == chars_format::general);
}
inline to_chars_result to_chars(char* first, char* last, float v, chars_format fmt) {
  return keelhart_compat::ToChars(first, last, v, fmt, fmt == chars_format::general);
}
inline to_chars_result to_chars(char* first, char* last, double v, chars_format fmt, int precision) {
  return keelhart_compat::ToCharsPrecision(first, last, v, fmt, precision);
}
inline to_chars_result to_chars(char* first, char* last, float v, chars_format fmt, int precision) {
  return keelhart_compat::ToCharsPrecision(first, last, v, fmt, precision);
}
inline from_chars_result from_chars(const char* first, const char* last, double& v,
                                    chars_format fmt = chars_format::general) {
  return keelhart_compat::FromChars(first, last, v, fmt);
}
inline from_chars_result from_chars(const char* first, const char* last, float& v,
                                    chars_format fmt = chars_format::general) {
  return keelhart_compat::FromChars(first, last, v, fmt);
}

}  // namespace std

#endif
#endif
