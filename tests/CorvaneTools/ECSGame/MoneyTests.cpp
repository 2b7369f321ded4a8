/*
 * Checks the player's money from number formatting to the coin effect. A soaked payment is an
 * entity that `PlayerMoneyController` pays out in whole chunks, one per coin, timed to the landing
 * of the coins in `MoneySoakEffect`; the view counts up behind the amount and bumps per coin.
 * `MoneyTest::Start` builds the optional effect and view first, then the root, then runs one
 * frame. Frames last 20 ms, so frame counts translate directly into seconds. Static state, such as
 * the start money and the ad callback, is reset by the fixture around each test.
 */
#include <gmock/gmock.h>

#include <cfloat>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "CorvaneTools/ECSGame/DurableProcess.h"
#include "CorvaneTools/ECSGame/GameTime.h"
#include "CorvaneTools/ECSGame/ECSUtils.h"
#include "CorvaneTools/ECSGame/Player/Money/MoneySoaking.h"
#include "CorvaneTools/ECSGame/Player/Money/MoneyText.h"
#include "CorvaneTools/ECSGame/Player/Money/PlayerMoneyController.h"
#include "CorvaneTools/ECSGame/Player/PlayerController.h"
#include "CorvaneTools/views/Money/MoneySoakEffect.h"
#include "CorvaneTools/views/Money/PlayerCurrencyView.h"
#include "RootFixture.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Input.h"
#include "platform/ui/UIFactory.h"
#include "platform/ui/UIText.h"

