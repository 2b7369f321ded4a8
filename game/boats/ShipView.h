#pragma once
#include <cstdint>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/SceneObject.h"

namespace Keelhart {

class ShipSkin;

/// Shows one element of `foamParticles`: 0 on the simple water, 1 on the realistic water.
void ShowFoamFor(const std::vector<platform::Ref<platform::SceneObject>>& foamParticles);

/// The ship's looks: which hull model shows, its foam, and what happens on screen when it dies.
class ShipView : public platform::Component {
 public:
  std::vector<platform::Ref<ShipSkin>> skins;
  int32_t activeSkinIndex = 0;
  platform::Ref<ShipSkin> activeSkin;
  /// 0: for the simple water, 1: for the realistic water.
  std::vector<platform::Ref<platform::SceneObject>> foamParticles;

  void SetActiveSkin(int32_t index);
  /// The active hull's death, and every particle system on the ship stops emitting.
  void OnDead();

  void Awake() override;
  void Start() override;
};

/// The tug's looks: its foam.
class TugView : public platform::Component {
 public:
  std::vector<platform::Ref<platform::SceneObject>> foamParticles;
  void Start() override;
};

}  // namespace Keelhart
