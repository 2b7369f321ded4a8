#pragma once
#include <boost/describe.hpp>
#include <cfloat>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "CorvaneTools/ECSGame/Controller.h"
#include "platform/core/Event.h"
#include "platform/ecs/Entity.h"

namespace CorvaneTools::ECSGame::Player::Money {

enum class CurrencyType : int32_t { Soft = 0, Hard = 1 };
BOOST_DESCRIBE_ENUM(CurrencyType, Soft, Hard)

/// The player's soft money, on the player entity.
struct PlayerMoney {
  double amount = 0;
  /// Estimated income per minute.
  double income = 0;
  /// Seconds until the next income estimate.
  float remainingToUpdate = 0;
};
BOOST_DESCRIBE_STRUCT(PlayerMoney, (), (amount, income, remainingToUpdate))

/// A timed multiplier of the player's income, beside the DurableProcess that times it.
struct IncomeMultiplier {
  double multiplier = 0;
};
BOOST_DESCRIBE_STRUCT(IncomeMultiplier, (), (multiplier))

/// One regular income of this run, for the income estimate.
struct RegularIncomeHistoryItem {
  /// Game-clock seconds.
  float time = 0;
  double amount = 0;
};

/// The timing of a soaked payment, shared by the coin effect (which shows it) and the controller
/// (which adds the money in step with it).
struct MoneySoakTimings {
  float explosionDuration = 2.0f;
  float countingDuration = 2.0f;
  float particleFlyDuration = 0.3f;
  /// Coins, and so chunks, of one payment.
  int32_t particlesCount = 10;
  /// Seconds between two coin launches.
  [[nodiscard]] float timeBetweenParticlesLaunch() const {
    return (countingDuration - particleFlyDuration) / static_cast<float>(particlesCount);
  }
};

/// Whatever shows soaked payments on screen and so sets their pace (the coin effect); it
/// registers itself as the controller's `soakTimingsSource` while it exists.
class IMoneySoakTimingsSource {
 public:
  virtual ~IMoneySoakTimingsSource() = default;
  [[nodiscard]] virtual MoneySoakTimings timings() const = 0;
};

/// Keeps the player's money on the player entity, estimates the income per minute from the
/// recent regular income, applies timed multipliers and soaks larger payouts in chunks.
class PlayerMoneyController : public Controller {
 public:
  ~PlayerMoneyController() override;
  /// Seconds of regular income the estimate looks back on.
  [[nodiscard]] virtual float HistoryLength() const { return 30.0f; }
  [[nodiscard]] virtual float IncomeUpdateInterval() const { return 10.0f; }

  /// This run's regular income, oldest first.
  static inline std::vector<RegularIncomeHistoryItem> currSessionHistory;
  /// The controller, set at every world initialisation.
  [[nodiscard]] static PlayerMoneyController* instance() { return instance_; }
  /// (pay, amount before paying, reason).
  platform::Event<double, double, std::string> onMoneySpent;

  /// Adds income at once, times every multiplier; regular income counts towards the estimate.
  virtual void AddMoney(double income, bool regular);
  /// Starts a multiplier of every income for `duration` seconds (also while the game is closed).
  virtual platform::ecs::Entity AddMultiplier(double multiplier, float duration);
  /// A game's own factor over every income.
  [[nodiscard]] virtual double incomeAdditionalMultiplier() const { return 1.0; }
  /// Subtracts money without checking the balance: callers check `amount` first.
  virtual void PayMoney(double pay, const std::string& reason = {});

  void InitDefault() override;
  void OnInited() override;
  void OnUpdate() override;

  /// The soft money; 0 while the player has no money record.
  [[nodiscard]] double amount() const { return GetData().amount; }
  [[nodiscard]] double income() const { return GetData().income; }
  /// The PlayerMoney of the player entity (defaults while there is none).
  [[nodiscard]] static PlayerMoney GetData();
  /// The product of the running multipliers (finished ones are removed).
  [[nodiscard]] double GetDurableIncomeMultiplier();
  /// (product of the running multipliers, the least remaining time among them or FLT_MAX).
  std::pair<double, float> GetIncomeMultiplierDuration();
  [[nodiscard]] double incomeMultiplier() { return incomeAdditionalMultiplier() * GetDurableIncomeMultiplier(); }
  /// Developer change of the amount: times `multiplier`, or 1 when there is no money.
  void DebugMultiply(double multiplier);
  /// Pays `income` in chunks, one per coin of the soak effect, after the coins' burst. The
  /// multipliers apply to each chunk as it lands. Returns the payment's entity.
  platform::ecs::Entity AddMoneySoaked(double income, double additionalMultiplier = 1.0,
                                       CurrencyType currency = CurrencyType::Soft);
  /// Whether any soaked payment is still adding money.
  [[nodiscard]] static bool AnySoakingUnfinished();
  /// The latest registered source of soak timings (the scene's coin effect), or null.
  static inline const IMoneySoakTimingsSource* soakTimingsSource = nullptr;
  /// The source's timings, or the initial ones while there is none.
  [[nodiscard]] static MoneySoakTimings SoakTimings();
  /// chunkTotal(k) = k x total / count, rounded to a whole number with halves to even.
  [[nodiscard]] static double ChunkTotal(int32_t chunks, double totalIncome, int32_t particlesCount);

 protected:
  void SetStartMoney(double amount);

 private:
  void UpdateIncome();
  void UpdateSoaking();
  static inline PlayerMoneyController* instance_ = nullptr;
  /// A payment started: the world is saved at the next update, so that quitting mid-payment
  /// (even a kill) keeps it.
  bool saveRequested_ = false;
  std::vector<platform::ecs::Entity> scratch_;
};

}  // namespace CorvaneTools::ECSGame::Player::Money
