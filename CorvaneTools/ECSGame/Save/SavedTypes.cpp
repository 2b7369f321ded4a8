// The saved-type list. Its order is the order of the type catalogues and so of the save file's
// descriptions: add a saved type with one line here (the game's types go in its own part).
#include "CorvaneTools/ECSGame/DurableProcess.h"
#include "CorvaneTools/ECSGame/GameTime.h"
#include "CorvaneTools/ECSGame/Ids.h"
#include "CorvaneTools/ECSGame/Locations/Level.h"
#include "CorvaneTools/ECSGame/Locations/LocationsData.h"
#include "CorvaneTools/ECSGame/Player/Money/MoneySoaking.h"
#include "CorvaneTools/ECSGame/Player/Money/PlayerMoneyController.h"
#include "CorvaneTools/ECSGame/Player/PlayerController.h"
#include "CorvaneTools/ECSGame/Save/SavedTypeCatalogue.h"
#include "CorvaneTools/ECSGame/Save/detail/SerializableVectors.h"
#include "CorvaneTools/ECSGame/Skins/SkinsData.h"
#include "CorvaneTools/ECSGame/detail/StringChar.h"

namespace CorvaneTools::ECSGame {

// Each call appends to the vector of its kind in list, so order counts within a kind, while the
// four statements could swap places freely. A full name or type used twice makes the catalogue's
// constructor throw.
void DeclareFrameworkSavedTypes(SavedTypeList& list) {
  using namespace Player;
  using namespace Player::Money;

  // SingletonOf marks components.back(), so it must directly follow its own component: here
  // GameTimeData is tied to GameTimeController and IsPlayer to PlayerController. A component put
  // in between would take the mark instead.
  list.Component<DurableProcess>("CorvaneTools.ECSGame.DurableProcess")
      .Component<Id>("CorvaneTools.ECSGame.Id")
      .Component<Ids>("CorvaneTools.ECSGame.Ids")
      .Component<GameTimeData>("CorvaneTools.ECSGame.GameTimeData")
      .SingletonOf<GameTimeController>()
      .Component<Level>("CorvaneTools.ECSGame.Level")
      .Component<MoneySkin>("CorvaneTools.ECSGame.MoneySkin")
      .Component<ProgressSkin>("CorvaneTools.ECSGame.ProgressSkin")
      .Component<SkinsData>("CorvaneTools.ECSGame.SkinsData")
      .Component<IsPlayer>("CorvaneTools.ECSGame.Player.IsPlayer")
      .SingletonOf<PlayerController>()
      .Component<IncomeMultiplier>("CorvaneTools.ECSGame.Player.Money.IncomeMultiplier")
      .Component<PlayerMoney>("CorvaneTools.ECSGame.Player.Money.PlayerMoney")
      .Component<MoneySoaking>("CorvaneTools.ECSGame.Player.Money.MoneySoaking")
      .Component<Locations::LocationsData>("CorvaneTools.ECSGame.Locations.LocationsData");

  // Buffer elements get registerInStore but no findComponent or addComponent, which stay null.
  list.BufferElement<StringChar>("CorvaneTools.ECSGame.StringChar")
      .BufferElement<Skin>("CorvaneTools.ECSGame.Skin");

  // These get no store functions at all, because they live inside the fields of other saved types.
  list.Serializable<SerializableVector2>("CorvaneTools.ECSGame.SerializableVector2")
      .Serializable<SerializableVector3>("CorvaneTools.ECSGame.SerializableVector3")
      .Serializable<SerializableQuaternion>("CorvaneTools.ECSGame.SerializableQuaternion");

  // A nested enumeration is written with '+' before its own name, so the two State enumerations
  // stay distinct as Level+State and MoneySoaking+State.
  list.Enum<Level::State>("CorvaneTools.ECSGame.Level+State")
      .Enum<CurrencyType>("CorvaneTools.ECSGame.Player.Money.CurrencyType")
      .Enum<MoneySoaking::State>("CorvaneTools.ECSGame.Player.Money.MoneySoaking+State");
}

}  // namespace CorvaneTools::ECSGame
