/*
 * Points `instance` at the config that woke last, until that one is destroyed.
 */
#include "game/water/GameConfig.h"

namespace Keelhart {

GameConfig* GameConfig::instance = nullptr;

void GameConfig::Awake() { instance = this; }

void GameConfig::OnDestroy() {
  if (instance == this) instance = nullptr;
}

}  // namespace Keelhart
