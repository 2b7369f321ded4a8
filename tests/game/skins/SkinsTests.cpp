/*
 * Exercises skin ownership, prices, progress unlocks and saving, first against the controllers
 * alone and then through the running game. SkinsTest builds a small root from config components,
 * and its accessors work only after Start has set the root pointer. SkinsInGameTest presses the
 * real buttons and compares three places that must agree: the controller's active index, the
 * window's contents and the look shown on the tug. In both, skins are addressed by index, and -1
 * means that no skin was bought or is left to unlock.
 */
#include <gmock/gmock.h>

#include <cctype>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "CorvaneTools/views/Locations/CoreGameView.h"
#include "CorvaneTools/views/Locations/MainMenuWindow.h"
#include "CorvaneTools/views/Skins/SkinsWindow.h"
#include "CorvaneTools/common/Utils.h"
#include "CorvaneTools/settings/BuildMode.h"
#include "CorvaneTools/ui/UI.h"
#include "CorvaneTools/ui/Windows.h"
#include "game/root/KeelhartRoot.h"
#include "game/scenes/GameScenes.h"
#include "game/skins/KeelhartSelectorView.h"
#include "game/skins/KeelhartSkinConfigs.h"
#include "game/money/KeelhartMoneyUi.h"
#include "game/skins/SkinsUi.h"
#include "game/skins/TugSkins.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/PointerEvents.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UIText.h"
#include "game/boats/TugMover.h"
#include "platform/core/Application.h"
#include "platform/core/Engine.h"
#include "platform/core/PlayerPrefs.h"
#include "platform/ecs/World.h"
#include "platform/ui/Input.h"
#include "platform/ui/ScriptedInput.h"
#include "tests/support/HeadlessGameTest.h"
#include "tests/support/TempDir.h"

namespace {

using namespace CorvaneTools::ECSGame;
using namespace Keelhart;

/// The game's root over a scene with `startUnlocked` skins of each kind and the skin balance.
class SkinsTest : public ::testing::Test {
 protected:
  // The world and the data path are set before the engine exists, so anything built later already
  // finds them. The path is a temporary folder owned by this fixture, so a save made in one test
  // cannot reach another.
  void SetUp() override {
    platform::ecs::World::SetActive(&world);
    platform::Application::SetPersistentDataPath(dir.path());
    CorvaneTools::services::BuildModeSettings::UseDefaults();
    engine = std::make_unique<platform::Engine>(platform::EngineDef{0.02});
  }
  // The engine goes first, while its world is still the active one. PlayerPrefs is closed before
  // the fixture's members, and with them the temporary folder, are destroyed.
  void TearDown() override {
    engine.reset();
    platform::PlayerPrefs::Close();
    platform::ecs::World::SetActive(nullptr);
  }
  // Each flag stands for one skin in index order, and true means owned, the opposite of what
  // IsLocked returns. The settings object is filled before the root is created, and the config
  // pointers are kept so that a test can change the balance afterwards.
  void Start(const std::vector<bool>& moneySkins, const std::vector<bool>& progressSkins) {
    // The scope lasts until Start returns, so the settings and the root are both made inside it.
    platform::Engine::BuildScope scope(*engine);
    platform::SceneObject* settings = engine->CreateObject("Settings");
    auto* money = settings->AddComponent<MoneySkinsViewConfig>();
    for (bool owned : moneySkins) money->items.push_back(MoneySkinViewConfig{{nullptr, owned}});
    auto* progress = settings->AddComponent<ProgressSkinsViewConfig>();
    for (bool owned : progressSkins) progress->items.push_back(ProgressSkinViewConfig{{nullptr, owned}, nullptr});
    moneyConfig = settings->AddComponent<KeelhartMoneySkinConfig>();
    progressConfig = settings->AddComponent<KeelhartProgressSkinConfig>();
    root = engine->CreateObject("KeelhartRoot")->AddComponent<KeelhartRoot>();
  }
  [[nodiscard]] KeelhartMoneySkinController& skins() const { return *root->Get<KeelhartMoneySkinController>(); }
  [[nodiscard]] KeelhartProgressSkinController& progress() const { return *root->Get<KeelhartProgressSkinController>(); }
  // The qualified name reads the amount as PlayerMoneyController defines it, whatever a derived
  // class declares under the same name.
  [[nodiscard]] double money() const { return root->money->PlayerMoneyController::amount(); }
  // Money can only be added, so the wanted balance is reached by adding the difference: going from
  // 199 to 200 adds 1. The starting balance therefore need not be zero.
  void SetMoney(double amount) const { root->money->AddMoney(amount - money(), false); }
  [[nodiscard]] std::vector<bool> locked() const {
    std::vector<bool> out;
    for (int i = 0; i < skins().skinsCount(); ++i) out.push_back(skins().IsLocked(i));
    return out;
  }

