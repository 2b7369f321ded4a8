#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "platform/ecs/ComponentPool.h"
#include "platform/ecs/ComponentValue.h"
#include "platform/ecs/DynamicBuffer.h"
#include "platform/ecs/Entity.h"
#include "platform/ecs/StoreError.h"
#include "platform/ecs/TypeRegistry.h"

namespace platform::ecs {

/// Entities and their components and buffers. Main thread only. Errors (a destroyed or null
/// entity, a missing component or buffer, a value of the wrong size) throw StoreError naming the
/// type and the entity. Listings and queries are in ascending entity index.
///
/// A structural change is adding or removing a component or buffer, or destroying an entity. It
/// invalidates pointers from GetComponentPtr and is refused (StoreError) inside ForEach.
class EntityManager {
 public:
  EntityManager() = default;
  EntityManager(const EntityManager&) = delete;
  EntityManager& operator=(const EntityManager&) = delete;

  Entity CreateEntity();
  void DestroyEntity(Entity e);
  /// Checks every entity first, so that a bad or repeated entity destroys none of them.
  void DestroyEntities(std::span<const Entity> entities);
  [[nodiscard]] bool Exists(Entity e) const noexcept {
    const auto at = static_cast<uint32_t>(e.index);
    return e.version > 0 && at < versions_.size() && versions_[at] == e.version;
  }
  [[nodiscard]] std::vector<Entity> GetAllEntities() const;
  [[nodiscard]] size_t EntityCount() const noexcept { return entityCount_; }

  // Typed components.

  /// Adds the zero value; an existing component keeps its value.
  template <class T>
  void AddComponent(Entity e) {
    AddZero(e, TypeRegistry::Of<T>());
  }
  template <class T>
  void SetComponentData(Entity e, const T& value) {
    const auto at = static_cast<uint32_t>(TypeRegistry::TryOf<T>());
    if (at < componentCount_) [[likely]] {
      detail::ComponentPool& pool = components_[at];
      if (const int32_t slot = pool.Set().Find(e); slot >= 0) [[likely]] {
        pool.At<T>(slot) = value;
        return;
      }
    }
    ThrowMissing(e, TypeRegistry::NameOf<T>(), "set");
  }
  template <class T>
  [[nodiscard]] T GetComponentData(Entity e) const {
    const auto at = static_cast<uint32_t>(TypeRegistry::TryOf<T>());
    if (at < componentCount_) [[likely]] {
      auto& pool = const_cast<detail::ComponentPool&>(components_[at]);
      if (const int32_t slot = pool.Set().Find(e); slot >= 0) [[likely]]
        return pool.At<T>(slot);
    }
    ThrowMissing(e, TypeRegistry::NameOf<T>(), "get");
  }
  /// nullptr when the entity or the component is absent; valid until the next structural change.
  template <class T>
  [[nodiscard]] T* GetComponentPtr(Entity e) noexcept {
    const auto at = static_cast<uint32_t>(TypeRegistry::TryOf<T>());
    return at < componentCount_ ? components_[at].template FindAs<T>(e) : nullptr;
  }
  template <class T>
  [[nodiscard]] const T* GetComponentPtr(Entity e) const noexcept {
    return const_cast<EntityManager*>(this)->GetComponentPtr<T>(e);
  }
  /// For a buffer element type: whether the entity has that buffer. False for a dead entity.
  template <class T>
  [[nodiscard]] bool HasComponent(Entity e) const {
    const TypeIndex type = TypeRegistry::TryOf<T>();
    return type >= 0 && HasComponent(e, type);
  }
  /// Removes the component, or the buffer for a buffer element type; false when it had none.
  template <class T>
  bool RemoveComponent(Entity e) {
    const TypeIndex type = TypeRegistry::TryOf<T>();
    if (type < 0) {
      CheckAlive(e, TypeRegistry::NameOf<T>(), "remove");
      return false;
    }
    return RemoveComponent(e, type);
  }

  // Run-time typed components. An unknown type index throws StoreError.

  /// For a buffer element type: whether the entity has that buffer. False for a dead entity.
  [[nodiscard]] bool HasComponent(Entity e, TypeIndex type) const;
  [[nodiscard]] ComponentValue GetComponentData(Entity e, TypeIndex type) const;
  void SetComponentData(Entity e, const ComponentValue& value);
  /// Adds the component with that value, or overwrites an existing one.
  void AddComponentData(Entity e, const ComponentValue& value);
  /// Removes the component, or the buffer for a buffer element type; false when it had none.
  bool RemoveComponent(Entity e, TypeIndex type);
  /// Components and buffers, ascending TypeIndex.
  [[nodiscard]] std::vector<TypeIndex> GetComponentTypes(Entity e) const;

  // Buffers.

  /// Adds an empty buffer, or clears the existing one.
  template <class T>
  DynamicBuffer<T> AddBuffer(Entity e) {
    const TypeIndex type = TypeRegistry::BufferElement<T>();
    AddEmptyBuffer(e, type);
    return DynamicBuffer<T>(*this, life_, e, type);
  }
  template <class T>
  [[nodiscard]] DynamicBuffer<T> GetBuffer(Entity e) {
    const TypeIndex type = TypeRegistry::TryOf<T>();
    if (type < 0) ThrowMissingBuffer(e, TypeRegistry::NameOf<T>(), "get the buffer");
    (void)BufferStorage(e, type);
    return DynamicBuffer<T>(*this, life_, e, type);
  }
  /// A copy of all elements' bytes.
  [[nodiscard]] std::vector<std::byte> GetBufferBytes(Entity e, TypeIndex type) const;
  /// Adds the buffer when missing; the size must be a multiple of the element size.
  void SetBufferBytes(Entity e, TypeIndex type, std::span<const std::byte> bytes);

