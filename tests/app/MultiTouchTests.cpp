#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "app/KeelhartApp.h"
#include "platform/ui/ScriptedInput.h"

namespace {

nlohmann::json Play(platform::ScriptedInput& script, long long frames, const std::string& name) {
  const auto dir = std::filesystem::temp_directory_path() / ("kh-touch-" + std::to_string(::getpid()) + "-" + name);
  std::filesystem::remove_all(dir);
  Keelhart::app::AppOptions o;
  o.headless = true;
  o.frames = frames;
  o.dt = 0.02;
  o.seed = 1;
  o.dataDir = (dir / "data").string();
  o.report = (dir / "report.json").string();
  o.script = &script;
  EXPECT_EQ(Keelhart::app::RunKeelhart(o), 0);
  std::ifstream in(o.report);
  nlohmann::json r = nlohmann::json::parse(in, nullptr, false);
  std::filesystem::remove_all(dir);
  return r;
}

// Two fingers: the first steers, a second one's drag does not, and its tap on the pause button
// pauses the game while the first is still down.
TEST(MultiTouchTest, TheJoystickFollowsTheFirstFingerAndASecondFingersTapReachesTheUi) {
  const glm::vec2 pause{487, 960 - 92};  // the pause button of a 540x960 screen (y up)
  platform::ScriptedInput two;
  two.Tap(5, {270, 480}, 0);
  two.Press(40, {270, 300}, 0);
  for (int i = 1; i <= 20; ++i) two.Move(40 + i, {270 + 8 * i, 300}, 0);
  two.Drag(50, {150, 200}, {20, 200}, 20, 1);
  two.Tap(150, pause, 1);
  two.Release(170, {430, 300}, 0);
  const nlohmann::json r = Play(two, 300, "two");
  EXPECT_GT(r["boats"]["tug"]["position"][0].get<double>(), 1.0) << r["boats"].dump();
  EXPECT_LT(r["gameTime"].get<double>(), 160 * 0.02) << "the pause tap of the second finger was lost";
}

}  // namespace
