/*
 * Builds component values of run-time types and words the errors of typed reads. The constructor
 * and Zero both take the byte count from the TypeRegistry descriptor. As<T> hands a type or size
 * mismatch to ThrowNotOf, which only composes the message.
 */
#include "platform/ecs/ComponentValue.h"

#include "platform/ecs/StoreError.h"

namespace platform::ecs {
namespace {

std::string TypeLabel(TypeIndex type) {
  if (type < 0) return "an empty value";
  if (!TypeRegistry::IsValid(type)) return "unknown type index " + std::to_string(type);
  return TypeRegistry::Get(type).name;
}

}  // namespace

ComponentValue::ComponentValue(TypeIndex type, std::span<const std::byte> bytes) : type(type) {
  const TypeDescriptor& descriptor = TypeRegistry::Get(type);
  if (bytes.size() != descriptor.size)
    throw StoreError("ComponentValue of " + descriptor.name + " has " + std::to_string(bytes.size()) +
                     " bytes, expected " + std::to_string(descriptor.size));
  bytes_.assign(bytes.begin(), bytes.end());
}

ComponentValue ComponentValue::Zero(TypeIndex type) {
  ComponentValue result;
  result.type = type;
  result.bytes_.resize(TypeRegistry::Get(type).size);
  return result;
}

// Tests the type again to choose the message: an empty or wrong type is reported first, so the
// size message appears only when the type names agree.
void ComponentValue::ThrowNotOf(size_t size, const std::string& expectedName) const {
  if (type < 0 || TypeLabel(type) != expectedName)
    throw StoreError("ComponentValue holds " + TypeLabel(type) + ", not " + expectedName);
  throw StoreError("ComponentValue of " + expectedName + " has " + std::to_string(bytes_.size()) +
                     " bytes, expected " + std::to_string(size));
}

}  // namespace platform::ecs
