#pragma once
#include "platform/core/Component.h"

namespace Keelhart {

/// The game's general balance settings; one instance per scene, reachable as `instance`.
class GameConfig : public platform::Component {
 public:
  static GameConfig* instance;

  /// Selects the realistic water material (and the matching foam) for water created afterwards.
  bool realisticWater = false;

  void Awake() override;
  void OnDestroy() override;
};

}  // namespace Keelhart
