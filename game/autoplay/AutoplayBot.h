#pragma once
#include <cstdint>
#include <glm/glm.hpp>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "game/autoplay/AutoplayLookups.h"
#include "game/autoplay/AutoplaySteering.h"
#include "game/autoplay/AutoplayTugPlanner.h"
#include "game/autoplay/AutoplayWindows.h"
#include "platform/core/Event.h"
#include "platform/core/Ref.h"

namespace platform {
class Engine;
}

namespace CorvaneTools::ECSGame::Locations {
class MainMenuWindow;
}

namespace Keelhart {

class Ship;
class TugMover;
class FinishArea;

struct AutoplayOptions {
  /// Levels to play in a row from the current one; 0: every authored level once.
  int levels = 0;
  /// Rams the ship into the rocks instead (for pictures and tests of a lost level).
  bool lose = false;
};

/// One level as the bot played it.
struct AutoplayLevelResult {
  int32_t index = 0;
  int32_t sourceLocation = 0;
  bool win = false;
  double gameSeconds = 0;
  int32_t hpLeft = 0;
  int32_t hits = 0;
};

/// Plays the game as a player would: taps the joystick area while the main menu shows, then
/// steers the tug with one held, moving finger on the full-screen joystick. It plans from what the
/// game knows (the river, both boats, the obstacles, the finish and the camera the tug steers by),
/// keeps the ship on a safe line by pushing its bow sideways, and parks it by hand where the level
/// asks for that. Between levels it taps through the windows, jumps to the next location and waits
/// for its main menu; after the last one it asks the engine to quit. It reads no clock but the
/// engine's. The planning lives in AutoplayTugPlanner, the finger in AutoplaySteering, the
/// windows in AutoplayWindows, every figure in AutoplayTuning.h.
class AutoplayBot {
 public:
  /// The finger the bot uses.
  static constexpr int kFingerId = 0;

  explicit AutoplayBot(AutoplayOptions options = {});
  ~AutoplayBot();
  AutoplayBot(const AutoplayBot&) = delete;
  AutoplayBot& operator=(const AutoplayBot&) = delete;

  /// Looks at the game at the start of a frame and says what the finger does in it.
  std::vector<BotTouch> Frame(platform::Engine& engine);

  [[nodiscard]] const std::vector<AutoplayLevelResult>& results() const { return results_; }
  /// Every asked-for level has been played.
  [[nodiscard]] bool finished() const { return run_.phase == Phase::Done; }
  /// The report's "autoplay" array.
  [[nodiscard]] nlohmann::json ReportJson() const;

  /// See AutoplaySteering::DragForWorldDirection.
  [[nodiscard]] static glm::vec2 DragForWorldDirection(const glm::vec3& world, const glm::vec3& cameraForward);

 private:
  enum class Phase { WaitMenu, Tapped, WaitPlay, Playing, Ended, WindowTapped, Done };
  /// Where the run stands between and during levels.
  struct Run {
    Phase phase = Phase::WaitMenu;
    float waitSeconds = 0;
    /// Levels to play; -1 until the locations are known.
    int target = -1;
    glm::vec2 windowTap{0.0f};
    /// The last level was given up while still being played: no window follows it.
    bool givenUp = false;
    /// ... because the ship was stuck for good: the same level again, while attempts are left.
    bool retry = false;
    /// Seconds without coming nearer the berth, and the nearest it came.
    float stalled = 0, bestToBerth = 1e9f;
    /// The last level was lost too often: on to the next one once its lose window is through.
    bool skipLevel = false;
    /// Levels won or abandoned: a continued or restarted attempt is the same level again.
    int levelsFinished = 0;
    int attemptsOnLevel = 0;
  };

  void StartLevel(platform::Engine& engine);
  void EndLevel(bool win);
  bool MenuShown(const platform::Engine& engine);

  AutoplayOptions options_;
  Run run_;
  std::vector<AutoplayLevelResult> results_;
  AutoplayLevelResult current_;
  platform::Ref<Ship> ship_;
  platform::Ref<Ship> lastShip_;
  platform::Ref<TugMover> tug_;
  platform::Ref<FinishArea> finish_;
  platform::Event<int32_t, int32_t>::Token hpToken_ = 0;
  HeldLookup<Ship> shipLookup_;
  HeldLookup<CorvaneTools::ECSGame::Locations::MainMenuWindow> menuLookup_;
  AutoplayTugPlanner tugPlanner_;
  AutoplaySteering steering_;
  AutoplayWindows windows_;
};

}  // namespace Keelhart
