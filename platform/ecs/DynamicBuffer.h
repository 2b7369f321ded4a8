#pragma once
#include <climits>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/ecs/AlignedBytes.h"
#include "platform/ecs/Entity.h"
#include "platform/ecs/TypeRegistry.h"

namespace platform::ecs {

class EntityManager;

namespace detail {

/// The untyped half of DynamicBuffer: finds the storage again on every access.
class BufferHandle {
 public:
  /// Whether the entity still exists and still has this buffer.
  [[nodiscard]] bool IsCreated() const;
  [[nodiscard]] Entity GetEntity() const { return entity_; }

 protected:
  BufferHandle() = default;
  BufferHandle(EntityManager& manager, std::weak_ptr<const void> life, Entity entity, TypeIndex type)
      : manager_(&manager), life_(std::move(life)), entity_(entity), type_(type) {}

  /// Throws StoreError when the handle is empty or the manager, entity or buffer is gone.
  [[nodiscard]] AlignedBytes& Storage() const;
  void CheckIndex(int index, int length) const {
    if (index < 0 || index >= length) ThrowIndex(index, length);
  }
  [[noreturn]] void ThrowIndex(int index, int length) const;
  [[noreturn]] void ThrowLength(long long length) const;

 private:
  EntityManager* manager_ = nullptr;
  std::weak_ptr<const void> life_;
  Entity entity_;
  TypeIndex type_ = -1;
};

}  // namespace detail

/// A handle to an entity's buffer of T. It resolves the storage on each access, so it never
/// dangles: every access throws StoreError once the entity or its buffer is gone.
/// A reference from ElementAt is valid until this buffer changes length or is removed.
template <class T>
class DynamicBuffer : public detail::BufferHandle {
  static_assert(std::is_trivially_copyable_v<T>, "buffer elements must be trivially copyable");
  using AlignedBytes = detail::AlignedBytes;

 public:
  DynamicBuffer() = default;

  [[nodiscard]] int Length() const { return LengthOf(Storage()); }
  [[nodiscard]] T operator[](int index) const { return ElementIn(Storage(), index); }
  void Set(int index, const T& value) { ElementIn(Storage(), index) = value; }
  [[nodiscard]] T& ElementAt(int index) { return ElementIn(Storage(), index); }
  void Add(const T& value) {
    AlignedBytes& bytes = Storage();
    if (LengthOf(bytes) == INT_MAX) ThrowLength(INT_MAX + 1LL);
    bytes.append(&value, sizeof(T));
  }
  void Clear() { Storage().clear(); }
  /// Removes element index, keeping the order of the others.
  void RemoveAt(int index) {
    AlignedBytes& bytes = Storage();
    CheckIndex(index, LengthOf(bytes));
    bytes.erase(size_t(index) * sizeof(T), sizeof(T));
  }
  /// Sets the length; elements beyond the old length are zero.
  void ResizeUninitialized(int length) {
    AlignedBytes& bytes = Storage();
    if (length < 0) ThrowLength(length);
    bytes.resize(size_t(length) * sizeof(T));
  }
  [[nodiscard]] std::vector<T> ToVector() const {
    const AlignedBytes& bytes = Storage();
    const int length = LengthOf(bytes);
    std::vector<T> out;
    out.reserve(size_t(length));
    for (int i = 0; i < length; ++i) out.push_back(Data(bytes)[i]);
    return out;
  }

 private:
  friend class EntityManager;
  DynamicBuffer(EntityManager& manager, std::weak_ptr<const void> life, Entity entity, TypeIndex type)
      : BufferHandle(manager, std::move(life), entity, type) {}

  static int LengthOf(const AlignedBytes& bytes) { return int(bytes.size() / sizeof(T)); }
  static T* Data(const AlignedBytes& bytes) { return reinterpret_cast<T*>(const_cast<std::byte*>(bytes.data())); }
  T& ElementIn(AlignedBytes& bytes, int index) const {
    CheckIndex(index, LengthOf(bytes));
    return Data(bytes)[index];
  }
};

}  // namespace platform::ecs