  // Queries.

  /// Entities having all of T (components or buffers).
  template <class... T>
  [[nodiscard]] std::vector<Entity> GetEntitiesWith() const {
    const std::array<TypeIndex, sizeof...(T)> types{TypeRegistry::TryOf<T>()...};
    for (TypeIndex type : types)
      if (type < 0) return {};
    return GetEntitiesWith(types);
  }
  /// Entities having all of the types (components or buffers); all entities for none.
  [[nodiscard]] std::vector<Entity> GetEntitiesWith(std::span<const TypeIndex> types) const;

  /// Calls f(Entity, A&, B&...) for each entity having all the components, in ascending index.
  /// f changes the components in place. f may read and write components and buffer elements and
  /// create entities, but a structural change inside f throws StoreError.
  template <class A, class... B, class F>
  void ForEach(F&& f) {
    const std::array<TypeIndex, 1 + sizeof...(B)> types{TypeRegistry::TryOf<A>(), TypeRegistry::TryOf<B>()...};
    std::array<detail::ComponentPool*, 1 + sizeof...(B)> pools{};
    for (size_t i = 0; i < types.size(); ++i) {
      pools[i] = ComponentPoolForEach(types[i]);
      if (!pools[i]) return;
    }
    // Pools cannot change while f runs, so a pool already in index order is walked in place.
    IterationScope scope(*this);
    size_t lead = 0;
    for (size_t i = 1; i < pools.size(); ++i)
      if (pools[i]->Set().Size() < pools[lead]->Set().Size()) lead = i;
    const detail::SparseSet& set = pools[lead]->Set();
    if (!set.IsSorted()) {
      for (Entity e : GetEntitiesWith(types)) Visit<A, B...>(f, e, pools, std::index_sequence_for<B...>{});
      return;
    }
    const std::span<const Entity> entities = set.Entities();
    for (size_t slot = 0; slot < entities.size(); ++slot) {
      if constexpr (sizeof...(B) == 0)
        f(entities[slot], pools[0]->template At<A>(int32_t(slot)));
      else
        Visit<A, B...>(f, entities[slot], pools, std::index_sequence_for<B...>{});
    }
  }

 private:
  friend class detail::BufferHandle;

  struct IterationScope {
    explicit IterationScope(EntityManager& m) : manager(m) { ++manager.iterating_; }
    ~IterationScope() { --manager.iterating_; }
    IterationScope(const IterationScope&) = delete;
    IterationScope& operator=(const IterationScope&) = delete;
    EntityManager& manager;
  };

  /// Calls f when e has every component.
  template <class A, class... B, class F, size_t... I>
  static void Visit(F& f, Entity e, const std::array<detail::ComponentPool*, 1 + sizeof...(B)>& pools,
                    std::index_sequence<I...>) {
    A* a = pools[0]->template FindAs<A>(e);
    const std::tuple<B*...> others{pools[I + 1]->template FindAs<B>(e)...};
    if (a && (std::get<I>(others) && ...)) f(e, *a, *std::get<I>(others)...);
  }

  [[nodiscard]] std::byte* FindComponent(Entity e, TypeIndex type) noexcept {
    const auto at = static_cast<uint32_t>(type);
    return at < componentCount_ ? components_[at].Find(e) : nullptr;
  }

  void AddZero(Entity e, TypeIndex type);
  void AddEmptyBuffer(Entity e, TypeIndex type);
  detail::AlignedBytes& BufferStorage(Entity e, TypeIndex type);
  /// The pool of a component type for ForEach: nullptr when there is none yet; throws for a
  /// buffer element type.
  detail::ComponentPool* ComponentPoolForEach(TypeIndex type);
  detail::ComponentPool& EnsureComponentPool(TypeIndex type);
  detail::BufferPool& EnsureBufferPool(TypeIndex type);
  [[nodiscard]] const detail::SparseSet* SetOf(TypeIndex type) const;
  void CheckAlive(Entity e, std::string_view typeName, std::string_view action) const;
  void CheckStructural(Entity e, std::string_view typeName, std::string_view action) const;
  [[noreturn]] void ThrowMissing(Entity e, std::string_view typeName, std::string_view action) const;
  [[noreturn]] void ThrowMissingBuffer(Entity e, std::string_view typeName, std::string_view action) const;

  std::vector<int32_t> versions_;  // by index: the live version (> 0), or minus the last one when free
  std::vector<int32_t> freeIndices_;
  size_t entityCount_ = 0;
  // By TypeIndex, held by value to save an indirection on every access. They grow only on a
  // structural change, which ForEach refuses, so its pool pointers stay valid.
  std::vector<detail::ComponentPool> components_;
  uint32_t componentCount_ = 0;  // components_.size() without a division by the pool's size
  std::vector<detail::BufferPool> buffers_;
  int iterating_ = 0;
  // Lets buffer handles notice that their manager is gone.
  std::shared_ptr<const void> life_ = std::make_shared<char>();
};

}  // namespace platform::ecs
