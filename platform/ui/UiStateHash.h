#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <type_traits>

namespace platform {

/// A running hash (FNV-1a, 64 bits) of the state a canvas's layout and drawing read. The UI's
/// fields are public and have no change notification, so a canvas hashes them instead: the same
/// hash as after its last layout pass means nothing it depends on changed.
class UiStateHash {
 public:
  void AddBytes(const void* data, size_t size) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < size; ++i) value_ = (value_ ^ p[i]) * 0x100000001b3ull;
  }
  template <class T>
    requires std::is_trivially_copyable_v<T>
  void Add(const T& v) {
    AddBytes(&v, sizeof(T));
  }
  void Add(const std::string& s) {
    Add(s.size());
    AddBytes(s.data(), s.size());
  }
  [[nodiscard]] uint64_t value() const { return value_; }

 private:
  uint64_t value_ = 0xcbf29ce484222325ull;
};

/// Implemented by canvas components whose own fields change how the canvas lays out or draws.
class IHashedUiState {
 public:
  virtual ~IHashedUiState() = default;
  virtual void HashUiState(UiStateHash& hash) const = 0;
};

}  // namespace platform
