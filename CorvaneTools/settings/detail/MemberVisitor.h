#pragma once
#include <boost/describe.hpp>
#include <boost/mp11.hpp>
#include <cstdint>
#include <functional>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/core/Json.h"

namespace CorvaneTools::devtools {

/// What an editor of tunable values is told about an object's members, in declaration order:
/// numbers and switches come with a getter and a setter, everything else as a read-only line.
class IMemberVisitor {
 public:
  virtual ~IMemberVisitor() = default;
  virtual void Float(const std::string& name, int indent, std::function<float()> get, std::function<void(float)> set) = 0;
  virtual void Double(const std::string& name, int indent, std::function<double()> get, std::function<void(double)> set) = 0;
  virtual void Int(const std::string& name, int indent, std::function<int()> get, std::function<void(int)> set) = 0;
  virtual void Bool(const std::string& name, int indent, std::function<bool()> get, std::function<void(bool)> set) = 0;
  /// An enumeration ("name = Value"), a list ("name(count)"), a nested object's name, a list
  /// element's index.
  virtual void Label(const std::string& text, int indent) = 0;
};

namespace detail {

template <class T>
std::string EnumName(T value) {
  const nlohmann::json j = platform::json::ToJson(value);
  return j.is_string() ? j.get<std::string>() : j.dump();
}

// `get` reaches the member afresh on every call, so a list that was re-sized since never leaves
// an editor holding a dangling element.
template <class M>
void VisitValue(const std::string& name, int indent, std::function<M*()> get, IMemberVisitor& v);

template <class T>
void VisitObject(std::function<T*()> get, int indent, IMemberVisitor& v) {
  using Members = boost::describe::describe_members<T, boost::describe::mod_any_access | boost::describe::mod_inherited>;
  boost::mp11::mp_for_each<Members>([&](auto D) {
    using M = std::remove_cvref_t<decltype(std::declval<T&>().*D.pointer)>;
    auto pointer = D.pointer;
    VisitValue<M>(D.name, indent, [get, pointer]() -> M* {
      T* o = get();
      return o ? &(o->*pointer) : nullptr;
    }, v);
  });
}

template <class M>
void VisitValue(const std::string& name, int indent, std::function<M*()> get, IMemberVisitor& v) {
  auto reader = [get]() { M* m = get(); return m ? *m : M{}; };
  auto writer = [get](auto value) {
    if (M* m = get()) *m = static_cast<M>(value);
  };
  if constexpr (std::is_same_v<M, bool>) {
    v.Bool(name, indent, reader, writer);
  } else if constexpr (std::is_same_v<M, float>) {
    v.Float(name, indent, reader, writer);
  } else if constexpr (std::is_same_v<M, double>) {
    v.Double(name, indent, reader, writer);
  } else if constexpr (std::is_integral_v<M> && sizeof(M) <= sizeof(int)) {
    v.Int(name, indent, [reader] { return static_cast<int>(reader()); }, writer);
  } else if constexpr (std::is_enum_v<M>) {
    v.Label(name + " = " + EnumName(reader()), indent);
  } else if constexpr (platform::json::IsVector<M>::value) {
    using E = typename M::value_type;
    M* list = get();
    const size_t count = list ? list->size() : 0;
    v.Label(name + "(" + std::to_string(count) + ")", indent);
    for (size_t i = 0; i < count; ++i) {
      auto element = [get, i]() -> E* {
        M* l = get();
        return l && i < l->size() ? &(*l)[i] : nullptr;
      };
      if constexpr (boost::describe::has_describe_members<E>::value) {
        v.Label(std::to_string(i), indent + 1);
        VisitObject<E>(element, indent + 2, v);
      } else if constexpr (!std::is_same_v<E, bool>) {  // vector<bool> has no element addresses
        VisitValue<E>(name + "[" + std::to_string(i) + "]", indent + 1, element, v);
      }
    }
  } else if constexpr (boost::describe::has_describe_members<M>::value) {
    v.Label(name, indent);
    VisitObject<M>(get, indent + 1, v);
  }
  // Anything else (texts, larger integers) is not edited here.
}

}  // namespace detail

}  // namespace CorvaneTools::devtools
