#pragma once
#include <boost/describe.hpp>
#include "CorvaneTools/settings/BalanceSettings.h"

namespace Keelhart {

/// The buoyancy constants shared by every floating body; one instance per scene, as `instance`.
/// Neither has a built-in value: the scene sets both.
class FloatingConfig : public CorvaneTools::devtools::BalanceSettings<FloatingConfig> {
 public:
  /// Buoyancy gain per metre of depth: gravity is balanced at a depth of 4 / tensionForce.
  float tensionForce = 0;
  /// Depth in metres beyond which buoyancy acts.
  float emersionHightThreshold = 0;


  BOOST_DESCRIBE_CLASS(FloatingConfig, (), (tensionForce, emersionHightThreshold), (), ())
};

}  // namespace Keelhart