namespace {

using namespace CorvaneTools::ECSGame;
using namespace CorvaneTools::ECSGame::Player::Money;
using CorvaneTools::ui::MoneySoakEffect;
using CorvaneTools::ui::PlayerMoneyView;
using testing_root::RootFixture;
using testing_root::TestRoot;

// ---- texts ----

TEST(MoneyText, ToStringWithSuffixes) {
  // Below 10000, and for negative numbers, the value is written out whole. From 10000 up it is
  // scaled to a suffix and kept to four significant digits without trailing zeros, so 1234567
  // becomes 1.235M. The suffix is picked before rounding, which is why 999999 reads 1000K and not
  // 1M.
  struct Case {
    double value;
    const char* text;
  };
  const Case cases[] = {
      {9999, "9999"},        {15000, "15K"},      {123456, "123.5K"},  {1234567, "1.235M"}, {2.5e9, "2.5B"},
      {10000, "10K"},        {999999, "1000K"},   {0, "0"},            {-42, "-42"},        {-123456, "-123456"},
      // Halves to even, below 10000 through a 32-bit float: 1.4999999999 is 1.5f there.
      {2.5, "2"},            {3.5, "4"},          {-2.5, "-2"},        {1.4999999999, "2"}, {9999.4, "9999"},
      {9999.5, "10000"},
      // Halves to even in the decimals (10.125 and 10.375 are exact in binary).
      {10125, "10.12K"},     {10375, "10.38K"},
      // Every suffix.
      {1.5e3, "1500"},       {1.5e6, "1.5M"},     {1.5e9, "1.5B"},     {1.5e12, "1.5T"},    {1.5e15, "1.5aa"},
      {1.5e18, "1.5ab"},     {1.5e21, "1.5ac"},   {1.5e24, "1.5ad"},   {1.5e27, "1.5ae"},   {1.5e30, "1.5af"},
      {1.5e33, "1.5ag"},     {1.5e36, "1.5ai"},   {1.5e39, "1.5ak"},   {1.5e42, "1.5MTTT"}, {1.5e45, "1.5BTTT"},
      {1.5e48, "1.5TTTT"},   {1.5e4, "15K"},      {150e3, "150K"},
      // Past the list the exponent stays.
      {2e51, "2e+51"},
      {std::numeric_limits<double>::quiet_NaN(), "NaN"},
      {std::numeric_limits<double>::infinity(), "Infinity"},
      {-std::numeric_limits<double>::infinity(), "-Infinity"},
  };
  for (const Case& c : cases) EXPECT_EQ(MoneyText::ToStringWithSuffixes(c.value), c.text) << "value " << c.value;
  // The flag puts a dollar sign in front; the number is formatted in the same way with or without
  // it.
  EXPECT_EQ(MoneyText::ToShownMoney(12, true), "$12");
  EXPECT_EQ(MoneyText::ToShownMoney(12, false), "12");
  EXPECT_EQ(MoneyText::ToShownMoney(123456, true), "$123.5K");
}

TEST(MoneyChunks, ChunksAreWholeAndAddUpToTheRoundedTotal) {
  // A chunk is the difference between two neighbouring running totals, and it is the totals that
  // are rounded. For 100 in 3 they are 0, 33, 67 and 100, giving 33, 34 and 33. Rounding the
  // chunks on their own would give 33 three times and lose 1.
  auto chunks = [](double total, int n) {
    std::vector<double> out;
    for (int k = 1; k <= n; ++k)
      out.push_back(PlayerMoneyController::ChunkTotal(k, total, n) - PlayerMoneyController::ChunkTotal(k - 1, total, n));
    return out;
  };
  EXPECT_THAT(chunks(100, 3), ::testing::ElementsAre(33, 34, 33));
  EXPECT_THAT(chunks(100, 10), ::testing::Each(10.0));
  EXPECT_THAT(chunks(0.5, 1), ::testing::ElementsAre(0));
  EXPECT_THAT(chunks(2.5, 1), ::testing::ElementsAre(2));  // halves to even
  double sum = 0;
  for (double c : chunks(12345.5, 20)) sum += c;
  // The differences cancel out down to the last running total, and 12345.5 rounds to the even
  // 12346.
  EXPECT_EQ(sum, 12346);
}

// ---- the controller in a running root ----

class TestMoneyController : public PlayerMoneyController {
 public:
  // Read while the world is being created, so a test has to set it before `Start`. It is static
  // because the root constructs the controller itself.
  static inline double startMoney = 0;
  // The start money is set after the base has created its default data.
  void InitDefault() override {
    PlayerMoneyController::InitDefault();
    SetStartMoney(startMoney);
  }
};

/// A counter that counts its bumps (a desktop has no vibration to count).
class CountingMoneyView : public PlayerMoneyView {
 public:
  int bumps = 0;
  void Bump() override {
    ++bumps;
    PlayerMoneyView::Bump();
  }
};

/// A root with the process system, the player and the money; optionally the coin effect with
/// `coins` coins and a money counter (a 1080 x 1920 canvas), built before the root as the game does.
class MoneyTest : public RootFixture {
 protected:
  void SetUp() override {
    RootFixture::SetUp();
    // Static, so a value left by an earlier test would otherwise carry over.
    TestMoneyController::startMoney = 0;
    platform::Screen::SetSize(1080, 1920);
    TestRoot::declare = [](ControllerList& list) {
      list.Add<DurableProcessSystem, AbstractDurableProcessSystem<DurableProcess>>();
      list.Add<Player::PlayerController>();
      list.Add<TestMoneyController, PlayerMoneyController>();
      list.AddNotInstantiable<AbstractDurableProcessSystem<DurableProcess>>();
      // Declares the order through the base type, so it holds for the derived controller as well:
      // money updates after the player.
      list.AddNotInstantiable<PlayerMoneyController>().UpdateAfter<Player::PlayerController>();
    };
  }
  void TearDown() override {
    // A test may install a callback that refers to its own local variables. Those are gone by now,
    // so the callback is dropped before the base teardown and the next test.
    MoneySoakEffect::isAdShowing = nullptr;
    RootFixture::TearDown();
  }

