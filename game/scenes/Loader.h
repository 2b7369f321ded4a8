#pragma once
#include "platform/core/Component.h"

namespace Keelhart {

/// The start-up scene's component: loads the game scene as soon as it exists.
class Loader : public platform::Component {
 public:
  void Awake() override;
};

}  // namespace Keelhart
