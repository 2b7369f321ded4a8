#pragma once
#include <cstdint>
#include <vector>

#include "CorvaneTools/ECSGame/Controller.h"
#include "CorvaneTools/ECSGame/ECSUtils.h"
#include "CorvaneTools/ECSGame/Locations/IRewardProgressSource.h"
#include "CorvaneTools/ECSGame/Skins/SkinViewConfigs.h"
#include "CorvaneTools/ECSGame/Skins/SkinsData.h"

namespace CorvaneTools::ECSGame {

/// A collection of skins on one entity: the active skin and one Skin element per configured skin.
class SkinsController : public Controller {
 public:
  [[nodiscard]] int updateEvery() const override { return 2; }

  /// The entity holding the collection.
  [[nodiscard]] virtual Entity entity() const = 0;
  /// The configured skins, in skin order.
  [[nodiscard]] virtual std::vector<const SkinViewConfig*> viewConfigs() const = 0;
  /// Makes `ind` the skin in use; ownership is not checked.
  virtual void ActivateSkin(int32_t ind);
  /// Owns the skin and makes it active.
  virtual void UnlockSkin(int32_t ind);

  [[nodiscard]] int32_t unlockedSkinsCount() const;
  [[nodiscard]] bool anySkinLocked() const;
  [[nodiscard]] int32_t activeSkinInd() const;
  [[nodiscard]] DynamicBuffer<Skin> skins() const { return ECSUtils::GetBuffer<Skin>(entity()); }
  [[nodiscard]] int32_t skinsCount() const { return skins().Length(); }
  /// True for an index outside the collection too: such a skin is never owned.
  [[nodiscard]] bool IsLocked(int32_t ind) const;

  /// Adds the active skin and one element per configured skin to the collection's entity.
  void InitDefault() override;
  /// A loaded collection with fewer skins than configured gets the new ones (locked unless owned
  /// from the start); an active index outside the collection goes back to skin 0.
  void OnInited() override;
};

/// Skins whose entity is the one carrying the component T.
template <class T>
class SkinsControllerT : public SkinsController {
 public:
  [[nodiscard]] Entity entity() const override { return ECSUtils::GetSingleEntity<T>(); }
  /// A new entity with a default T, then the collection.
  void InitDefault() override {
    ECSUtils::CreateEntity(T{});
    SkinsController::InitDefault();
  }
  /// A world saved before this collection existed gets a new one.
  void OnInited() override {
    if (ECSUtils::GetSingleEntity<T>(true).IsNull()) InitDefault();
    SkinsController::OnInited();
  }
};

/// Skins bought for soft money: a random locked one, at a price that grows with every skin owned.
class MoneySkinController : public SkinsControllerT<MoneySkin> {
 public:
  /// MoneySkinsViewConfig's items (none without that component).
  [[nodiscard]] std::vector<const SkinViewConfig*> viewConfigs() const override;
  /// The price of a skin when `unlockedSkinsCount` skins are owned.
  [[nodiscard]] virtual int32_t GetSkinPrice(int32_t unlockedSkinsCount) const = 0;

  [[nodiscard]] int32_t nextSkinPrice() const { return GetSkinPrice(unlockedSkinsCount()); }
  [[nodiscard]] bool enoughMoney() const;
  [[nodiscard]] bool buySkinAvailable() const { return anySkinLocked() && enoughMoney(); }
  /// Pays the next price and unlocks (and activates) a random locked skin; nothing without a
  /// locked skin or enough money. Returns the skin bought, or -1.
  int32_t BuyRandomSkin();
};

/// Skins earned by progress: percentages per level or ad fill towards the next locked skin, which
/// is then owned or lost.
class ProgressSkinController : public SkinsControllerT<ProgressSkin>, public Locations::IRewardProgressSource {
 public:
  /// ProgressSkinsViewConfig's items (none without that component).
  [[nodiscard]] std::vector<const SkinViewConfig*> viewConfigs() const override;
  [[nodiscard]] virtual float adWinRewardMultiplier() const { return 5.0f; }
  [[nodiscard]] virtual int32_t GetPercentsPerAd() const { return 0; }
  [[nodiscard]] int32_t GetPercentsPerLevel() const override = 0;

  [[nodiscard]] int32_t percents() const { return data().percentsProgress; }
  [[nodiscard]] int32_t percentsProgress() const override { return data().percentsProgress; }
  /// The percentage as a fraction, clamped to [0, 1].
  [[nodiscard]] float progress() const override;
  [[nodiscard]] int32_t skinIndToUnlock() const override { return data().skinIndToUnlock; }
  [[nodiscard]] bool unlockAvailable() const { return data().percentsProgress >= 100; }

  /// The shown progress of a skin: `progress` for the one being earned, else 0 locked, 1 owned.
  [[nodiscard]] float GetProgress(int32_t skinInd) const;
  /// The next locked skin after `prev`, wrapping; -1 when none is locked.
  [[nodiscard]] int32_t GetNextSkinIndToUnlock(int32_t prev) const;
  void GiveProgress(int32_t percents) override;
  void GiveAdProgress() override;
  void GiveWinProgress() { GiveProgress(GetPercentsPerLevel()); }
  /// At 100 % or more: owns the skin being earned when `unlocked`, and in both cases starts over
  /// at 0 % with the next locked skin. Below 100 % nothing changes.
  void UnlockOrLooseSkin(bool unlocked);

  void InitDefault() override;

 private:
  [[nodiscard]] ProgressSkin data() const { return ECSUtils::GetComponentData<ProgressSkin>(entity()); }
};

}  // namespace CorvaneTools::ECSGame
