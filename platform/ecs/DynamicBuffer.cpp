/*
 * Resolves a buffer handle to its storage by entity and type on each call, so the handle holds no
 * storage address that pool growth could make stale.
 */
#include "platform/ecs/DynamicBuffer.h"

#include "platform/ecs/EntityManager.h"

namespace platform::ecs::detail {

bool BufferHandle::IsCreated() const {
  // life_ is tested before manager_ is dereferenced, because the raw pointer stays non-null after
  // the manager is destroyed.
  if (!manager_ || life_.expired()) return false;
  // A type_ of -1 becomes a huge size_t and fails the bounds test.
  const auto at = static_cast<size_t>(type_);
  return at < manager_->buffers_.size() && manager_->buffers_[at].Find(entity_);
}

AlignedBytes& BufferHandle::Storage() const {
  if (!manager_) throw StoreError("DynamicBuffer is empty: it was not obtained from an entity");
  if (life_.expired())
    throw StoreError("DynamicBuffer of " + TypeRegistry::Get(type_).name + " on " + entity_.ToString() +
                     " outlived its entity manager");
  return manager_->BufferStorage(entity_, type_);
}

void BufferHandle::ThrowIndex(int index, int length) const {
  throw StoreError("Index " + std::to_string(index) + " is out of range of the buffer of " +
                   TypeRegistry::Get(type_).name + " on " + entity_.ToString() + " (length " +
                   std::to_string(length) + ")");
}

// Takes long long so that Add can report INT_MAX + 1.
void BufferHandle::ThrowLength(long long length) const {
  throw StoreError("Buffer of " + TypeRegistry::Get(type_).name + " on " + entity_.ToString() +
                   " cannot have length " + std::to_string(length));
}

}  // namespace platform::ecs::detail
