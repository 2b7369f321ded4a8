#pragma once
// The whole entity-component store.
#include "platform/ecs/ComponentValue.h"
#include "platform/ecs/DynamicBuffer.h"
#include "platform/ecs/Entity.h"
#include "platform/ecs/EntityManager.h"
#include "platform/ecs/StoreError.h"
#include "platform/ecs/TypeRegistry.h"
#include "platform/ecs/World.h"
