#include "platform/core/Component.h"

#include <boost/core/demangle.hpp>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"

namespace platform {

Component::~Component() = default;

void Component::SetEnabled(bool enabled) {
  if (enabled == enabled_) return;
  enabled_ = enabled;
  ++enableGeneration_;
  if (!owner_ || destroyed_ || !owner_->activeInHierarchy()) return;
  if (enabled)
    owner_->engine().Enable(this);
  else
    owner_->engine().Disable(this);
}

void Component::SetExecutionOrder(int order) {
  // A registered component always asks the engine: a change waiting for the end of a phase may
  // have to be undone by setting the current order again.
  if (owner_ && !destroyed_ && creationOrder_ != 0) {
    owner_->engine().Reorder(this, order);
  } else {
    executionOrder_ = order;
  }
}

bool Component::isActiveAndEnabled() const {
  return enabled_ && !destroyed_ && owner_ && owner_->activeInHierarchy();
}

std::string Component::TypeName() const {
  std::string full = boost::core::demangle(typeid(*this).name());
  // Drop namespaces and template arguments' namespaces are kept: "ns::Foo<ns::Bar>" -> "Foo<ns::Bar>".
  size_t angle = full.find('<');
  size_t cut = full.rfind("::", angle == std::string::npos ? std::string::npos : angle);
  return cut == std::string::npos ? full : full.substr(cut + 2);
}

RoutineHandle Component::StartRoutine(Routine routine) {
  if (!owner_ || !owner_->activeInHierarchy()) {
    Log::Error("Routine couldn't be started because the scene object '" + (owner_ ? owner_->name() : "") +
               "' is inactive");
    return {};
  }
  return RoutineHandle(owner_->engine().routines().Start(std::move(routine), this));
}

void Component::StopRoutine(const RoutineHandle& handle) {
  if (owner_) owner_->engine().routines().Stop(handle.task());
}

void Component::StopAllRoutines() {
  if (owner_) owner_->engine().routines().StopAllOf(this);
}

}  // namespace platform
