#pragma once
#include <boost/describe.hpp>
#include <cstdint>

#include "CorvaneTools/settings/BalanceSettings.h"

namespace Keelhart {

/// General game settings kept with the balance; the camera rig in use.
class KeelhartGeneralConfig : public CorvaneTools::devtools::BalanceSettings<KeelhartGeneralConfig> {
 public:
  int32_t CameraIndex = 0;

  BOOST_DESCRIBE_CLASS(KeelhartGeneralConfig, (), (CameraIndex), (), ())
};

}  // namespace Keelhart
