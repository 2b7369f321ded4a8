#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/ecs/AlignedBytes.h"
#include "platform/ecs/Entity.h"

namespace platform::ecs::detail {

/// Entity index -> dense slot. Each sparse entry keeps the version it was added for, so a stale
/// handle misses without a separate liveness check: one 8-byte load decides a lookup.
class SparseSet {
 public:
  [[nodiscard]] int32_t Find(Entity e) const noexcept {
    const auto at = static_cast<uint32_t>(e.index);
    if (at < sparse_.size()) {
      const Entry entry = sparse_[at];
      if (entry.version == e.version) return entry.slot;
    }
    return -1;
  }
  [[nodiscard]] bool Contains(Entity e) const noexcept { return Find(e) >= 0; }
  [[nodiscard]] size_t Size() const noexcept { return dense_.size(); }
  /// Entities in slot order, which is ascending index only while IsSorted().
  [[nodiscard]] std::span<const Entity> Entities() const noexcept { return dense_; }
  [[nodiscard]] bool IsSorted() const noexcept { return sorted_; }

  /// Appends e (which must be absent) and returns its slot.
  int32_t Insert(Entity e);
  /// Removes the slot of e (which must be present) by moving the last slot into it; returns the
  /// freed slot. The caller moves its own storage the same way.
  int32_t Remove(Entity e);
  /// Appends the entities in ascending index order.
  void AppendSorted(std::vector<Entity>& out) const;

 private:
  struct Entry {
    int32_t slot = -1;
    int32_t version = -1;  // never a real version (>= 1) nor the null entity's (0)
  };
  std::vector<Entry> sparse_;
  std::vector<Entity> dense_;
  bool sorted_ = true;
};

/// Values of one component type, packed by slot. A default-constructed pool is a placeholder for
/// a type that has no pool (yet): it finds nothing.
class ComponentPool {
 public:
  ComponentPool() = default;
  ComponentPool(size_t size, size_t align) : data_(align), size_(size) {}

  [[nodiscard]] bool IsCreated() const noexcept { return size_ != 0; }
  /// T must be the type the pool was created for.
  template <class T>
  [[nodiscard]] T* FindAs(Entity e) noexcept {
    const int32_t slot = set_.Find(e);
    return slot < 0 ? nullptr : &At<T>(slot);
  }
  template <class T>
  [[nodiscard]] T& At(int32_t slot) noexcept {
    return reinterpret_cast<T*>(data_.data())[slot];
  }

  [[nodiscard]] std::byte* Find(Entity e) noexcept {
    const int32_t slot = set_.Find(e);
    return slot < 0 ? nullptr : data_.data() + size_t(slot) * size_;
  }
  [[nodiscard]] const std::byte* Find(Entity e) const noexcept {
    return const_cast<ComponentPool*>(this)->Find(e);
  }
  /// Adds a zero value for e (which must be absent) and returns it.
  std::byte* Insert(Entity e);
  bool Remove(Entity e);
  [[nodiscard]] const SparseSet& Set() const noexcept { return set_; }
  [[nodiscard]] size_t ElementSize() const noexcept { return size_; }

 private:
  SparseSet set_;
  AlignedBytes data_;
  size_t size_ = 0;
};

/// The dynamic buffers of one element type, one byte array per entity. A default-constructed
/// pool is a placeholder that finds nothing.
class BufferPool {
 public:
  BufferPool() = default;
  BufferPool(size_t elementSize, size_t align) : elementSize_(elementSize), align_(align) {}

  [[nodiscard]] bool IsCreated() const noexcept { return elementSize_ != 0; }
  [[nodiscard]] AlignedBytes* Find(Entity e) noexcept {
    const int32_t slot = set_.Find(e);
    return slot < 0 ? nullptr : &buffers_[size_t(slot)];
  }
  [[nodiscard]] const AlignedBytes* Find(Entity e) const noexcept {
    return const_cast<BufferPool*>(this)->Find(e);
  }
  /// Adds an empty buffer for e (which must be absent) and returns it.
  AlignedBytes& Insert(Entity e);
  bool Remove(Entity e);
  [[nodiscard]] const SparseSet& Set() const noexcept { return set_; }
  [[nodiscard]] size_t ElementSize() const noexcept { return elementSize_; }

 private:
  SparseSet set_;
  std::vector<AlignedBytes> buffers_;
  size_t elementSize_ = 0;
  size_t align_ = 1;
};

}  // namespace platform::ecs::detail