  // With 0 coins neither the effect nor the view is built and both pointers stay null; such tests
  // must not touch them.
  void Start(int coins) {
    if (coins > 0) {
      platform::Engine::BuildScope scope(*engine);
      platform::Canvas* canvas = platform::UIFactory::CreateCanvas(*engine, "Canvas");
      auto& counterRect = platform::UIFactory::CreateRect(&canvas->sceneObject(), "Counter", {300, 100}, {300, 800});
      view = counterRect.sceneObject().AddComponent<CountingMoneyView>();
      view->money = platform::UIFactory::CreateLabel(&counterRect.sceneObject(), "Amount", "", 60, {200, 100});
      // Keeps the counter's text to the bare number, which the tests compare.
      view->dollarSign = false;
      auto* tween = counterRect.sceneObject().AddComponent<CorvaneTools::ui::TweenScale>();
      tween->tgt = &counterRect.sceneObject();
      view->moneyIcoTween = tween;
      effect = MoneySoakEffect::Build(canvas->sceneObject(), coins);
    }
    root = MakeRoot();
    money = root->Get<PlayerMoneyController>();
    // Runs the first update, so tests start after the initial income estimate has been made.
    engine->Frame();
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) engine->Frame();
  }
  /// Runs `seconds` of 20 ms frames and returns every change of the amount, in order.
  std::vector<double> Deltas(float seconds) {
    std::vector<double> out;
    double last = money->amount();
    // Rounding guards the frame count against a quotient that falls just under a whole number,
    // which truncation would cut by one frame.
    for (int i = 0; i < static_cast<int>(std::lround(seconds / 0.02f)); ++i) {
      engine->Frame();
      // Compares once per frame, so two chunks paid within the same frame would show up as one
      // larger entry.
      if (money->amount() != last) out.push_back(money->amount() - last);
      last = money->amount();
    }
    return out;
  }
  // Game time of the root in seconds, not wall time.
  [[nodiscard]] float Now() const { return root->time(); }

  TestRoot* root = nullptr;
  PlayerMoneyController* money = nullptr;
  MoneySoakEffect* effect = nullptr;
  CountingMoneyView* view = nullptr;
};

TEST_F(MoneyTest, NewWorldHasNoMoneyAndNoIncome) {
  Start(0);
  EXPECT_EQ(money->amount(), 0);
  EXPECT_EQ(money->income(), 0);
  EXPECT_EQ(PlayerMoneyController::instance(), money);
  EXPECT_EQ(PlayerMoneyController::GetData().remainingToUpdate, 10.0f);  // estimated at the first update
}

TEST_F(MoneyTest, ADeadEngineLeavesNoControllerBehind) {
  Start(0);
  ASSERT_EQ(PlayerMoneyController::instance(), money);
  engine.reset();
  // `instance()` is static and would outlive the controller, so it has to be cleared when the
  // engine destroys the root. `root` and `money` dangle from here on and must not be used.
  EXPECT_EQ(PlayerMoneyController::instance(), nullptr);
}

TEST_F(MoneyTest, SoakedPaymentsAddOneChunkPerCoin) {
  Start(3);
  ASSERT_EQ(effect->particlesCount(), 3);
  // The counting phase of 1.7 s is divided evenly among the coins.
  EXPECT_NEAR(effect->timeBetweenParticlesLaunch(), 1.7f / 3, 1e-6);
  money->AddMoneySoaked(100);
  EXPECT_THAT(Deltas(5), ::testing::ElementsAre(33, 34, 33));
  EXPECT_EQ(money->amount(), 100);
  EXPECT_TRUE(ECSUtils::GetAllEntitiesWith<MoneySoaking>().empty());
}

TEST_F(MoneyTest, WithoutAnEffectThePaymentUsesTheInitialTimingsOfTenCoins) {
  Start(0);
  money->AddMoneySoaked(100);
  // Without an effect to supply the number of coins, the payment falls back to ten chunks.
  EXPECT_THAT(Deltas(5), ::testing::ElementsAre(10, 10, 10, 10, 10, 10, 10, 10, 10, 10));
}

