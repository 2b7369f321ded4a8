/*
 * Keeps one process-wide, append-only list of type descriptors behind a mutex, in which a type's
 * index is its position. The header's templates first read a per-type slot without the lock, then
 * come here to add a type, to check a repeated registration or to look a descriptor up. Add writes
 * the slot last, once the descriptor is stored, so an index read from a slot has an entry behind
 * it.
 */
#include "platform/ecs/TypeRegistry.h"

#include <deque>
#include <mutex>

#include "platform/ecs/StoreError.h"

namespace platform::ecs {
namespace {

struct Catalogue {
  std::mutex mutex;
  std::deque<TypeDescriptor> types;  // a deque keeps references from Get valid while others register
};

Catalogue& TheCatalogue() {
  static Catalogue catalogue;
  return catalogue;
}

const char* KindName(bool isBuffer) { return isBuffer ? "buffer element type" : "component type"; }

}  // namespace

namespace detail {

// The start moves past each "::" found outside brackets: for "a::b::C<d::E>" it goes 0, 3, 6, and
// the "::" at depth 1 is passed over. Parentheses count as brackets, so "(anonymous
// namespace)::Foo" gives "Foo".
std::string ShortTypeName(std::string_view qualified) {
  size_t start = 0;
  int depth = 0;
  for (size_t i = 0; i < qualified.size(); ++i) {
    const char c = qualified[i];
    if (c == '<' || c == '(' || c == '[') {
      ++depth;
    } else if (c == '>' || c == ')' || c == ']') {
      --depth;
    } else if (depth == 0 && c == ':' && i + 1 < qualified.size() && qualified[i + 1] == ':') {
      start = i + 2;
      ++i;
    }
  }
  return std::string(qualified.substr(start));
}

}  // namespace detail

TypeIndex TypeRegistry::Add(TypeDescriptor descriptor, TypeIndex& slot, bool nameGiven) {
  Catalogue& catalogue = TheCatalogue();
  std::unique_lock lock(catalogue.mutex);
  // Register read the slot without the lock, so it is read again here in case the type was added
  // in between.
  if (const TypeIndex raced = slot; raced >= 0) {
    // The mutex is not recursive and CheckRegistered locks it again through Get, so keeping it
    // held would deadlock.
    lock.unlock();
    CheckRegistered(raced, descriptor.isBuffer, nameGiven ? std::string_view(descriptor.name) : std::string_view());
    return raced;
  }
  // Names are compared before anything is stored, so a clash throws with the catalogue and the
  // slot unchanged.
  for (const TypeDescriptor& other : catalogue.types)
    if (other.name == descriptor.name)
      throw StoreError("Type name " + descriptor.name + " is already registered for another type (" +
                       boost::core::demangle(other.type.name()) + "); register " +
                       boost::core::demangle(descriptor.type.name()) + " with an explicit short name");
  descriptor.index = TypeIndex(catalogue.types.size());
  catalogue.types.push_back(std::move(descriptor));
  const TypeIndex index = catalogue.types.back().index;
  slot = index;
  return index;
}

void TypeRegistry::CheckRegistered(TypeIndex index, bool isBuffer, std::string_view shortName) {
  const TypeDescriptor& known = Get(index);
  if (known.isBuffer != isBuffer)
    throw StoreError(known.name + " is registered as a " + KindName(known.isBuffer) + ", not as a " +
                     KindName(isBuffer));
  // An empty name means that the caller gave none, and then whatever name the type has is
  // accepted.
  if (!shortName.empty() && shortName != known.name)
    throw StoreError(known.name + " is already registered under that name, not as " + std::string(shortName));
}

const TypeDescriptor& TypeRegistry::Get(TypeIndex index) {
  Catalogue& catalogue = TheCatalogue();
  std::lock_guard lock(catalogue.mutex);
  if (index < 0 || size_t(index) >= catalogue.types.size())
    throw StoreError("Unknown type index " + std::to_string(index));
  return catalogue.types[size_t(index)];
}

const TypeDescriptor* TypeRegistry::Find(std::string_view name) {
  Catalogue& catalogue = TheCatalogue();
  std::lock_guard lock(catalogue.mutex);
  for (const TypeDescriptor& type : catalogue.types)
    if (type.name == name) return &type;
  return nullptr;
}

size_t TypeRegistry::Count() {
  Catalogue& catalogue = TheCatalogue();
  std::lock_guard lock(catalogue.mutex);
  return catalogue.types.size();
}

}  // namespace platform::ecs
