/*
 * Converts between JSON and C++ values, choosing a branch by the C++ type at compile time. Lists
 * and described structs recurse into the same function for their elements and members, so nesting
 * needs no code per type; structs take part through their Boost.Describe descriptions. Reading
 * passes a growing field path and one error string down the recursion, and the first failure ends
 * the whole read. Writing has no failure path.
 */
#pragma once
#include <boost/describe.hpp>
#include <boost/mp11.hpp>
#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

namespace platform::json {

template <class T>
struct IsVector : std::false_type {};
// Matches a vector with any allocator, so the list branches can be chosen before the struct ones.
template <class T, class A>
struct IsVector<std::vector<T, A>> : std::true_type {};

/// Reads `j` over `out`: keys that are missing keep their current (default) values; a value of the
/// wrong kind fails with a message naming the field path. Unknown keys are ignored.
template <class T>
bool FromJson(const nlohmann::json& j, T& out, std::string& error, const std::string& path = "");

// Writes every described member, including those still at their defaults, so the result names
// fields that the input may have left out.
template <class T>
nlohmann::json ToJson(const T& value);

namespace detail {
// Returns false so that a caller can record the error and fail in one statement. A path of
// items[2].size gives: field 'items[2].size' should be an integer.
inline bool Fail(std::string& error, const std::string& path, const char* expected) {
  error = "field '" + (path.empty() ? std::string("<root>") : path) + "' should be " + expected;
  return false;
}
// Compares in the form the number is stored in. Read as signed, 18446744073709551615 would become
// -1 and match an enumerator of that value; the unsigned branch refuses every negative value
// first.
inline bool IntegerEquals(const nlohmann::json& j, long long value) {
  if (j.is_number_unsigned()) return value >= 0 && j.get<unsigned long long>() == static_cast<unsigned long long>(value);
  return j.get<long long>() == value;
}
}  // namespace detail

// The branch order matters: bool also counts as an integral type, so it must be tested before the
// integers. A key that is present but null is not a missing one: no branch accepts null, so it
// fails as the wrong kind.
template <class T>
bool FromJson(const nlohmann::json& j, T& out, std::string& error, const std::string& path) {
  if constexpr (std::is_same_v<T, bool>) {
    if (j.is_boolean()) return out = j.get<bool>(), true;
    if (j.is_number_integer()) return out = j.get<long long>() != 0, true;
    return detail::Fail(error, path, "a boolean");
  } else if constexpr (std::is_enum_v<T>) {
    if constexpr (boost::describe::has_describe_enumerators<T>::value) {
      if (j.is_string()) {
        bool found = false;
        boost::mp11::mp_for_each<boost::describe::describe_enumerators<T>>([&](auto D) {
          if (!found && j.get<std::string>() == D.name) out = D.value, found = true;
        });
        // Text is settled here either way and never reaches the number branch; names must match
        // exactly, including case.
        if (found) return true;
        return detail::Fail(error, path, "one of the enumeration's names");
      }
    }
    if (j.is_number_integer()) {
      if constexpr (boost::describe::has_describe_enumerators<T>::value) {
        // A number must still name one of the values, as a name must.
        bool found = false;
        boost::mp11::mp_for_each<boost::describe::describe_enumerators<T>>([&](auto D) {
          if (!found && detail::IntegerEquals(j, static_cast<long long>(D.value))) out = D.value, found = true;
        });
        if (found) return true;
        return detail::Fail(error, path, "one of the enumeration's names");
      } else {
        return out = static_cast<T>(j.get<long long>()), true;
      }
    }
    return detail::Fail(error, path, "an enumeration name or number");
  } else if constexpr (std::is_integral_v<T>) {
    if (j.is_number_integer()) {
      // Large non-negative numbers are stored unsigned: read as signed they would wrap.
      const bool isUnsigned = j.is_number_unsigned();
      const unsigned long long u = isUnsigned ? j.get<unsigned long long>() : 0;
      const long long v = isUnsigned ? 0 : j.get<long long>();
      const auto max = static_cast<unsigned long long>(std::numeric_limits<T>::max());
      // For int8_t, 300 is stored unsigned and fails against 127, while -129 fails against -128.
      // For an unsigned type any negative number fails. A non-negative number can also be stored
      // signed, hence the middle case.
      const bool inRange = isUnsigned ? u <= max
                           : v >= 0   ? static_cast<unsigned long long>(v) <= max
                                      : std::is_signed_v<T> && v >= static_cast<long long>(std::numeric_limits<T>::min());
      if (!inRange) return detail::Fail(error, path, "an integer in range");
      return out = isUnsigned ? static_cast<T>(u) : static_cast<T>(v), true;
    }
    return detail::Fail(error, path, "an integer");
  } else if constexpr (std::is_floating_point_v<T>) {
    if (j.is_number()) {
      const double v = j.get<double>();
      // Converting a double beyond the type's range is undefined.
      if (!(std::abs(v) <= static_cast<double>(std::numeric_limits<T>::max())))
        return detail::Fail(error, path, "a number in range");
      return out = static_cast<T>(v), true;
    }
    return detail::Fail(error, path, "a number");
  } else if constexpr (std::is_same_v<T, std::string>) {
    if (j.is_string()) return out = j.get<std::string>(), true;
    return detail::Fail(error, path, "a text");
  } else if constexpr (IsVector<T>::value) {
    if (!j.is_array()) return detail::Fail(error, path, "a list");
    // Elements are collected apart from the output, so a bad element leaves the old list
    // untouched. Success replaces the list instead of merging: each element starts from a fresh
    // value, not from the old one at that index.
    T result;
    for (size_t i = 0; i < j.size(); ++i) {
      typename T::value_type item{};
      if (!FromJson(j[i], item, error, path + "[" + std::to_string(i) + "]")) return false;
      result.push_back(std::move(item));
    }
    out = std::move(result);
    return true;
  } else if constexpr (boost::describe::has_describe_members<T>::value) {
    if (!j.is_object()) return detail::Fail(error, path, "an object");
    // The member loop cannot be left early, so this flag skips the remaining members and preserves
    // the first error. Members read before the failure have already been written to the output and
    // stay changed.
    bool ok = true;
    using Members = boost::describe::describe_members<T, boost::describe::mod_any_access | boost::describe::mod_inherited>;
    boost::mp11::mp_for_each<Members>([&](auto D) {
      if (!ok) return;
      auto it = j.find(D.name);
      if (it == j.end()) return;
      // The path grows with each level: member size inside window gives window.size, while a
      // member of the root stands alone without a leading dot.
      ok = FromJson(*it, out.*D.pointer, error, path.empty() ? std::string(D.name) : path + "." + D.name);
    });
    return ok;
  } else {
    static_assert(sizeof(T) == 0, "type cannot be read from JSON");
  }
}

template <class T>
nlohmann::json ToJson(const T& value) {
  if constexpr (std::is_enum_v<T>) {
    if constexpr (boost::describe::has_describe_enumerators<T>::value) {
      const char* name = nullptr;
      boost::mp11::mp_for_each<boost::describe::describe_enumerators<T>>([&](auto D) {
        // When two enumerators share a value, the first one described supplies the name.
        if (!name && D.value == value) name = D.name;
      });
      if (name) return name;
    }
    return static_cast<long long>(value);
  } else if constexpr (std::is_arithmetic_v<T> || std::is_same_v<T, std::string>) {
    return value;
  } else if constexpr (IsVector<T>::value) {
    nlohmann::json a = nlohmann::json::array();
    for (auto& v : value) a.push_back(ToJson(v));
    return a;
  } else if constexpr (boost::describe::has_describe_members<T>::value) {
    nlohmann::json o = nlohmann::json::object();
    using Members = boost::describe::describe_members<T, boost::describe::mod_any_access | boost::describe::mod_inherited>;
    boost::mp11::mp_for_each<Members>([&](auto D) { o[D.name] = ToJson(value.*D.pointer); });
    return o;
  } else {
    // The condition depends on T, so it fails only when this branch is instantiated for an
    // unsupported type.
    static_assert(sizeof(T) == 0, "type cannot be written as JSON");
  }
}

}  // namespace platform::json
