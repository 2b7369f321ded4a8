#pragma once
#include "CorvaneTools/ECSGame/DurableProcess.h"
#include "CorvaneTools/ECSGame/ECSUtils.h"
#include "CorvaneTools/ECSGame/GameTime.h"
#include "CorvaneTools/ECSGame/Ids.h"
#include "CorvaneTools/ECSGame/Locations/Level.h"
#include "CorvaneTools/ECSGame/Locations/LocationsData.h"
#include "CorvaneTools/ECSGame/Player/Money/MoneySoaking.h"
#include "CorvaneTools/ECSGame/Player/PlayerController.h"
#include "CorvaneTools/ECSGame/Skins/SkinsData.h"
#include "game/rateus/RateUsData.h"

namespace save_tests {

using namespace CorvaneTools::ECSGame;

/// A component the store knows but the save does not.
struct NotSaved {
  int32_t x = 0;
};

/// A world with every kind of saved value: ids, texts with surrogate pairs, skins, a soaked
/// payment while it runs, an entity without saved components and one with only unsaved ones.
inline void BuildRichWorld() {
  using namespace Player::Money;
  const Entity player = ECSUtils::CreateEntity(Player::IsPlayer{}, PlayerMoney{1234.5, 2.25, 0.5f});
  ECSUtils::AddComponent(player, IncomeMultiplier{2});
  ECSUtils::AddComponent(player, Id{5});
  ECSUtils::CreateEntity(Ids{7});
  ECSUtils::CreateEntity(Level{Level::State::win, 12}, Locations::LocationsData{3});

  const Entity moneySkins = ECSUtils::CreateEntity(MoneySkin{}, SkinsData{2});
  auto skins = ECSUtils::AddBuffer<Skin>(moneySkins);
  for (bool locked : {false, true, true}) skins.Add(Skin{locked});
  const Entity progressSkins = ECSUtils::CreateEntity(ProgressSkin{40, 3}, SkinsData{0});
  ECSUtils::AddBuffer<Skin>(progressSkins).Add(Skin{true});

  DurableProcess soak = DurableProcess::Create(3, 1.5f, true);
  soak.paused = true;
  soak.SetSpeed(2);
  ECSUtils::CreateEntity(MoneySoaking{MoneySoaking::State::AddingMoney, CurrencyType::Hard, 99.5, 4, true}, soak);

  const Entity named = ECSUtils::CreateEntity(Id{6});
  ECSUtils::SetString(named, u"Kapit\u00E4n \U0001F6A2 \u2693 \U0001F30A");
  ECSUtils::CreateEntity();
  ECSUtils::CreateEntity(NotSaved{3});
  ECSUtils::CreateEntity(GameTimeData{638'000'000'000'000'000, 12.5f, 3600});
  ECSUtils::CreateEntity(Keelhart::RateUsData{2, 77.25f});
}

}  // namespace save_tests