  // Members are destroyed in reverse order, so the folder outlives the world, and the world
  // outlives the engine.
  test_support::TempDir dir{"kh-skins"};
  platform::ecs::World world{"test"};
  std::unique_ptr<platform::Engine> engine;
  // These pointers are null until Start and refer to objects made through the engine. After the
  // engine is replaced they must not be used until Start has run again.
  KeelhartRoot* root = nullptr;
  KeelhartMoneySkinConfig* moneyConfig = nullptr;
  KeelhartProgressSkinConfig* progressConfig = nullptr;
};

TEST_F(SkinsTest, PricesDoubleWithEverySkinOwnedAndAPurchaseNeedsTheWholePrice) {
  Start({true, false, false, false}, {});
  EXPECT_EQ(skins().activeSkinInd(), 0);
  EXPECT_EQ(skins().unlockedSkinsCount(), 1);
  // The price depends on how many skins are owned, not on which one is bought. None owned costs 0,
  // then 200 doubles per further skin: 24 owned gives 200 x 2^23 = 1677721600. One more doubling
  // would pass the int32 range, so 25 owned is held at INT32_MAX.
  const std::map<int32_t, int32_t> prices = {{0, 0}, {1, 200}, {2, 400}, {3, 800}, {4, 1600}, {24, 1677721600}, {25, INT32_MAX}};
  for (const auto& [owned, price] : prices) EXPECT_EQ(skins().GetSkinPrice(owned), price) << owned << " owned";

  SetMoney(199);
  EXPECT_FALSE(skins().buySkinAvailable());
  EXPECT_EQ(skins().BuyRandomSkin(), -1);
  EXPECT_EQ(money(), 199);
  EXPECT_THAT(locked(), ::testing::ElementsAre(false, true, true, true)) << "too little money buys nothing";

  // A balance equal to the price is enough and leaves exactly zero.
  SetMoney(200);
  const int32_t first = skins().BuyRandomSkin();
  EXPECT_EQ(money(), 0);
  // Skin 0 is already owned and a refusal returns -1, so a real purchase is at least 1. This is an
  // assert because the value is used as an index next.
  ASSERT_GE(first, 1);
  EXPECT_FALSE(skins().IsLocked(first));
  EXPECT_EQ(skins().activeSkinInd(), first) << "the skin bought is put on";
  EXPECT_EQ(skins().nextSkinPrice(), 400);

  // Two skins are owned here, so the purchases cost 400 and then 800, and 50 of the 1250 remains.
  SetMoney(400 + 800 + 50);
  skins().BuyRandomSkin();
  skins().BuyRandomSkin();
  EXPECT_EQ(money(), 50);
  EXPECT_FALSE(skins().anySkinLocked()) << "the last locked skin is the one bought";
  EXPECT_EQ(skins().nextSkinPrice(), 1600);
  // 5000 is more than the 1600 quoted, so the refusal comes from having no locked skin and not
  // from the balance.
  SetMoney(5000);
  EXPECT_EQ(skins().BuyRandomSkin(), -1) << "nothing left to buy";
  EXPECT_EQ(money(), 5000);

  // The controller reads the config at the time of the call, so the change shows at once: 50 x 3 x
  // 3 = 450 for three owned.
  moneyConfig->priceBase = 50;
  moneyConfig->priceMul = 3;
  EXPECT_EQ(skins().GetSkinPrice(3), 450) << "the balance component sets the price";
}

TEST_F(SkinsTest, TheSkinBoughtIsARandomOneOfTheLockedOnes) {
  Start({false, true, false, true, false}, {});
  EXPECT_EQ(skins().activeSkinInd(), 0) << "skin 0 is worn even when it is not owned";
  std::set<int32_t> seen;
  // Fixed seeds make the draws repeatable from run to run, and sixty of them leave ample room for
  // all three locked skins to appear.
  for (uint64_t seed = 1; seed <= 60; ++seed) {
    CorvaneTools::Utils::SetSeed(seed);
    const auto saved = std::vector<bool>{true, false, true, false, true};
    // Each purchase unlocks a skin, so the lock flags are put back before the next draw. Here true
    // means locked, the inverse of the flags given to Start.
    for (int i = 0; i < 5; ++i) ECSUtils::ModifyItem<Skin>(skins().skins(), i, [&](Skin& s) { s.locked = saved[static_cast<size_t>(i)]; });
    SetMoney(1e9);
    const int32_t bought = skins().BuyRandomSkin();
    ASSERT_TRUE(bought == 0 || bought == 2 || bought == 4) << bought;
    seen.insert(bought);
  }
  EXPECT_THAT(seen, ::testing::ElementsAre(0, 2, 4)) << "every locked skin can come up";
}

TEST_F(SkinsTest, ProgressSkinsFillOneAfterAnotherAndADeclinedOneComesBackLast) {
  Start({true}, {true, false, false});
  EXPECT_EQ(progress().skinIndToUnlock(), 1);
  // Equal bounds leave the random draw a single result, so a win gives exactly 25.
  progressConfig->percentsPerLevelMin = progressConfig->percentsPerLevelMax = 25;
  progress().GiveWinProgress();
  EXPECT_EQ(progress().percents(), 25);
  progress().UnlockOrLooseSkin(true);
  EXPECT_EQ(progress().percents(), 25) << "below 100 % nothing changes";
  EXPECT_TRUE(progress().IsLocked(1));

  progress().GiveAdProgress();  // (5 - 1) x 25
  // The stored percentage may pass 100, while the fraction from progress() stops at 1.
  EXPECT_EQ(progress().percents(), 125);
  EXPECT_FLOAT_EQ(progress().progress(), 1.0f);
  // Three cases: the skin being filled reports the clamped fraction, an owned skin counts as full,
  // and a locked skin whose turn has not come reports 0.
  EXPECT_FLOAT_EQ(progress().GetProgress(1), 1.0f);
  EXPECT_FLOAT_EQ(progress().GetProgress(0), 1.0f);
  EXPECT_FLOAT_EQ(progress().GetProgress(2), 0.0f);
  // Declining moves on to the next locked skin and resets the percentage to 0, so the 25 above 100
  // is not carried over.
  progress().UnlockOrLooseSkin(false);
  EXPECT_EQ(progress().skinIndToUnlock(), 2);
  EXPECT_EQ(progress().percents(), 0);
  EXPECT_TRUE(progress().IsLocked(1)) << "declined and lost";
  progress().GiveProgress(100);
  progress().UnlockOrLooseSkin(false);
  EXPECT_EQ(progress().skinIndToUnlock(), 1) << "the declined skin comes round again";

  // Accepting a full skin unlocks it and also puts it on, and then the turn passes to skin 2.
  progress().GiveProgress(100);
  progress().UnlockOrLooseSkin(true);
  EXPECT_FALSE(progress().IsLocked(1));
  EXPECT_EQ(progress().activeSkinInd(), 1);
  EXPECT_EQ(progress().skinIndToUnlock(), 2);
  progress().GiveProgress(100);
  progress().UnlockOrLooseSkin(true);
  EXPECT_EQ(progress().skinIndToUnlock(), -1) << "every skin owned";
  // With no skin to unlock, even a full 100 must leave the worn skin as it was.
  progress().GiveProgress(100);
  progress().UnlockOrLooseSkin(true);
  EXPECT_EQ(progress().activeSkinInd(), 2) << "nothing is left to unlock, nothing changes";

  // With the bounds apart again, repeated draws must stay within 20 to 40, both ends allowed.
  for (int i = 0; i < 200; ++i) {
    progressConfig->percentsPerLevelMin = 20;
    progressConfig->percentsPerLevelMax = 40;
    const int32_t p = progress().GetPercentsPerLevel();
    ASSERT_TRUE(p >= 20 && p <= 40) << p;
  }
}

TEST_F(SkinsTest, ALoadedCollectionGrowsWithTheConfigAndAnUnknownActiveSkinFallsBack) {
  Start({true, false}, {});
  // Index 7 lies outside the two skins here and also outside the four configured after the reload,
  // so the 0 expected at the end is a fallback.
  skins().ActivateSkin(7);
  root->Save();
  // The new engine is built before the old one is destroyed. The data path is unchanged, so the
  // second Start finds the save written above.
  engine = std::make_unique<platform::Engine>(platform::EngineDef{0.02});
  Start({true, false, false, true}, {});
  // Without this check the test could pass on a fresh start that never read the save.
  ASSERT_FALSE(root->firstLaunch());
  // Skins 0 and 1 keep their saved state, while 2 and 3 are new and take theirs from the config: 2
  // locked, 3 owned.
  EXPECT_THAT(locked(), ::testing::ElementsAre(false, true, true, false));
  EXPECT_EQ(skins().activeSkinInd(), 0);
}

/// The real game scene, headless, on a 540 x 960 screen, in a data folder that outlives a restart.
class SkinsInGameTest : public test_support::HeadlessGameTest {
 protected:
  // Goes through the root's current instance on each call, so it stays usable after Restart.
  [[nodiscard]] KeelhartMoneySkinController& skins() const { return *KeelhartRoot::instance->Get<KeelhartMoneySkinController>(); }
  /// The tug's shown look, or -1 when it shows none (or several).
  [[nodiscard]] int TugShows() const {
    auto* tug = engine->FindObjectOfType<TugMover>();
    auto* view = tug ? tug->sceneObject().GetComponentInChildren<KeelhartSkinView>(true) : nullptr;
    if (!view) return -2;
    // Going by the code, -2 means no tug or no skin view, -1 means no look is active, and -3 means
    // two or more are. A single active look gives its index.
    int shown = -1;
    for (size_t i = 0; i < view->skins.size(); ++i)
      if (view->skins[i]->activeSelf()) shown = shown == -1 ? static_cast<int>(i) : -3;
    return shown;
  }
  [[nodiscard]] static SkinsWindow* Window() { return SkinsWindow::Find(); }
};

TEST_F(SkinsInGameTest, TheSkinsButtonOpensTheWindowWhoseUnlockButtonBuysAndWhoseCloseGoesBackToTheMenu) {
  ASSERT_EQ(skins().skinsCount(), TugSkins::kCount);
  EXPECT_THAT(TugShows(), 0);
  auto* menu = Locations::MainMenuWindow::Find();
  ASSERT_TRUE(menu && menu->shown());
  menu->_buttonCustomization->Press();
  Run(1);
  SkinsWindow* w = Window();
  ASSERT_NE(w, nullptr);
  EXPECT_TRUE(w->shown());
  EXPECT_FALSE(menu->shown());
  EXPECT_EQ(w->header->text, "Skins");
  EXPECT_EQ(w->hint->text, "Unlock random skin.");
  MoneySkinTabView& tab = *w->moneyTab;
  ASSERT_EQ(tab.shownItems.size(), static_cast<size_t>(TugSkins::kCount));
  EXPECT_EQ(tab.unlockPriceText->text, "200");
  EXPECT_FALSE(tab.unlockButton->interactable) << "no money yet";

  // 250 covers the first price of 200. The button is checked only after a run, which gives the
  // window time to react to the new balance.
  KeelhartRoot::instance->money->AddMoney(250, false);
  Run(1);
  ASSERT_TRUE(tab.unlockButton->interactable);
  tab.unlockButton->Press();
  Run(2);
  const int bought = skins().activeSkinInd();
  EXPECT_NE(bought, 0);
  EXPECT_EQ(TugShows(), bought) << "the tug wears the new skin at once";
  EXPECT_EQ(tab.unlockPriceText->text, "400");
  EXPECT_TRUE(tab.shownItems[static_cast<size_t>(bought)]->selectionParent->activeSelf());
  EXPECT_FALSE(tab.shownItems[0]->selectionParent->activeSelf());

  // Putting the first skin back on from its slot.
  tab.shownItems[0]->activateButton->Press();
  Run(2);
  EXPECT_EQ(skins().activeSkinInd(), 0);
  EXPECT_EQ(TugShows(), 0);

  w->closeButton->Press();
  Run(1);
  EXPECT_FALSE(w->shown());
  EXPECT_TRUE(menu->shown());
}

TEST_F(SkinsInGameTest, ThePreviewFollowsAnUnlockAndAGreyedUnlockAnswersWithAShakeAndTheCounter) {
  Locations::MainMenuWindow::Find()->_buttonCustomization->Press();
  Run(1);
  // The preview fields belong to the derived window, and the cast gives null if the scene holds
  // another kind.
  auto* w = dynamic_cast<KeelhartSkinsWindow*>(Window());
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->previewName->text, "CLASSIC");
  MoneySkinTabView& tab = *w->moneyTab;
  // The label's box ends well before the price chip begins (best fit keeps the text in its box).
  platform::SceneObject* label = tab.unlockButton->sceneObject().FindChild("Label");
  platform::SceneObject* price = tab.unlockButton->sceneObject().FindChild("Price");
  ASSERT_TRUE(label && price);
  // Layout has to be up to date before the corners are read, otherwise the gap would be measured
  // on stale positions.
  platform::Canvas::EnsureAllLaidOut();
  const float labelRight = static_cast<platform::RectTransform&>(label->transform()).GetWorldCorners()[2].x;
  const float priceLeft = static_cast<platform::RectTransform&>(price->FindChild("Chip")->transform()).GetWorldCorners()[0].x;
  EXPECT_GT(priceLeft - labelRight, 20.0f) << "a gap between UNLOCK and its price";
  auto* feedback = tab.unlockButton->GetComponent<NotEnoughMoneyFeedback>();
  KeelhartMoneyView* counter = KeelhartMoneyView::Current();
  ASSERT_TRUE(feedback && feedback->shake && counter && counter->notEnoughTween);