TEST_F(MoneyTest, ChunksLandWhenTheirCoinsArrive) {
  Start(10);
  const float start = Now();
  money->AddMoneySoaked(90);
  std::vector<float> landed;
  double last = 0;
  for (int i = 0; i < 250; ++i) {
    engine->Frame();
    if (money->amount() != last) landed.push_back(Now() - start);
    last = money->amount();
  }
  // Ten separate changes: with gaps of 0.17 s and frames of 20 ms, no two chunks share a frame.
  ASSERT_EQ(landed.size(), 10u);
  const float between = 1.7f / 10;
  // The first coin lands after the burst and one flight, the last one launch gap before the end
  // of the counting; each phase may take up to a frame longer.
  EXPECT_NEAR(landed[0], 2.3f, 0.07f);
  // Each launch gap of 0.17 s takes 9 frames of 20 ms.
  EXPECT_NEAR(landed[9], 4.0f - between, 9 * 0.02f + 0.02f);
  // Money must not appear before its coin arrives; the small margin covers float rounding only.
  EXPECT_GE(landed[0], 2.3f - 1e-4f);
}

TEST_F(MoneyTest, SmallPaymentRoundsAwayAndIsNotABonus) {
  Start(1);
  // With one coin the single chunk is 0.5, which rounds half to even and becomes 0. The payment
  // still runs its course and its entity is removed.
  const Entity e = money->AddMoneySoaked(0.5);
  EXPECT_FALSE(ECSUtils::GetComponentData<MoneySoaking>(e).bonus);
  EXPECT_TRUE(Deltas(5).empty());
  EXPECT_EQ(money->amount(), 0);
  EXPECT_FALSE(ECSUtils::Exists(e));
}

TEST_F(MoneyTest, RunningMultiplierDoublesEachChunkAndMarksTheBonus) {
  Start(10);
  // Lasts 100 s, far longer than the payment, so it applies to each of the ten chunks.
  money->AddMultiplier(2, 100);
  const Entity e = money->AddMoneySoaked(50);
  EXPECT_TRUE(ECSUtils::GetComponentData<MoneySoaking>(e).bonus);
  EXPECT_EQ(ECSUtils::GetComponentData<MoneySoaking>(e).totalIncome, 50);  // applied per chunk
  Frames(3);
  EXPECT_TRUE(effect->bonusParent->activeSelf());
  // Each chunk is 50 / 10 = 5, doubled to 10 when it is paid. `Each` also accepts an empty list,
  // so the total below is what proves that the chunks were paid.
  EXPECT_THAT(Deltas(5), ::testing::Each(10.0));
  EXPECT_EQ(money->amount(), 100);
}

TEST_F(MoneyTest, HardPaymentPlaysItsCoinsAndAddsNothing) {
  Start(3);
  // The payment goes through the same coin animation, but hard currency does not enter this
  // balance. The bumps come from landing coins and so still number three.
  money->AddMoneySoaked(100, 1, CurrencyType::Hard);
  Frames(3);
  EXPECT_TRUE(effect->isPlaying());
  EXPECT_EQ(effect->particleSystem->sprite, effect->hardSprite);
  EXPECT_TRUE(Deltas(5).empty());
  EXPECT_EQ(money->amount(), 0);
  EXPECT_FALSE(effect->isPlaying());
  EXPECT_EQ(view->bumps, 3);
}

TEST_F(MoneyTest, PayMoneyTellsTheAmountBeforeAndMayGoNegative) {
  TestMoneyController::startMoney = 30;
  Start(0);
  std::vector<std::tuple<double, double, std::string>> spent;
  // The handler receives the price, the balance before paying and the reason, which is empty when
  // the caller gives none.
  money->onMoneySpent.Subscribe([&](double pay, double before, std::string reason) { spent.emplace_back(pay, before, reason); });
  money->PayMoney(10, "skin");
  money->PayMoney(50);
  // 30 - 10 - 50 = -30: paying does not check whether the balance covers the price.
  EXPECT_EQ(money->amount(), -30);
  EXPECT_THAT(spent, ::testing::ElementsAre(std::make_tuple(10.0, 30.0, std::string("skin")),
                                            std::make_tuple(50.0, 20.0, std::string())));
}

