#pragma once
#include <algorithm>
#include <boost/core/demangle.hpp>
#include <boost/describe/enumerators.hpp>
#include <boost/describe/members.hpp>
#include <boost/describe/modifiers.hpp>
#include <boost/mp11/algorithm.hpp>
#include <cstddef>
#include <cstring>
#include <string>
#include <type_traits>
#include <typeindex>
#include <vector>

#include "CorvaneTools/ECSGame/Save/detail/Primitives.h"
#include "CorvaneTools/ECSGame/Save/detail/SharedString.h"
#include "platform/ecs/EntityManager.h"

namespace CorvaneTools::ECSGame {

enum class SavedTypeKind { Primitive, Enum, Struct, Other };

/// A C++ type as the save data sees it: one of the eight primitives, an enumeration, a structure
/// (a class type) or anything else, which the validity rules refuse.
struct SavedTypeRef {
  SavedTypeKind kind = SavedTypeKind::Other;
  PrimitiveType primitive = PrimitiveType::Boolean;  ///< for kind Primitive
  std::type_index type = typeid(void);
  size_t size = 0;
  std::string cppName;  ///< demangled, e.g. "CorvaneTools::ECSGame::Level::State"

  template <class M>
  static SavedTypeRef Of() {
    SavedTypeRef ref;
    ref.type = typeid(M);
    ref.size = sizeof(M);
    ref.cppName = boost::core::demangle(typeid(M).name());
    if constexpr (constexpr auto p = PrimitiveOf<M>(); p.has_value()) {
      ref.kind = SavedTypeKind::Primitive;
      ref.primitive = *p;
    } else if constexpr (std::is_enum_v<M>) {
      ref.kind = SavedTypeKind::Enum;
    } else if constexpr (std::is_class_v<M>) {
      ref.kind = SavedTypeKind::Struct;
    }
    return ref;
  }
};

/// One saved field: its name, where it lives in the live value and its type.
struct SavedField {
  SharedString name;
  size_t offset = 0;
  size_t size = 0;
  SavedTypeRef type;
};

enum class SavedStructRole { Component, BufferElement, Serializable };

/// A catalogued structure with what the conversion needs to reach it in the store.
struct SavedStructType {
  SharedString fullName;  ///< e.g. "CorvaneTools.ECSGame.Player.Money.PlayerMoney"
  SavedStructRole role = SavedStructRole::Serializable;
  SavedTypeRef self;
  size_t size = 0;
  std::vector<SavedField> fields;  ///< in declaration order
  platform::ecs::TypeIndex storeType = -1;  ///< set when the catalogue registers it in the store
  /// For a component that a controller reads as the one entity holding it: that controller's type
  /// and name. A loaded world for a root with that controller must hold exactly one such entity.
  std::type_index singletonOf = typeid(void);
  std::string singletonOfName;

  platform::ecs::TypeIndex (*registerInStore)() = nullptr;
  /// The live component of an entity, or nullptr.
  const std::byte* (*findComponent)(const platform::ecs::EntityManager&, platform::ecs::Entity) = nullptr;
  /// Adds or overwrites the component with `size` bytes of value.
  void (*addComponent)(platform::ecs::EntityManager&, platform::ecs::Entity, const std::byte*) = nullptr;

  /// The name after the last '.' or '+'.
  [[nodiscard]] std::string shortName() const {
    const std::string& name = fullName;
    const size_t at = name.find_last_of(".+");
    return at == std::string::npos ? name : name.substr(at + 1);
  }
};

struct SavedEnumValue {
  std::string name;
  uint64_t raw = 0;  ///< the value's bits at the enumeration's width, zero-extended
};

/// A catalogued enumeration: its value names in ascending order of the values taken as unsigned.
struct SavedEnumType {
  std::string fullName;
  SavedTypeRef self;
  size_t size = 0;
  bool isSigned = false;
  std::vector<SavedEnumValue> values;

