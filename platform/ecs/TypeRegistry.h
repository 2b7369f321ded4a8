#pragma once
#include <boost/core/demangle.hpp>
#include <boost/describe/members.hpp>
#include <boost/describe/modifiers.hpp>
#include <boost/mp11/algorithm.hpp>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <typeinfo>
#include <vector>

namespace platform::ecs {

/// Dense id of a registered component or buffer-element type, from 0.
using TypeIndex = int32_t;

struct FieldInfo {
  std::string name;
  size_t offset = 0;
  size_t size = 0;
  std::type_index type = typeid(void);
};

/// What the store knows of a type at run time. Its zero value is all bytes 0 and a copy is a
/// memcpy, which is why registered types must be trivially copyable.
struct TypeDescriptor {
  TypeIndex index = -1;
  std::string name;  ///< short name without namespace, e.g. "GameTimeData"
  size_t size = 0;
  size_t align = 0;
  bool isBuffer = false;  ///< registered as a dynamic-buffer element type
  std::type_index type = typeid(void);
  std::vector<FieldInfo> fields;  ///< from Boost.Describe when the type is described, else empty
};

namespace detail {

// Plain, not atomic: typed access reads it on every call, and a plain load lets the compiler
// share one lookup between a get and the set that follows it.
template <class T>
inline TypeIndex typeSlot = -1;

/// Drops namespace and enclosing-class qualifiers outside template arguments: "a::b::C<d::E>" -> "C<d::E>".
std::string ShortTypeName(std::string_view qualified);

template <class T>
std::string DerivedTypeName() {
  return ShortTypeName(boost::core::demangle(typeid(T).name()));
}

template <class T>
std::vector<FieldInfo> DescribeFields() {
  std::vector<FieldInfo> fields;
  if constexpr (boost::describe::has_describe_members<T>::value) {
    static_assert(std::is_default_constructible_v<T>, "a described component must be default-constructible");
    using Members =
        boost::describe::describe_members<T, boost::describe::mod_any_access | boost::describe::mod_inherited>;
    // Offsets are taken on a real object: pointer-to-member arithmetic on a null object is undefined.
    const T object{};
    const auto* base = reinterpret_cast<const std::byte*>(&object);
    boost::mp11::mp_for_each<Members>([&](auto member) {
      using M = std::remove_cvref_t<decltype(object.*member.pointer)>;
      const auto* at = reinterpret_cast<const std::byte*>(&(object.*member.pointer));
      fields.push_back({member.name, size_t(at - base), sizeof(M), typeid(M)});
    });
  }
  return fields;
}

}  // namespace detail

/// The process-wide catalogue of component and buffer-element types. A type keeps its index for
/// the life of the process. Types are registered on the main thread, like every store operation;
/// Get, Find and Count may be called from any thread. Short names must be unique: registering a
/// second type under a name already taken throws StoreError (pass an explicit shortName then).
/// Registering a type under the other kind (component, buffer element) also throws.
class TypeRegistry {
 public:
  /// Registers T as a component type on first call; returns its index.
  template <class T>
  static TypeIndex Component(std::string_view shortName = {}) {
    return Register<T>(false, shortName);
  }
  /// Registers T as a dynamic-buffer element type on first call; returns its index.
  template <class T>
  static TypeIndex BufferElement(std::string_view shortName = {}) {
    return Register<T>(true, shortName);
  }
  /// The registered index of T; registers it as a component when unknown.
  template <class T>
  static TypeIndex Of() {
    const TypeIndex index = TryOf<T>();
    return index >= 0 ? index : Component<std::remove_cv_t<T>>();
  }
  /// The registered index of T, or -1 when T is not registered; never registers.
  template <class T>
  [[nodiscard]] static TypeIndex TryOf() noexcept {
    return detail::typeSlot<std::remove_cv_t<T>>;
  }
  /// The short name of T: its registered name, or the one it would be registered under.
  template <class T>
  [[nodiscard]] static std::string NameOf() {
    const TypeIndex index = TryOf<T>();
    return index >= 0 ? Get(index).name : detail::DerivedTypeName<T>();
  }

  /// Throws StoreError for an index that is not registered.
  static const TypeDescriptor& Get(TypeIndex index);
  /// nullptr when no type has that short name.
  static const TypeDescriptor* Find(std::string_view name);
  static size_t Count();
  [[nodiscard]] static bool IsValid(TypeIndex index) { return index >= 0 && size_t(index) < Count(); }

 private:
  template <class T>
  static TypeIndex Register(bool isBuffer, std::string_view shortName) {
    static_assert(std::is_same_v<T, std::remove_cvref_t<T>>, "register the plain type, without const or reference");
    static_assert(std::is_trivially_copyable_v<T>, "components and buffer elements must be trivially copyable");
    static_assert(!std::is_array_v<T> && !std::is_pointer_v<T>, "register a struct, not an array or pointer");
    const TypeIndex known = TryOf<T>();
    if (known >= 0) {
      CheckRegistered(known, isBuffer, shortName);
      return known;
    }
    TypeDescriptor descriptor;
    descriptor.name = shortName.empty() ? detail::DerivedTypeName<T>() : std::string(shortName);
    descriptor.size = sizeof(T);
    descriptor.align = alignof(T);
    descriptor.isBuffer = isBuffer;
    descriptor.type = typeid(T);
    descriptor.fields = detail::DescribeFields<T>();
    return Add(std::move(descriptor), detail::typeSlot<T>, !shortName.empty());
  }

  static TypeIndex Add(TypeDescriptor descriptor, TypeIndex& slot, bool nameGiven);
  static void CheckRegistered(TypeIndex index, bool isBuffer, std::string_view shortName);
};

}  // namespace platform::ecs
