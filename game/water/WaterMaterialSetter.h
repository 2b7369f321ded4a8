#pragma once
#include <memory>
#include <vector>

#include "platform/core/Component.h"
#include "platform/render/Material.h"

namespace Keelhart {

/// Picks the river's water material once, at creation: index 0 the simple water, index 1 the
/// realistic one when GameConfig asks for it.
class WaterMaterialSetter : public platform::Component {
 public:
  std::vector<std::shared_ptr<platform::Material>> materials;

  void Awake() override;
};

}  // namespace Keelhart
