#pragma once
#include <compare>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace platform::ecs {

/// A value handle to an entity. Real entities have version >= 1; a destroyed index comes back
/// with the next version, so an old handle never reaches the entity that reuses its index.
struct Entity {
  int32_t index = 0;
  int32_t version = 0;

  static constexpr Entity Null() { return {}; }
  [[nodiscard]] constexpr bool IsNull() const { return index == 0 && version == 0; }
  constexpr auto operator<=>(const Entity&) const = default;

  /// "Entity(index:version)", the form used in error messages.
  [[nodiscard]] std::string ToString() const {
    return "Entity(" + std::to_string(index) + ":" + std::to_string(version) + ")";
  }
};

}  // namespace platform::ecs

template <>
struct std::hash<platform::ecs::Entity> {
  size_t operator()(const platform::ecs::Entity& e) const noexcept {
    return std::hash<uint64_t>{}((uint64_t(uint32_t(e.version)) << 32) | uint32_t(e.index));
  }
};
