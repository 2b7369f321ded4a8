#pragma once
#include <coroutine>
#include <memory>
#include <utility>

#include "platform/core/Routine.h"

namespace CorvaneTools::ui {

/// A routine that ends with a value: `T v = co_await op;` inside another routine, or start
/// `op.routine()` on its own and read `op.value()` once it is done.
template <class T>
class ValueRoutine {
 public:
  ValueRoutine(platform::Routine routine, std::shared_ptr<T> value) : routine_(std::move(routine)), value_(std::move(value)) {}

  [[nodiscard]] platform::Routine& routine() { return routine_; }
  /// The result slot (its default until the routine has finished).
  [[nodiscard]] const std::shared_ptr<T>& value() const { return value_; }

  bool await_ready() const noexcept { return routine_.await_ready(); }
  std::coroutine_handle<> await_suspend(std::coroutine_handle<> parent) noexcept { return routine_.await_suspend(parent); }
  T await_resume() const {
    routine_.await_resume();
    return *value_;
  }

 private:
  platform::Routine routine_;
  std::shared_ptr<T> value_;
};

}  // namespace CorvaneTools::ui
