#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <variant>

#include "CorvaneTools/ECSGame/Save/UnversionedWorldData.h"
#include "CorvaneTools/views/Money/MoneySoakEffect.h"
#include "app/DevScenes.h"
#include "app/KeelhartApp.h"
#include "app/scenes/SoakScene.h"
#include "platform/core/Engine.h"

namespace {

using CorvaneTools::ECSGame::UnversionedWorldData;

std::filesystem::path TempDir(const std::string& name) {
  auto d = std::filesystem::temp_directory_path() / ("kh-money-" + std::to_string(::getpid()) + "-" + name);
  std::filesystem::remove_all(d);
  std::filesystem::create_directories(d);
  return d;
}

/// Kills its own process, as a crash or the system would, in the frame it is told.
class KillAtFrame : public platform::Component {
 public:
  // Update acts from this engine frame on, so it must be set when the component is added; the
  // default of 0 would end the process at the first Update.
  long long frame = 0;
  bool requireCoinsInFlight = true;
  // SIGKILL cannot be caught, so no destructor, quit step or last save runs. Only what was already
  // on disk remains, which is the point of the test.
  void Update() override {
    if (sceneObject().engine().frameCount() < frame) return;
    // Only a kill with coins in the air proves anything; exit differently otherwise.
    if (requireCoinsInFlight && CorvaneTools::ui::MoneySoakEffect::instance->countFlying() == 0) ::_exit(3);
    ::raise(SIGKILL);
  }
};

struct SavedMoney {
  // Stays at -1 when the file cannot be loaded or holds no player money, which keeps that apart
  // from a saved balance of 0.
  double amount = -1;
  int soakings = 0;
};

// Components are found by their full stored names, so renaming one of these types in the save
// breaks the lookup. Each entity with a MoneySoaking component counts as one unfinished payment.
SavedMoney ReadSave(const std::filesystem::path& file) {
  SavedMoney out;
  const auto image = UnversionedWorldData::LoadVersionIndependant(file);
  if (!image) return out;
  for (const auto& e : image->entities) {
    if (const auto* m = e.FindComponent("CorvaneTools.ECSGame.Player.Money.PlayerMoney"))
      out.amount = std::get<double>(*m->Find("amount"));
    if (e.FindComponent("CorvaneTools.ECSGame.Player.Money.MoneySoaking")) ++out.soakings;
  }
  return out;
}

nlohmann::json RunAndReport(const std::filesystem::path& dir, long long frames) {
  Keelhart::app::AppOptions o;
  o.headless = true;
  o.frames = frames;
  o.dt = 0.02;
  o.dataDir = (dir / "data").string();
  o.report = (dir / "report.json").string();
  EXPECT_EQ(Keelhart::app::RunKeelhart(o), 0);
  std::ifstream in(o.report);
  return nlohmann::json::parse(in);
}

TEST(MoneyApp, AKillWhileCoinsFlyLosesNoMoneyAndTheNextStartFinishesThePayment) {
  const auto dir = TempDir("kill");
  // The game runs inside the calling process, so the kill needs a child or it would take the test
  // runner with it. The child leaves through _exit on its other paths too, so it never returns
  // into the test framework and runs the remaining tests a second time.
  const pid_t pid = ::fork();
  if (pid == 0) {
    // The soak scene pays 250 in its third frame; 2.6 s later the coins are flying and part of
    // the money has landed.
    Keelhart::app::RegisterDevScene("soak-then-kill", {[](platform::Engine& engine) {
                                                         Keelhart::app::BuildSoakScene(engine);
                                                         engine.CreateObject("Kill")->AddComponent<KillAtFrame>()->frame = 130;
                                                       },
                                                       {}});
    Keelhart::app::AppOptions o;
    o.headless = true;
    o.dt = 0.02;
    o.scene = "soak-then-kill";
    o.dataDir = (dir / "data").string();
    Keelhart::app::RunKeelhart(o);
    ::_exit(4);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  // Exit code 3 means no coins were in the air at the chosen frame, 4 that the game returned
  // before the kill.
  ASSERT_TRUE(WIFSIGNALED(status)) << "exit code " << (WIFEXITED(status) ? WEXITSTATUS(status) : -1);
  ASSERT_EQ(WTERMSIG(status), SIGKILL);

  // What the disk holds: the payment, unfinished, and the money from before it.
  const SavedMoney saved = ReadSave(dir / "data" / "SaveWorld.dat");
  EXPECT_EQ(saved.soakings, 1);
  // Still 0 although coins have landed: their sum existed only in the killed process. The saved
  // payment must therefore stand for the full 250, or the next start would come out short.
  EXPECT_EQ(saved.amount, 0);

  // The next start (the game itself) pays it all, and the counter shows it.
  const nlohmann::json report = RunAndReport(dir, 300);
  EXPECT_EQ(report["money"]["amount"], 250);
  EXPECT_EQ(report["money"]["shown"], "250");
  const SavedMoney after = ReadSave(dir / "data" / "SaveWorld.dat");
  EXPECT_EQ(after.soakings, 0);
  EXPECT_EQ(after.amount, 250);

  // And once more: nothing is paid twice.
  EXPECT_EQ(RunAndReport(dir, 10)["money"]["amount"], 250);
  std::filesystem::remove_all(dir);
}

// Stops at the same frame as the kill, but by the normal way out, which saves the landed part. The
// open payment must then shrink by that part: had 100 landed, the next start would owe 150, and
// paying 250 again would end at 350.
TEST(MoneyApp, QuittingMidPaymentKeepsWhatLandedAndTheRestFollowsAfterTheNextStart) {
  const auto dir = TempDir("quit");
  Keelhart::app::AppOptions o;
  o.headless = true;
  o.frames = 130;
  o.dt = 0.02;
  o.scene = "soak";
  o.dataDir = (dir / "data").string();
  ASSERT_EQ(Keelhart::app::RunKeelhart(o), 0);
  const SavedMoney saved = ReadSave(dir / "data" / "SaveWorld.dat");
  EXPECT_EQ(saved.soakings, 1);
  EXPECT_GT(saved.amount, 0);
  EXPECT_LT(saved.amount, 250);
  EXPECT_EQ(RunAndReport(dir, 300)["money"]["amount"], 250);
  std::filesystem::remove_all(dir);
}

/// The saved level index, or -1 when the save has none.
int SavedLevelIndex(const std::filesystem::path& file) {
  const auto image = UnversionedWorldData::LoadVersionIndependant(file);
  if (!image) return -1;
  for (const auto& e : image->entities)
    if (const auto* l = e.FindComponent("CorvaneTools.ECSGame.Locations.LocationsData"))
      return std::get<int32_t>(*l->Find("currLocationInd"));
  return -1;
}

// The bot wins level 1 with seed 3 and taps NEXT at about frame 2415; the 50 coins land until
// about frame 2628 and the window closes a few frames later. Quit at any moment, the world on
// disk holds the payout and the move past the level together or neither, and the next start
// shows the menu of the level it names with the money it holds.
TEST(MoneyApp, QuittingWhileAWinsCoinsFlyKeepsThePayoutWithTheMovePastTheLevel) {
  struct Case {
    long long quitAt;
    int32_t index;
    double money;
  };
  for (const Case& c : {Case{2400, 0, 0}, Case{2425, 1, 50}, Case{2500, 1, 50}, Case{2600, 1, 50}, Case{2630, 1, 50}}) {
    SCOPED_TRACE("quit at frame " + std::to_string(c.quitAt));
    const auto dir = TempDir("win-" + std::to_string(c.quitAt));
    Keelhart::app::AppOptions o;
    o.headless = true;
    o.autoplay = true;
    o.levels = 2;
    o.frames = c.quitAt;
    o.dt = 0.02;
    o.seed = 3;
    o.dataDir = (dir / "data").string();
    o.report = (dir / "report.json").string();
    ASSERT_EQ(Keelhart::app::RunKeelhart(o), 0);
    const nlohmann::json quit = nlohmann::json::parse(std::ifstream(o.report));
    ASSERT_EQ(quit["autoplay"].size(), 1u);
    ASSERT_EQ(quit["autoplay"][0]["result"], "win");
    ASSERT_EQ(quit["level"]["state"], "win") << "the quit came while the win window was up";
    EXPECT_EQ(SavedLevelIndex(dir / "data" / "SaveWorld.dat"), c.index);

    const nlohmann::json next = RunAndReport(dir, 300);
    EXPECT_EQ(next["money"]["amount"], c.money);
    EXPECT_EQ(next["level"]["index"], c.index);
    EXPECT_EQ(next["level"]["state"], "inMenu");
    std::filesystem::remove_all(dir);
  }
}

TEST(MoneyApp, ReportHasTheMoneyAndTheCountersText) {
  const auto dir = TempDir("report");
  const nlohmann::json report = RunAndReport(dir, 3);
  ASSERT_TRUE(report["money"].is_object());
  EXPECT_EQ(report["money"]["amount"], 0);
  // The amount is compared as a number, the counter as the text on screen, so formatting is
  // checked separately from the balance.
  EXPECT_EQ(report["money"]["shown"], "0");
  EXPECT_EQ(report["money"]["income"], 0);
  std::filesystem::remove_all(dir);
}

}  // namespace
