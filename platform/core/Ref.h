#pragma once
#include <memory>

namespace platform {

/// A checked, non-owning reference to a scene object or component: it reads as null once the
/// target is destroyed, so a destroyed object is never reached through it.
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  template <class U>
  Ref(U* target) : ptr_(target), life_(target ? target->lifeToken() : std::weak_ptr<void>{}) {}

  [[nodiscard]] T* get() const { return life_.expired() ? nullptr : ptr_; }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }
  bool operator==(const Ref& other) const { return get() == other.get(); }
  bool operator==(const T* other) const { return get() == other; }

 private:
  T* ptr_ = nullptr;
  std::weak_ptr<void> life_;
};

}  // namespace platform
