/*
 * Creates the player entity by giving it the IsPlayer tag, and finds it again through that tag.
 */
#include "CorvaneTools/ECSGame/Player/PlayerController.h"

#include "CorvaneTools/ECSGame/ECSUtils.h"

namespace CorvaneTools::ECSGame::Player {

platform::ecs::Entity PlayerController::entity() { return ECSUtils::GetSingleEntity<IsPlayer>(false); }

void PlayerController::InitDefault() { ECSUtils::CreateEntity(IsPlayer{false}); }

}  // namespace CorvaneTools::ECSGame::Player
