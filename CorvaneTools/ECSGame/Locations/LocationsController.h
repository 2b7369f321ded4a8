#pragma once
#include "CorvaneTools/ECSGame/Controller.h"

namespace CorvaneTools::ECSGame::Locations {

/// The authored levels and the current one; the game specialises it.
class LocationsController : public Controller {};
/// Locations that are won or lost.
class WinnableLocationsController : public LocationsController {};
/// Winnable locations counted as levels.
class LevelBasedController : public WinnableLocationsController {};

/// The view side of the locations: shows the current location's scene.
class LocationsViewController : public ViewController<LocationsViewController> {};

}  // namespace CorvaneTools::ECSGame::Locations