  // Short of the price: a press reaches the greyed button as the dispatcher delivers it.
  KeelhartRoot::instance->money->AddMoney(150, false);
  Run(1);
  ASSERT_FALSE(tab.unlockButton->interactable);
  // The click goes through the event system instead of Press, so handlers on the object receive it
  // even though the button is not interactable.
  platform::PointerEventData press;
  platform::ExecuteEvents::Execute<platform::IPointerClickHandler>(
      &tab.unlockButton->sceneObject(), [&](platform::IPointerClickHandler& h) { h.OnPointerClick(press); });
  EXPECT_EQ(skins().activeSkinInd(), 0) << "nothing bought";
  EXPECT_TRUE(feedback->shake->enabled());
  EXPECT_TRUE(counter->notEnoughTween->enabled());
  // Long enough for both effects to finish, after which they are expected to have switched
  // themselves off.
  Run(60);
  EXPECT_FALSE(feedback->shake->enabled()) << "a short shake";
  EXPECT_FALSE(counter->notEnoughTween->enabled());

  // With the money the button buys, and the preview shows the skin put on.
  KeelhartRoot::instance->money->AddMoney(100, false);
  Run(1);
  ASSERT_TRUE(tab.unlockButton->interactable);
  platform::ExecuteEvents::Execute<platform::IPointerClickHandler>(
      &tab.unlockButton->sceneObject(), [&](platform::IPointerClickHandler& h) { h.OnPointerClick(press); });
  Run(1);
  const int bought = skins().activeSkinInd();
  ASSERT_NE(bought, 0);
  EXPECT_FALSE(feedback->shake->enabled()) << "a purchase does not shake";
  std::string name = TugSkins::Name(bought);
  // toupper is undefined for negative values, so each char is converted to unsigned char first.
  for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  EXPECT_EQ(w->previewName->text, name);
  EXPECT_EQ(w->preview->sprite, TugSkinIcons::Preview(bought).picture);
}

