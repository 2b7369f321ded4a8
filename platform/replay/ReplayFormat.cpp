/*
 * Turns a run's header, captured files and frames into the bytes of a recording, with helpers for
 * hashes, names and positions. EncodeHeader, EncodeFile and EncodeFrame build payloads, and
 * PutRecord wraps a payload with its type and length. The Put functions append to the caller's
 * vector and are mirrored by Payload in ReplayReader.cpp, so a layout changed here must change
 * there too.
 */
#include "platform/replay/ReplayFormat.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>

namespace platform::replay {

std::string BuildIdentity::Text() const {
  std::string t = version;
  if (!buildNumber.empty()) t += "(" + buildNumber + ")";
  t += " " + (commit.empty() ? std::string("(no commit)") : commit);
  if (!date.empty()) t += " " + date;
  return t;
}

float ScalePosition(float recorded, int recordedSide, int side) {
  // A recorded side of zero or less leaves the position alone instead of dividing by it. Otherwise
  // 270 on a side of 540 becomes 540 on a side of 1080.
  if (recordedSide == side || recordedSide <= 0) return recorded;
  return recorded * (static_cast<float>(side) / static_cast<float>(recordedSide));
}

std::string ContentHash(std::span<const uint8_t> bytes) {
  uint64_t h = 0xcbf29ce484222325ull;
  for (uint8_t b : bytes) {
    // The xor comes before the multiply; swapping them would give other hashes than the pins
    // already stored. Empty input gives the starting value.
    h ^= b;
    h *= 0x100000001b3ull;
  }
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(h));
  return text;
}

bool IsPlainFileName(const std::string& name) {
  // No separator passes the character test below and no leading dot passes here, so neither a path
  // nor ".." gets through.
  if (name.empty() || name.size() > 64 || name[0] == '.') return false;
  return std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '_' || c == '-';
  });
}

namespace detail {

void PutVarint(std::vector<uint8_t>& out, uint64_t v) {
  // Seven bits per byte, lowest first, with the top bit set while more follow: 300 becomes AC 02,
  // and 0 is a single zero byte.
  while (v >= 0x80) {
    out.push_back(static_cast<uint8_t>(v | 0x80));
    v >>= 7;
  }
  out.push_back(static_cast<uint8_t>(v));
}

void PutSigned(std::vector<uint8_t>& out, int64_t v) {
  // Folds the sign into the lowest bit so that small negative numbers stay short: 0, -1, 1, -2
  // become 0, 1, 2, 3.
  PutVarint(out, (static_cast<uint64_t>(v) << 1) ^ static_cast<uint64_t>(v >> 63));
}

void PutU64(std::vector<uint8_t>& out, uint64_t v) {
  for (int i = 0; i < 8; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

void PutU32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

void PutFloat(std::vector<uint8_t>& out, float v) { PutU32(out, std::bit_cast<uint32_t>(v)); }

void PutRecord(std::vector<uint8_t>& out, RecordType type, const std::vector<uint8_t>& payload) {
  out.push_back(static_cast<uint8_t>(type));
  PutVarint(out, payload.size());
  out.insert(out.end(), payload.begin(), payload.end());
}

void EncodeFrame(std::vector<uint8_t>& p, const ReplayFrame& frame) {
  using K = ReplayEvent::Kind;
  // No event count is written: DecodeFrame reads events until the payload ends, so nothing may
  // follow them.
  PutVarint(p, static_cast<uint64_t>(frame.deltaUs));
  PutSigned(p, frame.utcDeltaMs);
  for (const ReplayEvent& e : frame.events) {
    p.push_back(static_cast<uint8_t>(e.kind));
    switch (e.kind) {
      case K::TouchDown:
      case K::TouchMove:
      case K::TouchUp:
        PutSigned(p, e.id);
        PutFloat(p, e.position.x);
        PutFloat(p, e.position.y);
        break;
      case K::TouchCancel: PutSigned(p, e.id); break;
      case K::MouseMove:
        PutFloat(p, e.position.x);
        PutFloat(p, e.position.y);
        break;
      case K::ScreenSize:
        PutVarint(p, static_cast<uint32_t>(e.x));
        PutVarint(p, static_cast<uint32_t>(e.y));
        break;
      case K::MouseWheel:
        PutSigned(p, e.x);
        PutSigned(p, e.y);
        break;
      case K::MouseButton:
        PutSigned(p, e.id);
        p.push_back(e.down ? 1 : 0);
        break;
      case K::Focus: p.push_back(e.down ? 1 : 0); break;
      case K::MouseLeave: break;
      case K::KeyDown:
      case K::KeyUp: PutSigned(p, e.key); break;
      case K::Clipboard:
        p.push_back(e.down ? 1 : 0);
        PutVarint(p, e.text.size());
        p.insert(p.end(), e.text.begin(), e.text.end());
        break;
      case K::Text:
        PutVarint(p, e.text.size());
        p.insert(p.end(), e.text.begin(), e.text.end());
        break;
    }
  }
}

std::vector<uint8_t> EncodeHeader(const ReplayHeader& h) {
  nlohmann::json j;
  j["build"] = {{"version", h.build.version}, {"buildNumber", h.build.buildNumber}, {"commit", h.build.commit},
                {"date", h.build.date}};
  j["seed"] = h.seed;
  // DecodeHeader requires the key, so a run without a fixed delta writes null rather than leaving
  // it out.
  j["fixedDelta"] = h.fixedDelta ? nlohmann::json(*h.fixedDelta) : nlohmann::json(nullptr);
  j["startUtcMs"] = h.startUtcMs;
  j["screen"] = {h.screen.x, h.screen.y};
  j["options"] = h.options;
  j["pins"] = h.pins;
  const std::string text = j.dump();
  return {text.begin(), text.end()};
}

std::vector<uint8_t> EncodeFile(const CapturedFile& file) {
  std::vector<uint8_t> p;
  // The name alone carries a length; the content is whatever is left of the record.
  PutVarint(p, file.name.size());
  p.insert(p.end(), file.name.begin(), file.name.end());
  p.insert(p.end(), file.bytes.begin(), file.bytes.end());
  return p;
}

}  // namespace detail
}  // namespace platform::replay
