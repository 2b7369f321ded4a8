/*
 * Wraps single entries of the key-value store as typed objects that hold just a key and a default.
 * Nothing is cached: each read or write goes straight to PlayerPrefs. The matching store call is
 * picked at compile time, and booleans are layered on the integer form.
 */
#pragma once
#include <string>
#include <type_traits>

#include "platform/core/PlayerPrefs.h"

namespace CorvaneTools::services {

/// One typed value in the key-value store under a fixed key, with a default.
template <class T>
class InPrefs {
  // Without this check, an unsupported type would fall into the final else branches and be handled
  // as text.
  static_assert(std::is_same_v<T, int> || std::is_same_v<T, float> || std::is_same_v<T, std::string>,
                "the store keeps integers, floats and texts");

 public:
  InPrefs(std::string key, T defaultValue) : key_(std::move(key)), default_(std::move(defaultValue)) {}

  [[nodiscard]] T value() const {
    if constexpr (std::is_same_v<T, int>)
      return platform::PlayerPrefs::GetInt(key_, default_);
    else if constexpr (std::is_same_v<T, float>)
      return platform::PlayerPrefs::GetFloat(key_, default_);
    else
      return platform::PlayerPrefs::GetString(key_, default_);
  }
  // Const because only the store changes, which lets a constant object such as a shared static
  // still write.
  void SetValue(const T& v) const {
    if constexpr (std::is_same_v<T, int>)
      platform::PlayerPrefs::SetInt(key_, v);
    else if constexpr (std::is_same_v<T, float>)
      platform::PlayerPrefs::SetFloat(key_, v);
    else
      platform::PlayerPrefs::SetString(key_, v);
  }
  [[nodiscard]] const std::string& key() const { return key_; }
  [[nodiscard]] const T& defaultValue() const { return default_; }

 private:
  std::string key_;
  T default_;
};

/// A boolean kept as 1 or 0.
class BoolInPrefs {
 public:
  BoolInPrefs(std::string key, bool defaultValue) : inner_(std::move(key), defaultValue ? 1 : 0) {}
  // Only exactly 1 is true: a stored 2 or -1 reads as false.
  [[nodiscard]] bool value() const { return inner_.value() == 1; }
  void SetValue(bool v) const { inner_.SetValue(v ? 1 : 0); }
  [[nodiscard]] const std::string& key() const { return inner_.key(); }

 private:
  InPrefs<int> inner_;
};

}  // namespace CorvaneTools::services
