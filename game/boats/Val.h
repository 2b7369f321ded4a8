#pragma once
#include <utility>

#include "platform/core/Event.h"

namespace Keelhart {

/// Watches one value for changes: the first check of a new value raises the event once.
template <class T>
class Val {
 public:
  /// The value seen last.
  T lastValue{};

  Val() = default;
  explicit Val(T start) : lastValue(std::move(start)) {}

  /// Exact comparison with the last value; a change is stored and raises `ValueChanged`.
  bool CheckIsChanged(const T& value, platform::Event<>& ValueChanged) {
    if (value == lastValue) return false;
    lastValue = value;
    ValueChanged.Invoke();
    return true;
  }
};

}  // namespace Keelhart