TEST_F(SkinsInGameTest, TheSkinsWindowHidesTheGameScreenDuringPlay) {
  // The tap is scheduled for the coming frame and starts play, which brings up the game screen.
  input.Tap(engine->frameCount() + 1, {270, 400});
  Run(3);
  auto* screen = Locations::CoreGameView::instance();
  ASSERT_TRUE(screen && screen->shown());
  SkinsWindow::Show();
  Run(1);
  EXPECT_FALSE(screen->shown());
  // Hides the window directly, because its close button leads to the main menu.
  Window()->SetShown(false);
  Run(1);
  EXPECT_TRUE(screen->shown());
}

TEST_F(SkinsInGameTest, TheActiveSkinSurvivesARestartAndTheNextLevelsTugWearsIt) {
  // Unlocking also puts a skin on, so the order matters: 2 comes last and is worn, while 4 stays
  // owned but unworn. The checks after the restart can then tell ownership from wearing.
  skins().UnlockSkin(4);
  skins().UnlockSkin(2);
  Run(1);
  EXPECT_EQ(TugShows(), 2);
  Restart();
  EXPECT_FALSE(KeelhartRoot::instance->firstLaunch());
  EXPECT_EQ(skins().activeSkinInd(), 2);
  EXPECT_FALSE(skins().IsLocked(4));
  EXPECT_TRUE(skins().IsLocked(1));
  EXPECT_EQ(TugShows(), 2) << "the level shows the saved skin";

  KeelhartRoot::instance->levels->DebugChangeLocation(1);
  Run(3);
  ASSERT_EQ(KeelhartRoot::instance->levels->currLocationInd(), 1);
  EXPECT_EQ(TugShows(), 2) << "a new level's tug too";
}

