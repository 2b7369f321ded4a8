/*
 * Builds the lookup tables for saved types from a declared list and keeps the program's current
 * set. The constructor rejects duplicates, registers components and buffer elements in the store,
 * pulls in the serializable structures that catalogued types use, and then indexes the result. The
 * vectors and maps point into declared_, so its lists must not grow or shrink after construction.
 * Current builds the shared catalogue on demand under a lock, and SetGamePart retires it so that
 * the next call builds another.
 */
#include "CorvaneTools/ECSGame/Save/SavedTypeCatalogue.h"

#include <algorithm>
#include <mutex>
#include <stdexcept>
#include <unordered_set>

namespace CorvaneTools::ECSGame {
namespace {

struct CurrentState {
  std::mutex mutex;
  std::function<void(SavedTypeList&)> gamePart;
  std::unique_ptr<SavedTypeCatalogue> catalogue;
  // Catalogues replaced by SetGamePart stay alive: converters and images may still point into them.
  std::vector<std::unique_ptr<SavedTypeCatalogue>> retired;
};

// The state is created at the first call, so it is ready even when a static initialiser elsewhere
// sets the game's part.
CurrentState& State() {
  static CurrentState state;
  return state;
}

// Looks at direct fields only; use through a nested structure is found by the constructor's
// repeated passes.
bool UsesType(const SavedStructType& user, std::type_index type) {
  return std::any_of(user.fields.begin(), user.fields.end(), [&](const SavedField& f) { return f.type.type == type; });
}

}  // namespace

SavedTypeCatalogue::SavedTypeCatalogue(SavedTypeList declared) : declared_(std::move(declared)) {
  std::unordered_set<std::string_view> names;
  std::unordered_set<std::type_index> types;
  // One pair of sets covers all four kinds, so an enumeration cannot share a full name with a
  // component either. The checks finish before the first registration, so a rejected list leaves
  // the store untouched.
  auto claim = [&](const std::string& fullName, std::type_index type) {
    if (!names.insert(fullName).second) throw std::logic_error("saved type name " + fullName + " is declared twice");
    if (!types.insert(type).second) throw std::logic_error("saved type " + fullName + " is declared twice");
  };
  for (auto* list : {&declared_.components, &declared_.buffers, &declared_.serializables})
    for (SavedStructType& s : *list) claim(s.fullName, s.self.type);
  for (SavedEnumType& e : declared_.enums) claim(e.fullName, e.self.type);

  for (SavedStructType& s : declared_.components) {
    s.storeType = s.registerInStore();
    componentTypes_.push_back(&s);
  }
  for (SavedStructType& s : declared_.buffers) {
    s.storeType = s.registerInStore();
    bufferItemTypes_.push_back(&s);
  }
  allStructTypes_ = componentTypes_;
  allStructTypes_.insert(allStructTypes_.end(), bufferItemTypes_.begin(), bufferItemTypes_.end());

  // Passes from the last candidate to the first until one finds nothing: a structure joins once
  // some type already catalogued has a field of exactly its type.
  std::vector<const SavedStructType*> candidates;
  for (const SavedStructType& s : declared_.serializables) candidates.push_back(&s);
  // The order of discovery is the order of serializedStructs_. With A and B declared in that
  // order, a component using A and A using B, the first pass skips B and takes A, and the second
  // takes B. If the component uses B and B uses A, one pass takes B, then A.
  for (bool found = true; found;) {
    found = false;
    for (size_t i = candidates.size(); i-- > 0;) {
      const SavedStructType* candidate = candidates[i];
      const bool referenced = std::any_of(allStructTypes_.begin(), allStructTypes_.end(),
                                          [&](const SavedStructType* t) { return UsesType(*t, candidate->self.type); });
      if (!referenced) continue;
      // Walking downwards keeps this erase harmless to the loop: only entries already visited
      // shift.
      candidates.erase(candidates.begin() + std::ptrdiff_t(i));
      serializedStructs_.push_back(candidate);
      allStructTypes_.push_back(candidate);
      found = true;
    }
  }

  // Must follow the passes above, so that an enumeration used only inside a serializable structure
  // counts as used.
  for (const SavedEnumType& e : declared_.enums) {
    const bool used = std::any_of(allStructTypes_.begin(), allStructTypes_.end(),
                                  [&](const SavedStructType* t) { return UsesType(*t, e.self.type); });
    if (used) enumTypes_.push_back(&e);
  }

  for (const SavedStructType* s : allStructTypes_) {
    structsByType_[s->self.type] = s;
    structsByName_[s->fullName] = s;
  }
  for (const SavedEnumType& e : declared_.enums) {
    enumsByType_[e.self.type] = &e;
    enumsByName_[e.fullName] = &e;
  }
}

const SavedStructType* SavedTypeCatalogue::FindStruct(std::type_index type) const {
  auto it = structsByType_.find(type);
  return it == structsByType_.end() ? nullptr : it->second;
}

const SavedStructType* SavedTypeCatalogue::FindStruct(std::string_view fullName) const {
  auto it = structsByName_.find(fullName);
  return it == structsByName_.end() ? nullptr : it->second;
}

const SavedEnumType* SavedTypeCatalogue::FindEnum(std::type_index type) const {
  auto it = enumsByType_.find(type);
  return it == enumsByType_.end() ? nullptr : it->second;
}

const SavedEnumType* SavedTypeCatalogue::FindEnum(std::string_view fullName) const {
  auto it = enumsByName_.find(fullName);
  return it == enumsByName_.end() ? nullptr : it->second;
}

bool SavedTypeCatalogue::IsMarkedSerializable(std::type_index type) const {
  return std::any_of(declared_.serializables.begin(), declared_.serializables.end(),
                     [&](const SavedStructType& s) { return s.self.type == type; });
}

std::string SavedTypeCatalogue::FullNameOf(const SavedTypeRef& type) const {
  switch (type.kind) {
    case SavedTypeKind::Primitive: return std::string(PrimitiveFullName(type.primitive));
    case SavedTypeKind::Enum:
      if (const SavedEnumType* e = FindEnum(type.type)) return e->fullName;
      break;
    case SavedTypeKind::Struct:
      if (const SavedStructType* s = FindStruct(type.type)) return s->fullName;
      // A serializable structure that nothing uses is missing from the maps, so its declared name
      // is searched for here before falling back to the C++ name.
      for (const SavedStructType& s : declared_.serializables)
        if (s.self.type == type.type) return s.fullName;
      break;
    case SavedTypeKind::Other: break;
  }
  std::string name = type.cppName;
  for (size_t at = name.find("::"); at != std::string::npos; at = name.find("::", at + 1)) name.replace(at, 2, ".");
  return name;
}

std::string SavedTypeCatalogue::ShortNameOf(const SavedTypeRef& type) const {
  if (type.kind == SavedTypeKind::Primitive) return std::string(PrimitiveShortName(type.primitive));
  const std::string full = FullNameOf(type);
  if (type.kind == SavedTypeKind::Other) return platform::ecs::detail::ShortTypeName(type.cppName);
  // A '+' sets off a nested type, so "CorvaneTools.ECSGame.Level+State" gives "State".
  const size_t at = full.find_last_of(".+");
  return at == std::string::npos ? full : full.substr(at + 1);
}

const SavedTypeCatalogue& SavedTypeCatalogue::Current() {
  CurrentState& state = State();
  // Held during the whole build, so two first callers cannot build two catalogues. The returned
  // reference outlives the lock because a replaced catalogue is retired, not destroyed.
  std::lock_guard lock(state.mutex);
  if (!state.catalogue) {
    SavedTypeList list;
    DeclareFrameworkSavedTypes(list);
    if (state.gamePart) {
      // The game's types follow the framework's within each kind.
      SavedTypeList game;
      // Runs with the mutex held, so the game's function must not call Current or SetGamePart: the
      // mutex is not recursive.
      state.gamePart(game);
      for (auto& s : game.components) list.components.push_back(std::move(s));
      for (auto& s : game.buffers) list.buffers.push_back(std::move(s));
      for (auto& s : game.serializables) list.serializables.push_back(std::move(s));
      for (auto& e : game.enums) list.enums.push_back(std::move(e));
    }
    state.catalogue = std::make_unique<SavedTypeCatalogue>(std::move(list));
  }
  return *state.catalogue;
}

void SavedTypeCatalogue::SetGamePart(std::function<void(SavedTypeList&)> declare) {
  CurrentState& state = State();
  std::lock_guard lock(state.mutex);
  state.gamePart = std::move(declare);
  // The move leaves the pointer null, which is what makes Current build again. References handed
  // out earlier keep showing the old list.
  if (state.catalogue) state.retired.push_back(std::move(state.catalogue));
}

}  // namespace CorvaneTools::ECSGame
