/*
 * Reduces the simulation to one 64-bit number by feeding the world's JSON text and then each rigid
 * body's float bits into a running hash, so the order of both affects the result.
 */
#include "app/StateHash.h"

#include <cstdio>
#include <cstring>

#include "CorvaneTools/ECSGame/Save/UnversionedJson.h"
#include "platform/core/Engine.h"
#include "platform/physics/Rigidbody.h"

namespace Keelhart::app {
namespace {

// Fields with these names are erased at every depth of the JSON, so another wall-clock field needs
// only an entry here.
constexpr const char* kWallClockFields[] = {"lastOnlineTimestamp"};

struct Fnv1a {
  uint64_t h = 1469598103934665603ull;
  void Bytes(const void* data, size_t n) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 1099511628211ull;
  }
  void Floats(const float* f, size_t n) {
    for (size_t i = 0; i < n; ++i) {
      uint32_t bits;
      // Hashes the exact bits, so the smallest drift shows and even 0.0 and -0.0 differ.
      std::memcpy(&bits, &f[i], sizeof bits);
      Bytes(&bits, sizeof bits);
    }
  }
};

void DropWallClock(nlohmann::json& j) {
  if (j.is_object()) {
    for (const char* name : kWallClockFields) j.erase(name);
    for (auto& [_, v] : j.items()) DropWallClock(v);
  } else if (j.is_array()) {
    for (auto& v : j) DropWallClock(v);
  }
}

}  // namespace

uint64_t ComputeStateHash(const platform::Engine& engine) {
  Fnv1a f;
  nlohmann::json world = CorvaneTools::ECSGame::UnversionedJson::LiveWorldToJson();
  DropWallClock(world);
  const std::string text = world.dump();
  f.Bytes(text.data(), text.size());
  for (const platform::Rigidbody* rb : engine.FindObjectsOfType<platform::Rigidbody>(true)) {
    const glm::vec3 p = rb->position(), v = rb->velocity(), w = rb->angularVelocity();
    const glm::quat q = rb->rotation();
    const float values[] = {p.x, p.y, p.z, q.x, q.y, q.z, q.w, v.x, v.y, v.z, w.x, w.y, w.z};
    f.Floats(values, std::size(values));
  }
  return f.h;
}

std::string StateHashText(uint64_t hash) {
  // Sixteen digits and the terminating null; a small hash is padded with leading zeros.
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
  return text;
}

}  // namespace Keelhart::app
