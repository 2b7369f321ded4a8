/*
 * Keeps skin collections in entity data and unlocks their skins by purchase or by progress. A skin
 * is known only by its index, shared by the configured list, the Skin buffer, the active index and
 * the index being earned, so reordering the configured skins shifts what a saved collection owns.
 * InitDefault fills a new collection, and OnInited completes a loaded one. Both ways of earning
 * end in UnlockSkin, which also activates the skin.
 */
#include "CorvaneTools/ECSGame/Skins/SkinsController.h"

#include <algorithm>
#include <cmath>

#include "CorvaneTools/ECSGame/GameRoot.h"
#include "CorvaneTools/ECSGame/Player/Money/PlayerMoneyController.h"
#include "CorvaneTools/common/Utils.h"

namespace CorvaneTools::ECSGame {

namespace {

// A template because the two lists hold different config types. The pointers refer into the list's
// own items and last only while that list is unchanged; a null list gives an empty result.
template <class TList>
std::vector<const SkinViewConfig*> ConfigPointers(const TList* list) {
  std::vector<const SkinViewConfig*> out;
  if (!list) return out;
  out.reserve(list->items.size());
  for (const auto& item : list->items) out.push_back(&item);
  return out;
}

}  // namespace

// ---- SkinsController ----

void SkinsController::ActivateSkin(int32_t ind) {
  ECSUtils::Modify<SkinsData>(entity(), [ind](SkinsData& d) { d.activeSkinInd = ind; });
}

void SkinsController::UnlockSkin(int32_t ind) {
  DynamicBuffer<Skin> buffer = skins();
  // A skin the collection does not have can be neither owned nor worn.
  if (ind < 0 || ind >= buffer.Length()) return;
  buffer.Set(ind, Skin{false});
  ActivateSkin(ind);
}

int32_t SkinsController::unlockedSkinsCount() const {
  const DynamicBuffer<Skin> buffer = skins();
  int32_t n = 0;
  for (int i = 0; i < buffer.Length(); ++i) n += buffer[i].locked ? 0 : 1;
  return n;
}

bool SkinsController::anySkinLocked() const {
  const DynamicBuffer<Skin> buffer = skins();
  for (int i = 0; i < buffer.Length(); ++i)
    if (buffer[i].locked) return true;
  return false;
}

int32_t SkinsController::activeSkinInd() const { return ECSUtils::GetComponentData<SkinsData>(entity()).activeSkinInd; }

// The range tests come first, so the buffer is never indexed with a bad value.
bool SkinsController::IsLocked(int32_t ind) const {
  const DynamicBuffer<Skin> buffer = skins();
  return ind < 0 || ind >= buffer.Length() || buffer[ind].locked;
}

// The entity must already exist; SkinsControllerT creates it before calling this.
void SkinsController::InitDefault() {
  const Entity e = entity();
  ECSUtils::AddComponent(e, SkinsData{0});
  DynamicBuffer<Skin> buffer = ECSUtils::AddBuffer<Skin>(e);
  for (const SkinViewConfig* config : viewConfigs()) buffer.Add(Skin{!config->startUnlocked});
}

void SkinsController::OnInited() {
  const Entity e = entity();
  // activeSkinInd below reads SkinsData, so it has to be present first.
  if (!ECSUtils::HasComponent<SkinsData>(e)) ECSUtils::AddComponent(e, SkinsData{0});
  // A buffer-less entity (a damaged save) starts an empty collection instead of failing each frame.
  DynamicBuffer<Skin> buffer = ECSUtils::HasComponent<Skin>(e) ? skins() : ECSUtils::AddBuffer<Skin>(e);
  const std::vector<const SkinViewConfig*> configs = viewConfigs();
  // Starts at the saved length, leaving saved flags alone: with 3 saved and 5 configured skins,
  // only 3 and 4 are added. Surplus saved skins stay.
  for (size_t i = static_cast<size_t>(buffer.Length()); i < configs.size(); ++i) buffer.Add(Skin{!configs[i]->startUnlocked});
  const int32_t active = activeSkinInd();
  if (buffer.Length() > 0 && (active < 0 || active >= buffer.Length())) ActivateSkin(0);
}

// ---- MoneySkinController ----

std::vector<const SkinViewConfig*> MoneySkinController::viewConfigs() const {
  return ConfigPointers(MoneySkinsViewConfig::instance());
}

bool MoneySkinController::enoughMoney() const {
  auto* money = Get<Player::Money::PlayerMoneyController>();
  // Without a money controller the amount counts as 0, so only a price of 0 or less passes.
  const double amount = money ? money->amount() : 0.0;
  return amount >= static_cast<double>(nextSkinPrice());
}

int32_t MoneySkinController::BuyRandomSkin() {
  if (!anySkinLocked() || !enoughMoney()) return -1;
  // Paid before UnlockSkin, because the price depends on the number of owned skins and would be
  // that of the following skin afterwards.
  if (auto* money = Get<Player::Money::PlayerMoneyController>()) money->PayMoney(nextSkinPrice());
  std::vector<int32_t> candidates;
  const DynamicBuffer<Skin> buffer = skins();
  for (int32_t i = 0; i < buffer.Length(); ++i)
    if (buffer[i].locked) candidates.push_back(i);
  // The random number is a place in `candidates`, not a skin index: with skins 1 and 3 locked,
  // place 1 means skin 3. The anySkinLocked test above keeps the list from being empty.
  const int32_t bought = candidates[static_cast<size_t>(Utils::RandomInd(static_cast<int>(candidates.size())))];
  UnlockSkin(bought);
  return bought;
}

// ---- ProgressSkinController ----

std::vector<const SkinViewConfig*> ProgressSkinController::viewConfigs() const {
  return ConfigPointers(ProgressSkinsViewConfig::instance());
}

float ProgressSkinController::progress() const {
  // 35 gives 0.35, and 140 is held at 1.
  return std::clamp(static_cast<float>(percentsProgress()) * 0.01f, 0.0f, 1.0f);
}

float ProgressSkinController::GetProgress(int32_t skinInd) const {
  if (skinInd == skinIndToUnlock()) return progress();
  return IsLocked(skinInd) ? 0.0f : 1.0f;
}

// `prev` itself is tested last, so it is returned again when it is the only locked skin. With 4
// skins, 0 and 2 locked and `prev` 2, the search passes 3, wraps and returns 0. The loop ends
// because at least one skin is known to be locked.
int32_t ProgressSkinController::GetNextSkinIndToUnlock(int32_t prev) const {
  if (!anySkinLocked()) return -1;
  const int32_t count = skinsCount();
  // A previous index outside the collection starts the search from its first skin.
  int32_t i = prev >= -1 && prev < count ? prev : -1;
  do {
    ++i;
    if (i >= count) i = 0;
  } while (!IsLocked(i));
  return i;
}

void ProgressSkinController::GiveProgress(int32_t percents) {
  ECSUtils::Modify<ProgressSkin>(entity(), [percents](ProgressSkin& p) { p.percentsProgress += percents; });
}

void ProgressSkinController::GiveAdProgress() {
  // One share is taken off the multiplier, the amount GiveWinProgress gives by itself. With a
  // multiplier of 5, 20 percent per level and 0 per ad, this gives 80.
  const float p = (adWinRewardMultiplier() - 1.0f) * static_cast<float>(GetPercentsPerLevel()) +
                  static_cast<float>(GetPercentsPerAd());
  GiveProgress(static_cast<int32_t>(std::nearbyint(p)));
}

void ProgressSkinController::UnlockOrLooseSkin(bool unlocked) {
  const ProgressSkin before = data();
  if (before.percentsProgress < 100) return;
  if (unlocked) UnlockSkin(before.skinIndToUnlock);
  // Searched after the unlock, so a skin just won is passed over. A lost skin stays locked and can
  // come round again.
  const int32_t next = GetNextSkinIndToUnlock(before.skinIndToUnlock);
  // Progress above 100 is not carried over: 130 also restarts at 0. The index becomes -1 once no
  // skin is locked.
  ECSUtils::SetComponentData(entity(), ProgressSkin{0, next});
}

void ProgressSkinController::InitDefault() {
  SkinsControllerT<ProgressSkin>::InitDefault();
  // Needs the buffer filled by the call above. If skin 0 is owned from the start and skin 1 is
  // not, the first goal is 1.
  ECSUtils::SetComponentData(entity(), ProgressSkin{0, GetNextSkinIndToUnlock(-1)});
}

}  // namespace CorvaneTools::ECSGame
