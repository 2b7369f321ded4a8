/*
 * Converts bytes to Base64 text and back. Both directions work group by group, three bytes against
 * four characters, through one 24-bit integer: encoding cuts it into 6-bit indexes into the
 * alphabet, and decoding rebuilds it from the values that Sextet gives. A last group of one or two
 * bytes is filled up with "=".
 */
#include "CorvaneTools/ECSGame/Save/SerializationUtils.h"

namespace CorvaneTools::ECSGame {
namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int Sextet(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

}  // namespace

std::string SerializationUtils::EncodeToString(std::span<const uint8_t> bytes) {
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    const uint32_t v = uint32_t(bytes[i]) << 16 | uint32_t(bytes[i + 1]) << 8 | bytes[i + 2];
    out += kAlphabet[v >> 18];
    out += kAlphabet[(v >> 12) & 63];
    out += kAlphabet[(v >> 6) & 63];
    out += kAlphabet[v & 63];
  }
  // One or two bytes are left over; the absent low bits count as zero. The single byte 0x4D gives
  // v = 0x4D0000, hence the indexes 19 and 16 and the text "TQ==".
  if (const size_t rest = bytes.size() - i; rest > 0) {
    const uint32_t v = uint32_t(bytes[i]) << 16 | (rest == 2 ? uint32_t(bytes[i + 1]) << 8 : 0);
    out += kAlphabet[v >> 18];
    out += kAlphabet[(v >> 12) & 63];
    out += rest == 2 ? kAlphabet[(v >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

std::optional<std::vector<uint8_t>> SerializationUtils::DecodeFromString(std::string_view text) {
  if (text.empty()) return std::nullopt;
  // Whitespace is skipped, as in texts pasted from mail or a clipboard.
  std::string clean;
  clean.reserve(text.size());
  for (char c : text)
    if (!IsSpace(c)) clean += c;
  if (clean.size() % 4 != 0) throw SaveError("Base64 text has " + std::to_string(clean.size()) + " characters, not a multiple of 4");
  std::vector<uint8_t> out;
  out.reserve(clean.size() / 4 * 3);
  for (size_t i = 0; i < clean.size(); i += 4) {
    int s[4];
    int fill = 0;
    for (int k = 0; k < 4; ++k) {
      const char c = clean[i + size_t(k)];
      // Fill is accepted only as the third or fourth character of the last group; anywhere else
      // "=" reaches Sextet and is rejected.
      if (c == '=' && i + 4 == clean.size() && k >= 2) {
        s[k] = 0;
        ++fill;
        continue;
      }
      // After a "=" nothing but another "=" may follow, so "TQ=A" throws. The reported position
      // counts characters without the whitespace.
      s[k] = fill > 0 ? -1 : Sextet(c);
      if (s[k] < 0) throw SaveError("Base64 text has an invalid character at " + std::to_string(i + size_t(k)));
    }
    const uint32_t v = uint32_t(s[0]) << 18 | uint32_t(s[1]) << 12 | uint32_t(s[2]) << 6 | uint32_t(s[3]);
    out.push_back(uint8_t(v >> 16));
    if (fill < 2) out.push_back(uint8_t(v >> 8));
    if (fill < 1) out.push_back(uint8_t(v));
  }
  return out;
}

}  // namespace CorvaneTools::ECSGame