TEST_F(MoneyTest, DebugMultiply) {
  Start(0);
  // Multiplying 0 would leave it at 0, so the result is raised to 1. That gives the following
  // factors something to work on: 1, 10, 100, then back to 10.
  money->DebugMultiply(0.1);
  EXPECT_EQ(money->amount(), 1);
  money->DebugMultiply(10);
  money->DebugMultiply(10);
  EXPECT_EQ(money->amount(), 100);
  money->DebugMultiply(0.1);
  EXPECT_DOUBLE_EQ(money->amount(), 10);
}

TEST_F(MoneyTest, MultipliersMultiplyUntilTheirTimeIsUp) {
  Start(0);
  // With no multiplier running the product is neutral and the time left is the largest float,
  // which stands for no limit.
  EXPECT_EQ(money->GetIncomeMultiplierDuration(), std::make_pair(1.0, FLT_MAX));
  money->AddMultiplier(2, 1);
  const Entity longer = money->AddMultiplier(3, 10);
  Frames(1);
  auto [product, remaining] = money->GetIncomeMultiplierDuration();
  EXPECT_EQ(product, 6);
  // The time left is that of the multiplier ending first: 1 s less one frame of 20 ms. After that
  // the product of 6 no longer holds.
  EXPECT_NEAR(remaining, 0.98f, 1e-4);
  // `AddMoney` applies the running product, so 10 is credited as 60.
  money->AddMoney(10, false);
  EXPECT_EQ(money->amount(), 60);
  Frames(60);  // the first one ran out
  EXPECT_EQ(money->GetDurableIncomeMultiplier(), 3);
  // The expired multiplier's entity is removed, not just ignored in the product.
  EXPECT_EQ(ECSUtils::GetAllEntitiesWith<IncomeMultiplier>(), std::vector<Entity>{longer});
}

TEST_F(MoneyTest, MultiplierViewShowsTheRunningProductAndTheTimeLeft) {
  Start(0);
  platform::SceneObject* holder = engine->CreateObject("Multiplier");
  auto* multiplierView = holder->AddComponent<CorvaneTools::ui::IncomeMultiplierView>();
  platform::SceneObject* active = engine->CreateObject("Active", holder);
  multiplierView->activeParent = active;
  multiplierView->multiplierLabel = active->AddComponent<platform::UIText>();
  multiplierView->remainingTime = engine->CreateObject("Time", active)->AddComponent<platform::UIText>();
  Frames(2);
  EXPECT_FALSE(active->activeSelf());
  // The label rounds 2.4 to x2. Two frames later 64.96 s remain, and the display drops the
  // fraction to show 1 m 4 s.
  money->AddMultiplier(2.4, 65);
  Frames(2);
  EXPECT_TRUE(active->activeSelf());
  EXPECT_EQ(multiplierView->multiplierLabel->text, "x2");
  EXPECT_EQ(multiplierView->remainingTime->text, "(1 m 4 s)");
  Frames(66 * 50);
  EXPECT_FALSE(active->activeSelf());
  // Decades: the years alone pass what a 32-bit count of seconds holds.
  constexpr float kYear = 31536000, kDay = 86400;
  // 80 years of 365 days are 2,522,880,000 s, more than the 2,147,483,647 a signed 32-bit integer
  // holds. The 45 days are shown as one month of 30 days and 15 days.
  money->AddMultiplier(2, 80 * kYear + 45 * kDay);
  Frames(2);
  EXPECT_EQ(multiplierView->remainingTime->text, "(80 y 1 m 15 d)");
}

