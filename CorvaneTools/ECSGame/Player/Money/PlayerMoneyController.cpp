/*
 * Changes the player's money record, estimates income per minute from recent regular payments, and
 * pays soaked payouts chunk by chunk. AddMoneySoaked only creates an entity with a timer; the
 * money arrives later, as UpdateSoaking moves that entity through its states and calls AddMoney
 * for each chunk. AddMoney applies the multipliers in force at that moment, so amounts are passed
 * in without them. GetIncomeMultiplierDuration refills the shared scratch_ list, so a loop that
 * can reach AddMoney must not iterate over that list directly.
 */
#include "CorvaneTools/ECSGame/Player/Money/PlayerMoneyController.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "CorvaneTools/ECSGame/DurableProcess.h"
#include "CorvaneTools/ECSGame/ECSUtils.h"
#include "CorvaneTools/ECSGame/GameRoot.h"
#include "CorvaneTools/ECSGame/GameTime.h"
#include "CorvaneTools/ECSGame/Locations/LocationsController.h"
#include "CorvaneTools/ECSGame/Player/Money/MoneySoaking.h"
#include "CorvaneTools/ECSGame/Player/PlayerController.h"
#include "platform/core/Log.h"
#include "platform/core/ProcessState.h"

namespace CorvaneTools::ECSGame::Player::Money {
namespace {
// The history is static and outlives any single controller, so it needs a reset of its own.
const bool g_income_historyReset = platform::ProcessState::RegisterLastingReset("income history", [] {
  PlayerMoneyController::currSessionHistory.clear();
});
}  // namespace
namespace {

Entity PlayerEntity() { return ECSUtils::GetSingleEntity<IsPlayer>(true); }

/// Changes the player's money record; nothing happens while there is none.
template <class F>
void ModifyMoney(F&& change) {
  const Entity player = PlayerEntity();
  if (player.IsNull() || !ECSUtils::HasComponent<PlayerMoney>(player)) return;
  ECSUtils::Modify<PlayerMoney>(player, std::forward<F>(change));
}

}  // namespace

PlayerMoney PlayerMoneyController::GetData() {
  PlayerMoney money;
  const Entity player = PlayerEntity();
  if (!player.IsNull()) ECSUtils::TryGetComponent(player, money);
  return money;
}

void PlayerMoneyController::InitDefault() {
  const Entity player = PlayerEntity();
  if (!player.IsNull()) ECSUtils::AddComponent(player, PlayerMoney{0, 0, 0});
}

void PlayerMoneyController::SetStartMoney(double value) {
  ModifyMoney([&](PlayerMoney& m) { m.amount = value; });
}

// A dead root leaves no controller behind for the views of the next one.
PlayerMoneyController::~PlayerMoneyController() {
  // Compared first, because a newer controller may already have put itself here in OnInited.
  if (instance_ == this) instance_ = nullptr;
}

void PlayerMoneyController::OnInited() {
  instance_ = this;
  currSessionHistory.clear();
  // The run starts with an estimate from the money already owned, spread over the history.
  const int n = std::max(1, static_cast<int>(std::nearbyint(HistoryLength() / IncomeUpdateInterval())));
  const float now = GameTime::time();
  const double owned = amount();
  for (int i = 0; i < n; ++i)
    currSessionHistory.push_back({now - (static_cast<float>(i) / static_cast<float>(n)) * HistoryLength(), owned / n});
}

void PlayerMoneyController::AddMoney(double incomeToAdd, bool regular) {
  // The multipliers are looked up on each call, so a boost that has run out no longer counts, even
  // for a payout started under it.
  const double added = incomeAdditionalMultiplier() * GetDurableIncomeMultiplier() * incomeToAdd;
  ModifyMoney([&](PlayerMoney& m) { m.amount += added; });
  // Only regular income feeds the estimate; soaked chunks pass false and stay out of it. The
  // multiplied sum is recorded, not the one passed in.
  if (regular) currSessionHistory.push_back({GameTime::time(), added});
}

void PlayerMoneyController::PayMoney(double pay, const std::string& reason) {
  const double before = amount();
  // Listeners run before the subtraction, so amount() still returns the old value inside them.
  // Whether the player can afford the payment is for the caller to decide.
  onMoneySpent.Invoke(pay, before, reason);
  ModifyMoney([&](PlayerMoney& m) { m.amount -= pay; });
}

Entity PlayerMoneyController::AddMultiplier(double multiplier, float duration) {
  return ECSUtils::CreateEntity(IncomeMultiplier{multiplier}, DurableProcess::Create(duration, 0, true));
}

std::pair<double, float> PlayerMoneyController::GetIncomeMultiplierDuration() {
  // With no active multiplier the result is 1 and FLT_MAX. A 2x with 30 seconds left and a 3x with
  // 10 left give 6 and 10: the time tells how long this exact product lasts.
  double product = 1.0;
  float minRemaining = FLT_MAX;
  ECSUtils::GetAllEntitiesWith<IncomeMultiplier>(scratch_);
  for (Entity e : scratch_) {
    DurableProcess p;
    if (!ECSUtils::TryGetComponent(e, p)) continue;
    if (p.finished()) {
      // Reading the multiplier also clears out finished ones, so a call to this method can change
      // the store.
      ECSUtils::RemoveEntity(e);
      continue;
    }
    product *= ECSUtils::GetComponentData<IncomeMultiplier>(e).multiplier;
    minRemaining = std::min(minRemaining, p.remaining());
  }
  return {product, minRemaining};
}

double PlayerMoneyController::GetDurableIncomeMultiplier() { return GetIncomeMultiplierDuration().first; }

void PlayerMoneyController::DebugMultiply(double multiplier) {
  // Zero or less cannot usefully be multiplied up, so it becomes 1 instead.
  ModifyMoney([&](PlayerMoney& m) { m.amount = m.amount > 0 ? m.amount * multiplier : 1.0; });
}

void PlayerMoneyController::OnUpdate() {
  // Requests made since the last update are merged into one save. The flag is lowered even when
  // autosave is off, so an old request does not fire once it is turned on.
  if (saveRequested_) {
    saveRequested_ = false;
    if (GameRoot* r = root(); r && r->autosaveEnabled()) r->Save();
  }
  UpdateIncome();
  UpdateSoaking();
}

void PlayerMoneyController::UpdateIncome() {
  const float now = GameTime::time();
  const float history = HistoryLength();
  auto& h = currSessionHistory;
  const auto firstKept =
      std::find_if(h.begin(), h.end(), [&](const RegularIncomeHistoryItem& item) { return !(now > item.time + history); });
  h.erase(h.begin(), firstKept);

  const Entity player = PlayerEntity();
  if (player.IsNull() || !ECSUtils::HasComponent<PlayerMoney>(player)) return;
  // A local copy, written back on every update even when income is not recalculated, because the
  // countdown lives in the record.
  PlayerMoney m = ECSUtils::GetComponentData<PlayerMoney>(player);
  m.remainingToUpdate -= deltaTime();
  if (m.remainingToUpdate <= 0) {
    m.remainingToUpdate = IncomeUpdateInterval();
    // Triangular weights: fresh income counts fully, income `history` seconds old not at all.
    double sum = 0;
    for (const RegularIncomeHistoryItem& item : h) {
      // Age is cut to whole seconds, so a payment 2.9 seconds old weighs as if it were 2.
      const auto age = static_cast<float>(static_cast<int>(now - item.time));
      sum += item.amount * static_cast<double>(history - age);
    }
    const float half = history * 0.5f;
    // Dividing by half the history and by the history undoes the weights, and 60 turns seconds
    // into a minute. One fresh payment of 10 in a 60-second history gives 10 * 60 * 60 / 30 / 60 =
    // 20. The test keeps a zero history from dividing by zero.
    m.income = half == 0 ? 0.0 : sum * 60.0 / static_cast<double>(half) / static_cast<double>(history);
  }
  ECSUtils::SetComponentData(player, m);
}

double PlayerMoneyController::ChunkTotal(int32_t chunks, double totalIncome, int32_t particlesCount) {
  // nearbyint rounds halves to even in the default rounding mode.
  return std::nearbyint(static_cast<double>(chunks) * totalIncome / static_cast<double>(particlesCount));
}

MoneySoakTimings PlayerMoneyController::SoakTimings() {
  if (const IMoneySoakTimingsSource* source = soakTimingsSource) return source->timings();
  return {};
}

Entity PlayerMoneyController::AddMoneySoaked(double incomeToAdd, double additionalMultiplier, CurrencyType currency) {
  double boost = incomeAdditionalMultiplier() * GetDurableIncomeMultiplier() * additionalMultiplier;
  // The location's own multiplier is taken out, so that it alone does not make a payout count as a
  // bonus.
  if (auto* locations = Get<Locations::LocationsController>()) boost /= locations->GetMultiplier(locations->currLocationInd());
  MoneySoaking soaking;
  soaking.state = MoneySoaking::State::Explosion;
  soaking.currency = currency;
  // Stored without any multiplier. `additionalMultiplier` affects the bonus mark alone and never
  // the sum paid.
  soaking.totalIncome = incomeToAdd;
  soaking.moneyChunksCompleted = 0;
  // The small margin above 1 keeps rounding in the products and the division from marking a plain
  // payout.
  soaking.bonus = boost > static_cast<double>(1.001f);
  saveRequested_ = true;
  return ECSUtils::CreateEntity(soaking, DurableProcess::Create(SoakTimings().explosionDuration, 0, false));
}

// Entities are removed with their last chunk, so one that exists is still being paid.
bool PlayerMoneyController::AnySoakingUnfinished() { return !ECSUtils::manager().GetEntitiesWith<MoneySoaking>().empty(); }

void PlayerMoneyController::UpdateSoaking() {
  ECSUtils::GetAllEntitiesWith<MoneySoaking>(scratch_);
  if (scratch_.empty()) return;
  const MoneySoakTimings timings = SoakTimings();
  // A copy, because AddMoney below refills scratch_ while looking up the income multipliers.
  const std::vector<Entity> soakings = scratch_;
  for (Entity e : soakings) {
    DurableProcess p;
    if (!ECSUtils::TryGetComponent(e, p)) continue;
    // A record read from a damaged save must neither stall (the coins would replay forever) nor
    // pay more or less than its total.
    if (!std::isfinite(p.elapsed) || !std::isfinite(p.duration)) p = DurableProcess::Create(0);
    // Each payout takes at most one step per update, however much time has passed.
    if (!p.finished()) continue;
    MoneySoaking s = ECSUtils::GetComponentData<MoneySoaking>(e);
    s.moneyChunksCompleted = std::clamp(s.moneyChunksCompleted, 0, timings.particlesCount);
    if (!std::isfinite(s.totalIncome)) {
      platform::Log::Error("A soaked payment of " + std::to_string(s.totalIncome) + " cannot be paid; it is dropped");
      ECSUtils::RemoveEntity(e);
      continue;
    }
    switch (s.state) {
      case MoneySoaking::State::Explosion:
        s.state = MoneySoaking::State::FirstAddingDelay;
        // Shortened by one launch interval, since the next state waits that interval before its
        // first chunk. With a flight of 1 and an interval of 0.1 the waits are 0.9 and 0.1, so the
        // first chunk is paid as the first coin lands.
        p = DurableProcess::Create(timings.particleFlyDuration - timings.timeBetweenParticlesLaunch(), 0, false);
        break;
      case MoneySoaking::State::FirstAddingDelay:
        s.state = MoneySoaking::State::AddingMoney;
        p = DurableProcess::Create(timings.timeBetweenParticlesLaunch(), 0, false);
        break;
      case MoneySoaking::State::AddingMoney:
      // An unknown state value from a stored record is treated as AddingMoney, so the payout still
      // reaches its end.
      default: {
        const double before = ChunkTotal(s.moneyChunksCompleted, s.totalIncome, timings.particlesCount);
        s.moneyChunksCompleted += 1;
        const double after = ChunkTotal(s.moneyChunksCompleted, s.totalIncome, timings.particlesCount);
        // Paying the difference of two rounded totals keeps rounding errors from adding up: 10 in
        // 3 chunks pays 3, 4 and 3. Other currencies go through the same steps without any money
        // being added here.
        if (s.currency == CurrencyType::Soft) AddMoney(after - before, false);
        if (s.moneyChunksCompleted >= timings.particlesCount) {
          ECSUtils::RemoveEntity(e);
          // The last chunk landed: keep the finished payment even if the game dies now.
          saveRequested_ = true;
          // Skips the writes below, which would address an entity that was just removed.
          continue;
        }
        // Restarts the same interval for the next chunk; time beyond the interval is not carried
        // over.
        p.elapsed = 0;
        break;
      }
    }
    // Both are local copies, so the new state and its timer take effect only through these writes.
    ECSUtils::SetComponentData(e, s);
    ECSUtils::SetComponentData(e, p);
  }
}

}  // namespace CorvaneTools::ECSGame::Player::Money
