#pragma once
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "CorvaneTools/ECSGame/detail/StringChar.h"
#include "platform/ecs/EntityManager.h"
#include "platform/ecs/World.h"

namespace CorvaneTools::ECSGame {

using platform::ecs::Entity;
template <class T>
using DynamicBuffer = platform::ecs::DynamicBuffer<T>;
/// An operation that may change a value it is given by reference.
template <class T>
using RefAction = std::function<void(T&)>;

/// Class-wide entity, component and buffer operations on the store's active world.
class ECSUtils {
 public:
  /// The entity manager of the active world (a default world is made when none is active).
  static platform::ecs::EntityManager& manager();

  static Entity CreateEntity() { return manager().CreateEntity(); }
  template <class T>
  static Entity CreateEntity(const T& data) {
    Entity e = CreateEntity();
    AddComponent(e, data);
    return e;
  }
  template <class T1, class T2>
  static Entity CreateEntity(const T1& data1, const T2& data2) {
    Entity e = CreateEntity(data1);
    AddComponent(e, data2);
    return e;
  }
  static void RemoveEntity(Entity e) { manager().DestroyEntity(e); }
  static bool Exists(Entity e) { return manager().Exists(e); }
  static void DestroyAllEntities();

  template <class T>
  static void AddComponent(Entity e, const T& data) {
    auto& m = manager();
    m.AddComponent<T>(e);
    m.SetComponentData(e, data);
  }
  template <class T>
  static T GetComponentData(Entity e) {
    return manager().GetComponentData<T>(e);
  }
  template <class T>
  static void SetComponentData(Entity e, const T& data) {
    manager().SetComponentData(e, data);
  }
  template <class T>
  static bool HasComponent(Entity e) {
    return manager().HasComponent<T>(e);
  }
  template <class T>
  static bool TryGetComponent(Entity e, T& data) {
    auto& m = manager();
    if (m.Exists(e) && m.HasComponent<T>(e)) {
      data = m.GetComponentData<T>(e);
      return true;
    }
    data = T{};
    return false;
  }
  template <class T>
  static bool TryGet(Entity e, T& data) {
    return TryGetComponent(e, data);
  }
  template <class T>
  static void ModifyComponent(Entity e, const RefAction<T>& change) {
    auto& m = manager();
    T value = m.GetComponentData<T>(e);
    change(value);
    m.SetComponentData(e, value);
  }
  /// The same as ModifyComponent with any callable, without the cost of a std::function.
  template <class T, class F>
  static void Modify(Entity e, F&& change) {
    auto& m = manager();
    T value = m.GetComponentData<T>(e);
    change(value);
    m.SetComponentData(e, value);
  }
  template <class T>
  static void RemoveComponent(Entity e) {
    if (!manager().RemoveComponent<T>(e))
      throw platform::ecs::StoreError(e.ToString() + " has no component " + platform::ecs::TypeRegistry::NameOf<T>());
  }
  template <class T>
  static bool TryRemoveComponent(Entity e) {
    return manager().Exists(e) && manager().RemoveComponent<T>(e);
  }
  /// Whether the entity has a timed process that is not finished.
  static bool IsInProcess(Entity e);
  /// A new entity with copies of every component and buffer of the source; null for a null source.
  static Entity Clone(Entity source);

  // Run-time typed.
  static bool HasComponent(Entity e, platform::ecs::TypeIndex type) { return manager().HasComponent(e, type); }
  static platform::ecs::ComponentValue GetComponentData(Entity e, platform::ecs::TypeIndex type) {
    return manager().GetComponentData(e, type);
  }
  static void SetComponentData(Entity e, const platform::ecs::ComponentValue& data) { manager().SetComponentData(e, data); }
  static void AddComponentData(Entity e, const platform::ecs::ComponentValue& data) { manager().AddComponentData(e, data); }
  static bool TryGetComponent(Entity e, platform::ecs::TypeIndex type, std::optional<platform::ecs::ComponentValue>& data);

  // Buffers.
  template <class T>
  static DynamicBuffer<T> AddBuffer(Entity e) {
    return manager().AddBuffer<T>(e);
  }
  template <class T>
  static DynamicBuffer<T> GetBuffer(Entity e) {
    return manager().GetBuffer<T>(e);
  }
  template <class T>
  static void ModifyItem(DynamicBuffer<T> buffer, int ind, const RefAction<T>& modify) {
    T item = buffer[ind];
    modify(item);
    buffer.Set(ind, item);
  }
  template <class T>
  static int Count(const DynamicBuffer<T>& buffer, const std::function<bool(const T&)>& predicate) {
    int n = 0;
    for (int i = 0; i < buffer.Length(); ++i) n += predicate(buffer[i]) ? 1 : 0;
    return n;
  }

  // Queries.
  template <class T>
  static void ForEachEntityWith(const std::function<void(Entity)>& action) {
    const std::vector<Entity> snapshot = manager().GetEntitiesWith<T>();
    for (Entity e : snapshot) action(e);
  }
  template <class T>
  static std::vector<Entity>& GetAllEntitiesWith(std::vector<Entity>& items) {
    items.clear();
    ForEachEntityWith<T>([&](Entity e) { items.push_back(e); });
    return items;
  }
  template <class T>
  static std::vector<Entity> GetAllEntitiesWith() {
    std::vector<Entity> items;
    return GetAllEntitiesWith<T>(items);
  }
  /// The one entity with T; fails when there are several, or none unless canBeNull.
  template <class T>
  static Entity GetSingleEntity(bool canBeNull = false) {
    const std::vector<Entity> all = manager().GetEntitiesWith<T>();
    if (all.size() > 1 || (all.empty() && !canBeNull)) ThrowSingle(platform::ecs::TypeRegistry::NameOf<T>(), all.size());
    return all.empty() ? Entity::Null() : all.front();
  }
  template <class T>
  static T GetSingleComponentData() {
    return GetComponentData<T>(GetSingleEntity<T>(false));
  }

  // Text as UTF-16 code units in a StringChar buffer.
  static void AddString(Entity e, const std::u16string& str);
  static void ChangeString(Entity e, const std::u16string& str);
  static void SetString(Entity e, const std::u16string& str);
  static bool HasString(Entity e) { return HasComponent<StringChar>(e); }
  static std::u16string GetString(Entity e);
  /// UTF-8 conveniences over the UTF-16 forms.
  static void SetString(Entity e, const std::string& utf8);
  static std::string GetStringUtf8(Entity e);

 private:
  [[noreturn]] static void ThrowSingle(const std::string& typeName, size_t count);
};

}  // namespace CorvaneTools::ECSGame