TEST_F(MoneyTest, SteadyRegularIncomeIsEstimatedPerMinute) {
  Start(0);
  // 5 a second, added every frame, for 40 s: the estimate reads about 300 a minute.
  for (int i = 0; i < 2000; ++i) {
    // The second argument marks the money as regular income, which feeds the estimate. 0.1 per
    // frame at 50 frames a second is 5 a second, or 300 a minute.
    money->AddMoney(5 * 0.02, true);
    engine->Frame();
  }
  EXPECT_NEAR(money->income(), 300, 300 * 0.05);
  // The oldest item is about 30 s old or older, so trimming the history has not cut into the
  // window that the estimate needs.
  EXPECT_LE(PlayerMoneyController::currSessionHistory.front().time + 30.0f, Now() + 0.02f);
  // Without income the estimate fades to nothing within the history length.
  Frames(2000);
  EXPECT_EQ(money->income(), 0);
}

TEST_F(MoneyTest, AnInitedWorldEstimatesFromTheMoneyOwned) {
  TestMoneyController::startMoney = 300;
  Start(0);
  // Three items of 100 at ages 0, 10 and 20 s of a 30 s history.
  ASSERT_EQ(PlayerMoneyController::currSessionHistory.size(), 3u);
  EXPECT_EQ(PlayerMoneyController::currSessionHistory[1].amount, 100);
  // An item's weight is 30 minus its age, so the items weigh 30, 20 and 10. The weighted sum of
  // 6000 is divided by the mean weight of 15 and the window of 30 s, then multiplied by 60, which
  // gives 800 a minute.
  EXPECT_NEAR(money->income(), (100.0 * 30 + 100.0 * 20 + 100.0 * 10) * 60 / 15 / 30, 1e-9);
}

TEST_F(MoneyTest, CounterCatchesUpWithoutOvershootingAndBumpsPerCoin) {
  Start(20);
  Frames(10);
  money->AddMoneySoaked(250);
  double previousShown = 0;
  for (int i = 0; i < 260; ++i) {
    engine->Frame();
    // Checked after every frame: the counter may lag behind the real amount but must not run ahead
    // of it or go back.
    EXPECT_LE(view->shownValue(), money->amount());
    EXPECT_GE(view->shownValue(), previousShown);
    previousShown = view->shownValue();
  }
  EXPECT_EQ(money->amount(), 250);
  EXPECT_EQ(view->shownValue(), 250);
  EXPECT_EQ(view->money->text, "250");
  // The bumps follow the coins, not the changes of the number: twenty coins give twenty bumps.
  EXPECT_EQ(view->bumps, 20);
}

TEST_F(MoneyTest, IncomeLabelFollowsTheEstimate) {
  TestMoneyController::startMoney = 300;
  Start(3);
  // The label is attached after the start, so the view has to pick it up in the frames that
  // follow.
  view->income = platform::UIFactory::CreateLabel(&view->sceneObject(), "Income", "", 40, {200, 60});
  Frames(10);
  EXPECT_EQ(view->income->text, "+800 /min");  // from the money owned at start
  view->dollarSign = true;
  // Sets the label directly, without waiting for a new estimate. The plus sign comes before the
  // dollar sign.
  view->ShowIncome(1234567);
  EXPECT_EQ(view->income->text, "+$1.235M /min");
  EXPECT_EQ(view->shownIncome(), 1234567);
}

TEST_F(MoneyTest, EffectPlaysFromTheFrameOfThePaymentForAboutFourSeconds) {
  Start(20);
  EXPECT_FALSE(MoneySoakEffect::IsPlaying());
  money->AddMoneySoaked(100);
  // Taken before the first frame, so the measured time includes the frame in which the effect
  // starts.
  const float start = Now();
  engine->Frame();
  EXPECT_TRUE(MoneySoakEffect::IsPlaying());
  while (MoneySoakEffect::IsPlaying() && Now() - start < 10) engine->Frame();
  // 2 s of burst, 20 launches 0.085 s apart, the last flight's 0.3 s, plus frame rounding (each
  // 0.085 s gap takes 5 frames of 20 ms).
  EXPECT_GE(Now() - start, 2 + 19 * 0.085f + 0.3f);
  // Allows 0.1 s for each of the 19 gaps, that is 5 whole frames in place of 0.085 s, plus two
  // frames of slack.
  EXPECT_LE(Now() - start, 2 + 19 * 0.1f + 0.3f + 0.04f);
  EXPECT_EQ(effect->countFlying(), 0);
  EXPECT_EQ(effect->particleSystem->particleCount(), 0);
}

