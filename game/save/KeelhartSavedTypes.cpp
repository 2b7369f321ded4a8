/*
 * Names RateUsData as the game's own saved component and hands that declaration to the save
 * catalogue once per process, however often registration is called.
 */
#include "game/save/KeelhartSavedTypes.h"

#include "CorvaneTools/ECSGame/Save/SavedTypeCatalogue.h"
#include "game/rateus/RateUsData.h"

namespace Keelhart {

void DeclareKeelhartSavedTypes(CorvaneTools::ECSGame::SavedTypeList& list) {
  list.Component<RateUsData>("Keelhart.RateUsData");
}

void RegisterKeelhartSavedTypes() {
  static const bool registered = [] {
    CorvaneTools::ECSGame::SavedTypeCatalogue::SetGamePart(&DeclareKeelhartSavedTypes);
    return true;
  }();
  (void)registered;
}

}  // namespace Keelhart
