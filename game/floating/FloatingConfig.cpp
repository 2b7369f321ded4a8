/*
 * Publishes the config that woke last; a destroyed one clears only its own entry.
 */
#include "game/floating/FloatingConfig.h"

namespace Keelhart {

FloatingConfig* FloatingConfig::instance = nullptr;

void FloatingConfig::Awake() { instance = this; }

void FloatingConfig::OnDestroy() {
  if (instance == this) instance = nullptr;
}

}  // namespace Keelhart
