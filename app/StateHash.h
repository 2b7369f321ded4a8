#pragma once
#include <cstdint>
#include <string>

namespace platform {
class Engine;
}

namespace Keelhart::app {

/// A hash of the live entity world and of every rigid body's position, rotation and velocity, so
/// that two runs with the same delta, seed and input can be compared. Wall-clock timestamps are
/// left out: they differ between runs by nature.
[[nodiscard]] uint64_t ComputeStateHash(const platform::Engine& engine);
/// The hash as 16 hexadecimal digits.
[[nodiscard]] std::string StateHashText(uint64_t hash);

}  // namespace Keelhart::app
