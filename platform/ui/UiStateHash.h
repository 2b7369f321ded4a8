#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <type_traits>

namespace platform {

/// A running hash (64 bits, eight bytes a step) of the state a canvas's layout and drawing read. The UI's
/// fields are public and have no change notification, so a canvas hashes them instead: the same
/// hash as after its last layout pass means nothing it depends on changed.
class UiStateHash {
 public:
  // Whole words at a time: the canvas hashes its whole tree for every layout check, and
  // byte-wise hashing made that a large part of a frame.
  [[gnu::always_inline]] void AddBytes(const void* data, size_t size) {
    const auto* p = static_cast<const unsigned char*>(data);
    size_t i = 0;
    for (; i + 8 <= size; i += 8) {
      uint64_t word;
      std::memcpy(&word, p + i, 8);
      Mix(word);
    }
    if (i < size) {
      uint64_t tail = 0;
      std::memcpy(&tail, p + i, size - i);
      Mix(tail ^ (static_cast<uint64_t>(size - i) << 56));
    }
  }
  template <class T>
    requires std::is_trivially_copyable_v<T>
  [[gnu::always_inline]] void Add(const T& v) {
    // Inlined with the size known, the word loop unrolls into a few multiplies.
    AddBytes(&v, sizeof(T));
  }
  void Add(const std::string& s) {
    Add(s.size());
    AddBytes(s.data(), s.size());
  }
  [[nodiscard]] uint64_t value() const {
    uint64_t v = count_;
    for (uint64_t lane : lanes_) v = Step(v, lane);
    return v;
  }

 private:
  static constexpr uint64_t Step(uint64_t h, uint64_t word) {
    h = (h ^ word) * 0x9E3779B97F4A7C15ull;
    return h ^ (h >> 29);
  }
  // Words go round four lanes: each step is a bijection of its lane, so a change of any one word
  // always changes the value, and four independent chains hash about four times as fast as one.
  [[gnu::always_inline]] void Mix(uint64_t word) {
    uint64_t& lane = lanes_[count_++ & 3];
    lane = Step(lane, word);
  }
  uint64_t lanes_[4] = {0xcbf29ce484222325ull, 0x84222325cbf29ce4ull, 0x9ce484222325cbf2ull, 0x2325cbf29ce48422ull};
  uint64_t count_ = 0;
};

/// Implemented by canvas components whose own fields change how the canvas lays out or draws.
class IHashedUiState {
 public:
  virtual ~IHashedUiState() = default;
  virtual void HashUiState(UiStateHash& hash) const = 0;
};

}  // namespace platform
