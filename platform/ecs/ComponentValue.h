#pragma once
#include <array>
#include <bit>
#include <cstddef>
#include <cstring>
#include <span>
#include <vector>

#include "platform/ecs/TypeRegistry.h"

namespace platform::ecs {

/// An opaque copy of one component value of a run-time type.
class ComponentValue {
 public:
  TypeIndex type = -1;  ///< -1 for an empty value

  ComponentValue() = default;
  /// Throws StoreError when the byte count is not the registered size of the type.
  ComponentValue(TypeIndex type, std::span<const std::byte> bytes);

  [[nodiscard]] std::span<const std::byte> bytes() const { return bytes_; }
  [[nodiscard]] std::span<std::byte> bytes() { return bytes_; }
  [[nodiscard]] bool IsEmpty() const { return type < 0; }

  template <class T>
  static ComponentValue Of(const T& value) {
    ComponentValue result;
    result.type = TypeRegistry::Of<T>();
    result.bytes_.resize(sizeof(T));
    std::memcpy(result.bytes_.data(), &value, sizeof(T));
    return result;
  }
  /// Throws StoreError when the value is not of type T.
  template <class T>
  [[nodiscard]] T As() const {
    if (type < 0 || type != TypeRegistry::TryOf<T>() || bytes_.size() != sizeof(T))
      ThrowNotOf(sizeof(T), TypeRegistry::NameOf<T>());
    std::array<std::byte, sizeof(T)> raw;
    std::memcpy(raw.data(), bytes_.data(), sizeof(T));
    return std::bit_cast<T>(raw);
  }
  /// The all-zero value of a registered type.
  static ComponentValue Zero(TypeIndex type);

  bool operator==(const ComponentValue&) const = default;

 private:
  [[noreturn]] void ThrowNotOf(size_t size, const std::string& expectedName) const;

  std::vector<std::byte> bytes_;
};

}  // namespace platform::ecs
