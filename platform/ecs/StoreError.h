#pragma once
#include <stdexcept>

namespace platform::ecs {

/// Raised for any access to a missing entity, component or buffer, and for misuse of the store.
struct StoreError : std::logic_error {
  using logic_error::logic_error;
};

}  // namespace platform::ecs