TEST_F(MoneyTest, LaunchesWaitWhileAnAdShows) {
  Start(10);
  bool adShowing = false;
  MoneySoakEffect::isAdShowing = [&] { return adShowing; };
  money->AddMoneySoaked(100);
  Frames(125);  // 2.5 s: the coins are flying
  auto hidden = [&] {
    int n = 0;
    // A landed coin is hidden by setting its size to 0 and stays in the list, so counting zero
    // sizes counts the landings.
    for (int i = 0; i < effect->particleSystem->particleCount(); ++i) n += effect->particleSystem->particle(i).startSize == 0 ? 1 : 0;
    return n;
  };
  adShowing = true;
  // 20 frames are 0.4 s, longer than the 0.3 s flight, so coins launched before the ad have landed
  // by now.
  Frames(20);
  const int landedDuringAd = hidden();
  EXPECT_GT(landedDuringAd, 0);
  EXPECT_LT(landedDuringAd, 10);
  Frames(250);  // longer than a coin lives: held coins do not die
  EXPECT_EQ(hidden(), landedDuringAd);  // nothing launched while the ad showed
  EXPECT_EQ(effect->particleSystem->particleCount(), 10);
  EXPECT_TRUE(effect->isPlaying());
  adShowing = false;
  // 3 s are enough for the remaining launches, at most ten gaps of 0.18 s, and the last flight.
  Frames(150);
  EXPECT_FALSE(effect->isPlaying());
  EXPECT_EQ(view->bumps, 10);
}

TEST_F(MoneyTest, SecondPaymentDuringTheFirstIsPaidWithoutCoins) {
  Start(5);
  money->AddMoneySoaked(100);
  Frames(150);  // the first is past its burst
  // The effect is still busy with the first payment. The second one must neither restart it nor
  // wait for coins that will not come; its money arrives all the same.
  money->AddMoneySoaked(50);
  Frames(400);
  EXPECT_EQ(money->amount(), 150);
  EXPECT_FALSE(effect->isPlaying());
}

TEST_F(MoneyTest, DamagedPaymentRecordsPayTheirTotalOnceOrNothing) {
  Start(4);
  Frames(1);
  MoneySoaking chunksBelowZero;
  chunksBelowZero.state = MoneySoaking::State::AddingMoney;
  chunksBelowZero.totalIncome = 40;
  // A count this far below zero must not lead to a thousand extra chunks: the record pays its 40
  // once.
  chunksBelowZero.moneyChunksCompleted = -1000;
  // A duration that is not a number makes comparisons with it false, so waiting for the process to
  // finish could otherwise last forever.
  ECSUtils::CreateEntity(chunksBelowZero, DurableProcess::Create(std::numeric_limits<float>::quiet_NaN()));
  MoneySoaking notANumber;
  // An infinite total would spoil the balance for good, so this record is removed without paying
  // anything.
  notANumber.totalIncome = std::numeric_limits<double>::infinity();
  ECSUtils::CreateEntity(notANumber, DurableProcess::Create(0.1f));
  Frames(300);
  EXPECT_EQ(money->amount(), 40);
  EXPECT_TRUE(ECSUtils::GetAllEntitiesWith<MoneySoaking>().empty());
  EXPECT_FALSE(effect->isPlaying());
}

TEST_F(MoneyTest, PaymentStartAndEndAreSaved) {
  Start(3);
  const int before = root->saves;
  money->AddMoneySoaked(100);
  Frames(1);
  // Saved when the payment begins and again when it ends. The three chunks in between cause no
  // saves of their own, so the total rises by exactly two.
  EXPECT_EQ(root->saves, before + 1);
  Frames(250);
  EXPECT_EQ(root->saves, before + 2);
}

}  // namespace
