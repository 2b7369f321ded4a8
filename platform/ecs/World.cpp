/*
 * Holds the process-wide pointer to the active world, without owning it, and clears it when that
 * world is destroyed.
 */
#include "platform/ecs/World.h"

namespace platform::ecs {
namespace {

World* activeWorld = nullptr;

}  // namespace

World::~World() {
  if (activeWorld == this) activeWorld = nullptr;
}

World* World::Active() { return activeWorld; }

void World::SetActive(World* world) { activeWorld = world; }

}  // namespace platform::ecs
