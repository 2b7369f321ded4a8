/*
 * Gives entities lasting numeric ids from one stored counter, and finds or removes an entity by
 * scanning for its id.
 */
#include "CorvaneTools/ECSGame/Ids.h"

#include "CorvaneTools/ECSGame/ECSUtils.h"

namespace CorvaneTools::ECSGame {

Id IdsController::CreateId() {
  Entity e = ECSUtils::GetSingleEntity<Ids>(true);
  // Starts at 0 and is raised before it is read, so the first id is 1. Removing an entity does not
  // lower it.
  if (e.IsNull()) e = ECSUtils::CreateEntity(Ids{0});
  ECSUtils::Modify<Ids>(e, [](Ids& ids) { ids.maxUsedId += 1; });
  return Id{ECSUtils::GetComponentData<Ids>(e).maxUsedId};
}

Entity IdsController::GetEntity(int64_t id) const {
  if (id == -1) return Entity::Null();
  Entity found = Entity::Null();
  manager().ForEach<Id>([&](Entity e, Id& value) {
    if (value.id == id) found = e;
  });
  return found;
}

void IdsController::RemoveEntity(int64_t id) {
  Entity e = GetEntity(id);
  if (!e.IsNull()) ECSUtils::RemoveEntity(e);
}

int64_t IdsUtils::GetId(Entity e) {
  if (e.IsNull()) return -1;
  Id value;
  return ECSUtils::TryGetComponent(e, value) ? value.id : -1;
}

}  // namespace CorvaneTools::ECSGame
