/*
 * Provides raw, aligned, growable storage that owns one heap block and moves its contents
 * bytewise, so it suits only elements that can be copied with memcpy. Growth replaces the block,
 * which invalidates pointers taken from data() earlier.
 */
#pragma once
#include <cstddef>
#include <cstring>
#include <new>
#include <utility>

namespace platform::ecs::detail {

/// A growable byte array whose storage is aligned for the element type kept in it, so that
/// typed pointers into it are valid. New bytes are always zero: the store never exposes
/// indeterminate values.
class AlignedBytes {
 public:
  explicit AlignedBytes(size_t align = alignof(std::max_align_t)) : align_(align) {}
  AlignedBytes(const AlignedBytes&) = delete;
  AlignedBytes& operator=(const AlignedBytes&) = delete;
  AlignedBytes(AlignedBytes&& other) noexcept
      : data_(std::exchange(other.data_, nullptr)),
        size_(std::exchange(other.size_, 0)),
        capacity_(std::exchange(other.capacity_, 0)),
        align_(other.align_) {}
  AlignedBytes& operator=(AlignedBytes&& other) noexcept {
    if (this != &other) {
      // Must run before align_ is overwritten, because the old block has to be freed with the
      // alignment it was allocated with.
      Release();
      data_ = std::exchange(other.data_, nullptr);
      size_ = std::exchange(other.size_, 0);
      capacity_ = std::exchange(other.capacity_, 0);
      align_ = other.align_;
    }
    return *this;
  }
  ~AlignedBytes() { Release(); }

  [[nodiscard]] std::byte* data() noexcept { return data_; }
  [[nodiscard]] const std::byte* data() const noexcept { return data_; }
  [[nodiscard]] size_t size() const noexcept { return size_; }

  void resize(size_t size) {
    if (size > capacity_) Grow(size);
    // Capacity survives shrinking, so old bytes may still lie past size_. Going from 16 to 8 and
    // back to 16 bytes clears the last 8 again.
    if (size > size_) std::memset(data_ + size_, 0, size - size_);
    size_ = size;
  }
  void clear() noexcept { size_ = 0; }
  void assign(const std::byte* bytes, size_t count) {
    resize(count);
    if (count > 0) std::memcpy(data_, bytes, count);
  }
  // The source must not lie inside this array: resize may free the old block before the copy reads
  // from it.
  void append(const void* bytes, size_t count) {
    const size_t at = size_;
    resize(size_ + count);
    if (count > 0) std::memcpy(data_ + at, bytes, count);
  }
  /// Removes count bytes at offset, keeping the order of the rest.
  void erase(size_t offset, size_t count) noexcept {
    // The range must lie within size_; this is not checked, and the unsigned subtraction below
    // would wrap.
    if (count == 0) return;
    std::memmove(data_ + offset, data_ + offset + count, size_ - offset - count);
    size_ -= count;
  }

 private:
  void Grow(size_t atLeast) {
    size_t capacity = capacity_ < 64 ? 64 : capacity_ * 2;
    while (capacity < atLeast) capacity *= 2;
    auto* grown = static_cast<std::byte*>(::operator new(capacity, std::align_val_t(align_)));
    if (size_ > 0) std::memcpy(grown, data_, size_);
    // Frees the old block only after its bytes are copied. Release leaves size_ alone, which Grow
    // relies on to keep the contents.
    Release();
    data_ = grown;
    capacity_ = capacity;
  }
  void Release() noexcept {
    if (data_) ::operator delete(data_, std::align_val_t(align_));
    data_ = nullptr;
    capacity_ = 0;
  }

  std::byte* data_ = nullptr;
  size_t size_ = 0;
  size_t capacity_ = 0;
  size_t align_;
};

}  // namespace platform::ecs::detail
