/*
 * Creates and destroys entities, and stores their components and buffers in pools indexed by
 * TypeIndex. An entity is live while versions_ holds its positive version; the pools match that
 * version too, so an old handle misses in both. Calls by run-time type look up the descriptor,
 * then the pool, and create a pool on first use. Operations that would move storage pass through
 * CheckStructural first, which refuses them while a ForEach is running. Lookups return null on a
 * miss, and the ThrowMissing helpers then work out which error applies.
 */
#include "platform/ecs/EntityManager.h"

#include <algorithm>
#include <climits>

namespace platform::ecs {
namespace {

const TypeDescriptor& Descriptor(TypeIndex type) { return TypeRegistry::Get(type); }

// Needed although the ComponentValue constructor checks sizes: type is a public field and can be
// changed without the bytes, and the memcpy calls copy descriptor.size bytes.
void CheckSize(const ComponentValue& value, const TypeDescriptor& type) {
  if (value.bytes().size() != type.size)
    throw StoreError("ComponentValue of " + type.name + " has " + std::to_string(value.bytes().size()) +
                     " bytes, expected " + std::to_string(type.size));
}

}  // namespace

Entity EntityManager::CreateEntity() {
  Entity e;
  if (!freeIndices_.empty()) {
    e.index = freeIndices_.back();
    freeIndices_.pop_back();
    // A free index holds minus its last version: -3 gives version 4 here.
    e.version = -versions_[size_t(e.index)] + 1;
  } else {
    // A size of INT32_MAX still passes and yields the last index an int32_t can hold; one more
    // throws.
    if (versions_.size() > size_t(INT32_MAX)) throw StoreError("Cannot create an entity: all indices are in use");
    e.index = int32_t(versions_.size());
    e.version = 1;
    // Only makes room; the shared assignment below stores the live version for both branches.
    versions_.push_back(0);
  }
  versions_[size_t(e.index)] = e.version;
  ++entityCount_;
  return e;
}

void EntityManager::DestroyEntity(Entity e) {
  CheckStructural(e, "", "destroy");
  // Runs over every pool, including placeholders and pools without e, so Remove must accept an
  // absent entity.
  for (auto& pool : components_) pool.Remove(e);
  for (auto& pool : buffers_) pool.Remove(e);
  // The negative value makes Exists fail for the old handle and keeps the number from which
  // CreateEntity derives the next version.
  versions_[size_t(e.index)] = -e.version;
  // An index whose version cannot grow any more is retired rather than reused, so that no later
  // entity can share a handle with an old one.
  if (e.version < INT32_MAX) freeIndices_.push_back(e.index);
  --entityCount_;
}

void EntityManager::DestroyEntities(std::span<const Entity> entities) {
  // A repeated entity passes this loop, since nothing is destroyed yet; the sorted copy below
  // exposes it as two equal neighbours.
  for (Entity e : entities) CheckStructural(e, "", "destroy");
  std::vector<Entity> sorted(entities.begin(), entities.end());
  std::sort(sorted.begin(), sorted.end());
  if (auto twice = std::adjacent_find(sorted.begin(), sorted.end()); twice != sorted.end())
    throw StoreError("DestroyEntities: " + twice->ToString() + " is listed twice; nothing was destroyed");
  // Uses the caller's order, which also fixes reuse: after destroying indices 5 and 2, the next
  // entity gets 2.
  for (Entity e : entities) DestroyEntity(e);
}

std::vector<Entity> EntityManager::GetAllEntities() const {
  std::vector<Entity> all;
  all.reserve(entityCount_);
  for (size_t i = 0; i < versions_.size(); ++i)
    if (versions_[i] > 0) all.push_back({int32_t(i), versions_[i]});
  return all;
}

// The registry is consulted only when the type has no pool, to tell a type not used yet (false)
// from an unknown index (throws).
bool EntityManager::HasComponent(Entity e, TypeIndex type) const {
  if (const detail::SparseSet* set = SetOf(type)) return set->Contains(e);
  if (!TypeRegistry::IsValid(type)) throw StoreError("Unknown type index " + std::to_string(type));
  return false;
}

ComponentValue EntityManager::GetComponentData(Entity e, TypeIndex type) const {
  const TypeDescriptor& descriptor = Descriptor(type);
  // The cast is only for the non-const FindComponent; the bytes are copied and not changed.
  const auto* at = const_cast<EntityManager*>(this)->FindComponent(e, type);
  if (!at) ThrowMissing(e, descriptor.name, "get");
  return ComponentValue(type, std::span(at, descriptor.size));
}

void EntityManager::SetComponentData(Entity e, const ComponentValue& value) {
  const TypeDescriptor& descriptor = Descriptor(value.type);
  std::byte* at = FindComponent(e, value.type);
  if (!at) ThrowMissing(e, descriptor.name, "set");
  CheckSize(value, descriptor);
  std::memcpy(at, value.bytes().data(), descriptor.size);
}

void EntityManager::AddComponentData(Entity e, const ComponentValue& value) {
  const TypeDescriptor& descriptor = Descriptor(value.type);
  // Checked before anything is added, so a value of the wrong size leaves the entity as it was.
  CheckSize(value, descriptor);
  std::byte* at = FindComponent(e, value.type);
  // Only this branch is structural. Overwriting an existing component is allowed inside ForEach.
  if (!at) {
    AddZero(e, value.type);
    at = FindComponent(e, value.type);
  }
  std::memcpy(at, value.bytes().data(), descriptor.size);
}

bool EntityManager::RemoveComponent(Entity e, TypeIndex type) {
  const TypeDescriptor& descriptor = Descriptor(type);
  CheckAlive(e, descriptor.name, "remove");
  const detail::SparseSet* set = SetOf(type);
  // Returns before CheckStructural, so removing an absent component inside ForEach gives false and
  // does not throw.
  if (!set || !set->Contains(e)) return false;
  CheckStructural(e, descriptor.name, "remove");
  if (descriptor.isBuffer) return buffers_[size_t(type)].Remove(e);
  return components_[size_t(type)].Remove(e);
}

std::vector<TypeIndex> EntityManager::GetComponentTypes(Entity e) const {
  CheckAlive(e, "", "list the components of");
  std::vector<TypeIndex> types;
  // The two pool vectors grow independently, so each needs its own bounds test in the loop.
  const size_t count = std::max(components_.size(), buffers_.size());
  for (size_t i = 0; i < count; ++i) {
    const bool has = (i < components_.size() && components_[i].Set().Contains(e)) ||
                     (i < buffers_.size() && buffers_[i].Set().Contains(e));
    if (has) types.push_back(TypeIndex(i));
  }
  return types;
}

std::vector<std::byte> EntityManager::GetBufferBytes(Entity e, TypeIndex type) const {
  const detail::AlignedBytes& bytes = const_cast<EntityManager*>(this)->BufferStorage(e, type);
  return std::vector<std::byte>(bytes.data(), bytes.data() + bytes.size());
}

void EntityManager::SetBufferBytes(Entity e, TypeIndex type, std::span<const std::byte> bytes) {
  const TypeDescriptor& descriptor = Descriptor(type);
  if (!descriptor.isBuffer)
    throw StoreError(descriptor.name + " is a component type, not a buffer element type");
  // With 4-byte elements, 10 bytes leave a remainder of 2 and are refused.
  if (bytes.size() % descriptor.size != 0)
    throw StoreError("Buffer of " + descriptor.name + " for " + e.ToString() + ": " + std::to_string(bytes.size()) +
                     " bytes is not a whole number of " + std::to_string(descriptor.size) + "-byte elements");
  // DynamicBuffer reports its length as an int, so the element count must fit in one.
  if (bytes.size() / descriptor.size > size_t(INT_MAX))
    throw StoreError("Buffer of " + descriptor.name + " for " + e.ToString() + ": " +
                     std::to_string(bytes.size() / descriptor.size) + " elements is more than a buffer can hold");
  // Comes before EnsureBufferPool so that a dead entity does not cause a pool to be made.
  CheckAlive(e, descriptor.name, "set the buffer");
  detail::BufferPool& pool = EnsureBufferPool(type);
  detail::AlignedBytes* storage = pool.Find(e);
  // Replacing the contents of an existing buffer is not structural; only adding one is.
  if (!storage) {
    CheckStructural(e, descriptor.name, "add the buffer");
    storage = &pool.Insert(e);
  }
  storage->assign(bytes.data(), bytes.size());
}

// Takes candidates from the smallest set and drops those absent from another: for sets of 1000 and
// 3 entities, only 3 are tested. AppendSorted gives ascending index order and erase_if keeps it.
std::vector<Entity> EntityManager::GetEntitiesWith(std::span<const TypeIndex> types) const {
  if (types.empty()) return GetAllEntities();
  const detail::SparseSet* smallest = nullptr;
  std::vector<const detail::SparseSet*> sets;
  sets.reserve(types.size());
  bool missing = false;
  for (TypeIndex type : types) {
    const detail::SparseSet* set = SetOf(type);
    if (!set) {
      if (!TypeRegistry::IsValid(type)) throw StoreError("Unknown type index " + std::to_string(type));
      // The loop goes on after a type without a pool, so an unknown index later in the list still
      // throws.
      missing = true;
      continue;
    }
    if (!smallest || set->Size() < smallest->Size()) smallest = set;
    sets.push_back(set);
  }
  // missing must be tested first: smallest is still null when none of the types has a pool.
  if (missing || smallest->Size() == 0) return {};
  std::vector<Entity> found;
  smallest->AppendSorted(found);
  if (sets.size() > 1)
    std::erase_if(found, [&](Entity e) {
      return std::any_of(sets.begin(), sets.end(), [&](const detail::SparseSet* set) { return !set->Contains(e); });
    });
  return found;
}

void EntityManager::AddZero(Entity e, TypeIndex type) {
  const TypeDescriptor& descriptor = Descriptor(type);
  CheckAlive(e, descriptor.name, "add");
  // An existing component keeps its value, and this early return makes the call harmless inside
  // ForEach.
  if (FindComponent(e, type)) return;
  // Checked before a pool is made: making one moves the others, which ForEach is holding.
  CheckStructural(e, descriptor.name, "add");
  EnsureComponentPool(type).Insert(e);
}

void EntityManager::AddEmptyBuffer(Entity e, TypeIndex type) {
  const TypeDescriptor& descriptor = Descriptor(type);
  CheckAlive(e, descriptor.name, "add the buffer");
  detail::BufferPool& pool = EnsureBufferPool(type);
  // Clearing keeps the entity's slot, so it needs no structural check.
  if (detail::AlignedBytes* existing = pool.Find(e)) {
    existing->clear();
    return;
  }
  CheckStructural(e, descriptor.name, "add the buffer");
  pool.Insert(e);
}

detail::AlignedBytes& EntityManager::BufferStorage(Entity e, TypeIndex type) {
  // A negative type wraps to a large unsigned value and fails the bounds test.
  const auto at = static_cast<uint32_t>(type);
  if (at < buffers_.size())
    if (detail::AlignedBytes* bytes = buffers_[at].Find(e)) return *bytes;
  ThrowMissingBuffer(e, Descriptor(type).name, "access the buffer");
}

detail::ComponentPool* EntityManager::ComponentPoolForEach(TypeIndex type) {
  // ForEach passes a negative index for a type that is not registered; null makes it visit
  // nothing.
  if (type < 0) return nullptr;
  const TypeDescriptor& descriptor = Descriptor(type);
  if (descriptor.isBuffer)
    throw StoreError("ForEach over " + descriptor.name + ": it is a buffer element type, not a component type");
  const auto at = static_cast<size_t>(type);
  return at < components_.size() && components_[at].IsCreated() ? &components_[at] : nullptr;
}

// Returned references last only until another pool is made, because the resize can move every
// pool.
detail::ComponentPool& EntityManager::EnsureComponentPool(TypeIndex type) {
  const auto at = static_cast<size_t>(type);
  if (at < components_.size() && components_[at].IsCreated()) return components_[at];
  const TypeDescriptor& descriptor = Descriptor(type);
  if (descriptor.isBuffer)
    throw StoreError(descriptor.name + " is a buffer element type, not a component type; use AddBuffer");
  if (at >= components_.size()) {
    // Fills any gap with placeholders: for type 5 and a size of 2, slots 2 to 4 stay uncreated and
    // find nothing.
    components_.resize(at + 1);
    // Must follow every resize: the typed accessors and FindComponent test this count, and a stale
    // one would hide the new pool.
    componentCount_ = uint32_t(components_.size());
  }
  components_[at] = detail::ComponentPool(descriptor.size, descriptor.align);
  return components_[at];
}

// Mirrors EnsureComponentPool, but has no cached count to update because buffer lookups test
// buffers_.size().
detail::BufferPool& EntityManager::EnsureBufferPool(TypeIndex type) {
  const auto at = static_cast<size_t>(type);
  if (at < buffers_.size() && buffers_[at].IsCreated()) return buffers_[at];
  const TypeDescriptor& descriptor = Descriptor(type);
  if (!descriptor.isBuffer)
    throw StoreError(descriptor.name + " is a component type, not a buffer element type");
  if (at >= buffers_.size()) buffers_.resize(at + 1);
  buffers_[at] = detail::BufferPool(descriptor.size, descriptor.align);
  return buffers_[at];
}

// At most one of the two pools is created for a type, since each Ensure function rejects the other
// kind. A pool stays created after its last entity leaves, so null means it was never made.
const detail::SparseSet* EntityManager::SetOf(TypeIndex type) const {
  const auto at = static_cast<size_t>(type);
  if (at < components_.size() && components_[at].IsCreated()) return &components_[at].Set();
  if (at < buffers_.size() && buffers_[at].IsCreated()) return &buffers_[at].Set();
  return nullptr;
}

// The action completes the sentence and typeName may be empty, as in "Entity(0:0) is the null
// entity; cannot destroy".
void EntityManager::CheckAlive(Entity e, std::string_view typeName, std::string_view action) const {
  if (Exists(e)) return;
  std::string message = e.ToString();
  message.append(e.IsNull() ? " is the null entity" : " does not exist").append("; cannot ").append(action);
  if (!typeName.empty()) message.append(" ").append(typeName);
  throw StoreError(message);
}

void EntityManager::CheckStructural(Entity e, std::string_view typeName, std::string_view action) const {
  CheckAlive(e, typeName, action);
  // A counter rather than a flag, so the end of a nested ForEach does not lift the ban for the
  // outer one.
  if (iterating_ == 0) return;
  std::string message = "Cannot " + std::string(action);
  if (!typeName.empty()) message.append(" ").append(typeName).append(" of");
  throw StoreError(message + " " + e.ToString() + " inside ForEach: structural changes are not allowed there");
}

// Reports the most basic cause first: a dead entity, then a buffer type used as a component, then
// a component that is absent.
void EntityManager::ThrowMissing(Entity e, std::string_view typeName, std::string_view action) const {
  CheckAlive(e, typeName, action);
  // Looked up by name because typed callers may arrive with a type that has no index; a null
  // result falls through to the last message.
  const TypeDescriptor* type = TypeRegistry::Find(typeName);
  if (type && type->isBuffer)
    throw StoreError("Cannot " + std::string(action) + " " + std::string(typeName) + " of " + e.ToString() +
                     ": it is a buffer element type, not a component type");
  throw StoreError(e.ToString() + " has no component " + std::string(typeName));
}

// The counterpart for buffers, with the same order of causes and the kind test reversed.
void EntityManager::ThrowMissingBuffer(Entity e, std::string_view typeName, std::string_view action) const {
  CheckAlive(e, typeName, action);
  const TypeDescriptor* type = TypeRegistry::Find(typeName);
  if (type && !type->isBuffer)
    throw StoreError(std::string(typeName) + " is a component type, not a buffer element type");
  throw StoreError(e.ToString() + " has no buffer " + std::string(typeName));
}

}  // namespace platform::ecs
