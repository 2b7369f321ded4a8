#pragma once
#include "CorvaneTools/ECSGame/Save/SavedTypeList.h"

namespace Keelhart {

/// The game's part of the saved-type list, after the framework's.
void DeclareKeelhartSavedTypes(CorvaneTools::ECSGame::SavedTypeList& list);
/// Hands the game's part to the save catalogue; call once at start, before the first save or load.
void RegisterKeelhartSavedTypes();

}  // namespace Keelhart