  [[nodiscard]] const SavedEnumValue* FindByRaw(uint64_t raw) const {
    for (const SavedEnumValue& v : values)
      if (v.raw == raw) return &v;
    return nullptr;
  }
  [[nodiscard]] const SavedEnumValue* FindByName(std::string_view name) const {
    for (const SavedEnumValue& v : values)
      if (v.name == name) return &v;
    return nullptr;
  }
};

/// The program's declared saved types, each kind in declaration order. The catalogue is built from
/// it (SavedTypeCatalogue); see SavedTypes.cpp for the list itself.
class SavedTypeList {
 public:
  template <class T>
  SavedTypeList& Component(std::string fullName) {
    SavedStructType s = MakeStruct<T>(std::move(fullName), SavedStructRole::Component);
    s.registerInStore = [] { return platform::ecs::TypeRegistry::Component<T>(); };
    s.findComponent = [](const platform::ecs::EntityManager& m, platform::ecs::Entity e) {
      return reinterpret_cast<const std::byte*>(m.GetComponentPtr<T>(e));
    };
    s.addComponent = [](platform::ecs::EntityManager& m, platform::ecs::Entity e, const std::byte* bytes) {
      T value;
      std::memcpy(static_cast<void*>(&value), bytes, sizeof(T));
      m.AddComponent<T>(e);
      m.SetComponentData(e, value);
    };
    components.push_back(std::move(s));
    return *this;
  }
  /// Marks the component declared last as one that exactly one entity holds, for controller C.
  template <class C>
  SavedTypeList& SingletonOf() {
    components.back().singletonOf = typeid(C);
    const std::string name = boost::core::demangle(typeid(C).name());
    components.back().singletonOfName = name.substr(name.rfind(':') == std::string::npos ? 0 : name.rfind(':') + 1);
    return *this;
  }
  template <class T>
  SavedTypeList& BufferElement(std::string fullName) {
    SavedStructType s = MakeStruct<T>(std::move(fullName), SavedStructRole::BufferElement);
    s.registerInStore = [] { return platform::ecs::TypeRegistry::BufferElement<T>(); };
    buffers.push_back(std::move(s));
    return *this;
  }
  /// A plain structure marked serializable: saved when a saved type uses it as a field type.
  template <class T>
  SavedTypeList& Serializable(std::string fullName) {
    serializables.push_back(MakeStruct<T>(std::move(fullName), SavedStructRole::Serializable));
    return *this;
  }
  template <class E>
  SavedTypeList& Enum(std::string fullName) {
    static_assert(std::is_enum_v<E>, "Enum<E> takes an enumeration");
    static_assert(boost::describe::has_describe_enumerators<E>::value, "describe the enumeration with BOOST_DESCRIBE_ENUM");
    using U = std::underlying_type_t<E>;
    static_assert(!std::is_same_v<U, bool>, "an enumeration over bool cannot be saved");
    SavedEnumType e;
    e.fullName = std::move(fullName);
    e.self = SavedTypeRef::Of<E>();
    e.size = sizeof(E);
    e.isSigned = std::is_signed_v<U>;
    boost::mp11::mp_for_each<boost::describe::describe_enumerators<E>>([&](auto d) {
      e.values.push_back({d.name, uint64_t(std::make_unsigned_t<U>(static_cast<U>(d.value)))});
    });
    std::stable_sort(e.values.begin(), e.values.end(),
                     [](const SavedEnumValue& a, const SavedEnumValue& b) { return a.raw < b.raw; });
    enums.push_back(std::move(e));
    return *this;
  }

  std::vector<SavedStructType> components;
  std::vector<SavedStructType> buffers;
  std::vector<SavedStructType> serializables;
  std::vector<SavedEnumType> enums;

 private:
  template <class T>
  static SavedStructType MakeStruct(std::string fullName, SavedStructRole role) {
    static_assert(std::is_class_v<T>, "a saved type is a struct");
    static_assert(std::is_trivially_copyable_v<T>, "a saved type must be trivially copyable");
    static_assert(boost::describe::has_describe_members<T>::value, "describe the saved type with BOOST_DESCRIBE_STRUCT");
    SavedStructType s;
    s.fullName = std::move(fullName);
    s.role = role;
    s.self = SavedTypeRef::Of<T>();
    s.size = sizeof(T);
    using Members = boost::describe::describe_members<T, boost::describe::mod_any_access | boost::describe::mod_inherited>;
    // Offsets are taken on a real object: pointer-to-member arithmetic on a null object is undefined.
    const T object{};
    const auto* base = reinterpret_cast<const std::byte*>(&object);
    boost::mp11::mp_for_each<Members>([&](auto member) {
      using M = std::remove_cvref_t<decltype(object.*member.pointer)>;
      const auto* at = reinterpret_cast<const std::byte*>(&(object.*member.pointer));
      s.fields.push_back({member.name, size_t(at - base), sizeof(M), SavedTypeRef::Of<M>()});
    });
    return s;
  }
};

}  // namespace CorvaneTools::ECSGame