TEST_F(SkinsInGameTest, TheUnlockWindowOwnsTheCompletedSkinForAnAdOrLosesItOnClose) {
  auto& progress = *KeelhartRoot::instance->Get<KeelhartProgressSkinController>();
  ASSERT_EQ(progress.skinIndToUnlock(), 1);
  // The first pass declines skin 1 and the second takes the skin offered next, so the order of the
  // two values matters to the final checks.
  for (bool watched : {false, true}) {
    progress.GiveProgress(100);
    UnlockProgressSkinWindow* w = UnlockProgressSkinWindow::Show();
    ASSERT_NE(w, nullptr);
    Run(2);
    EXPECT_FLOAT_EQ(w->icoFilled->fillAmount, 1.0f);
    EXPECT_FALSE(w->unlockFreeButton->sceneObject().activeSelf()) << "owning it costs an ad";
    // Noted before the window is answered, since either answer moves the turn to another skin.
    const int32_t offered = progress.skinIndToUnlock();
    if (watched)
      w->OnAdWatched();
    else
      w->closeButton->Press();
    Run(2);
    EXPECT_FALSE(w->shown());
    EXPECT_TRUE(Locations::MainMenuWindow::IsShown());
    EXPECT_EQ(progress.IsLocked(offered), !watched);
    EXPECT_EQ(progress.percents(), 0);
  }
  EXPECT_TRUE(progress.IsLocked(1)) << "declined";
  EXPECT_FALSE(progress.IsLocked(2)) << "the next one offered, bought for an ad";
  EXPECT_EQ(progress.skinIndToUnlock(), 1) << "the declined skin is offered again";
}

}  // namespace
