#pragma once
#include <functional>
#include <glm/glm.hpp>
#include <string>
#include <vector>

#include "CorvaneTools/devtools/DebugPanelItemView.h"
#include "platform/core/Ref.h"
#include "platform/ui/Input.h"

namespace platform {
class Button;
class Dropdown;
class Engine;
class InputField;
class SceneObject;
class UIText;
}  // namespace platform

namespace CorvaneTools::devtools {

/// The on-screen play and pause buttons, outside the panel; never shown in release builds, and
/// out of the way while a window is shown.
class PlayPauseView : public platform::Component {
 public:
  static constexpr const char* kShownKey = "ShownInDebug";
  static inline PlayPauseView* instance = nullptr;
  platform::Ref<platform::SceneObject> root;
  platform::Ref<platform::SceneObject> playButton, pauseButton;

  /// The stored wish (default: wanted).
  [[nodiscard]] static bool ShownInDebug();
  /// Stores the wish and shows or hides the view at once.
  static void SetShownInDebug(bool shown);
  /// Wanted and not a release build.
  [[nodiscard]] static bool shouldBeShown();
  /// Makes the view on its own small canvas in the bottom-left corner.
  static PlayPauseView* Create(platform::Engine& engine);

  void Awake() override;
  void Update() override;
  void OnDestroy() override;
};

/// A key (the space bar by default) that stops and restarts the game clock; a key typed into a
/// text field is text and toggles nothing.
class DebugStopTime : public platform::Component {
 public:
  platform::KeyCode key = platform::KeyCode::Space;
  void Update() override;

 private:
  bool pressedOutsideText_ = false;
};

/// Blocks the main thread every frame to imitate a slow device.
class DebugSleeps : public platform::Component {
 public:
  static inline int sleepMS = 0;
  /// Longer sleeps are refused: a frame of several seconds would leave no way to undo it.
  static constexpr int kMaxSleepMS = 1000;
  static inline DebugSleeps* instance = nullptr;
  /// How a frame is blocked (tests replace it).
  static inline std::function<void(int ms)> sleeper;
  /// Sets the sleep (kept within 0 to kMaxSleepMS); a value above 0 makes the "DebugSleeps" object
  /// when none exists.
  static void SetSleepMS(platform::Engine& engine, int ms);
  void Awake() override;
  void Update() override;
  void OnDestroy() override;
};

/// Shows "sleep = N"; the set button reads the field (a number outside 0 to kMaxSleepMS does nothing).
class DebugSleepsView : public platform::Component {
 public:
  platform::Ref<platform::UIText> label;
  platform::Ref<platform::InputField> field;
  void Refresh();
  void OnSetPressed();
  void OnEnable() override { Refresh(); }
};

/// Shows "TgtFrameRate = N"; the set button reads the field.
class TargetFrameRateView : public platform::Component {
 public:
  platform::Ref<platform::UIText> label;
  platform::Ref<platform::InputField> field;
  void Refresh();
  void OnSetPressed();
  void OnEnable() override { Refresh(); }
};

/// "Don't VSync", "VSync 1" ... "VSync 4".
class VSyncView : public platform::Component {
 public:
  static inline const std::vector<std::string> kOptions = {"Don't VSync", "VSync 1", "VSync 2", "VSync 3", "VSync 4"};
  platform::Ref<platform::Dropdown> dropdown;
  void OnEnable() override;
  void OnChosen(int index);
};

struct Resolution {
  int width = 0;
  int height = 0;
  int refreshRate = 60;
  bool operator==(const Resolution&) const = default;
};

/// Switches the screen (on the desktop: the window) to a resolution; replaced where the platform can.
struct ResolutionSwitch {
  static inline std::function<void(const Resolution&)> apply;
  static void Apply(const Resolution& r);
  [[nodiscard]] static Resolution current();
};

/// Every resolution the screen offers, "WxH RHz".
class ResolutionsDropdown : public platform::Component {
 public:
  platform::Ref<platform::Dropdown> dropdown;
  std::vector<Resolution> resolutions;
  /// The desktop's offer: the usual phone sizes in portrait.
  [[nodiscard]] static std::vector<Resolution> Supported();
  [[nodiscard]] static std::string Text(const Resolution& r);
  void OnEnable() override;
  void OnChosen(int index);
};

/// The current resolution and seven reductions, each two thirds of the one before.
class ResolutonView : public platform::Component {
 public:
  platform::Ref<platform::Dropdown> dropdown;
  std::vector<Resolution> entries;
  [[nodiscard]] static std::vector<Resolution> Entries(const Resolution& current);
  void OnEnable() override;
  void OnChosen(int index);
};

/// "WxH" of its canvas (or the screen) each time it is shown.
class DebugShowResolution : public platform::Component {
 public:
  platform::Ref<platform::UIText> label;
  void OnEnable() override;
};

/// The device model, kept up to date.
class DebugShowDeviceModel : public platform::Component {
 public:
  platform::Ref<platform::UIText> label;
  void Update() override;
};

/// Frame rate, v-sync, resolution, sleeps and the device, in the common tab.
class TargetFrameRateDebugView : public CVTModuleDebugPanel {
 public:
  static constexpr const char* kTemplatePath = "DebugPanel/TargetFrameRateDebugView";
  [[nodiscard]] std::string module() const override { return "EDITOR_TOOLS"; }
  [[nodiscard]] std::string tab() const override { return CommonTab; }
  void OnDebugPanelAwake() override;
};

/// The simulated network delay of the framework settings, in seconds (0 to 60).
class InternetDebugView : public CVTModuleDebugPanel {
 public:
  static constexpr const char* kTemplatePath = "DebugPanel/InternetDebugView";
  platform::Ref<platform::InputField> delayField;
  [[nodiscard]] std::string module() const override { return "internet"; }
  [[nodiscard]] std::string tab() const override { return CommonTab; }
  [[nodiscard]] float sortPriority() const override { return 0; }
  void AwakePlaying() override;
};

/// A spinning indicator for simulated loading: turns by `speed1` a second and fills by `speed2` / 360.
class InternetProgressView : public platform::Component {
 public:
  float speed1 = 0.1f;
  float speed2 = 0.2f;
  float angle = 0;
  float fill = 0;
  void Step(float realDt);
  void Update() override;
};

/// The world, the save, money, the next location and the game speed in one view.
class ECSCommonDebugView : public ECSModuleDebugPanel {
 public:
  static constexpr const char* kTemplatePath = "DebugPanel/ECSCommonDebugView";
  static constexpr float kSpeeds[] = {0.25f, 0.5f, 1, 2, 4};
  platform::Ref<platform::Button> resetButton;
  std::vector<platform::Ref<platform::Button>> speedButtons;
  [[nodiscard]] std::string module() const override { return "ECS_COMMON"; }
  [[nodiscard]] std::string tab() const override { return "ECS"; }
  void OnEnablePlaying() override;
  void UpdatePlaying() override;
  static void NextLocation();
};

/// Registers the templates above (and the performance tab) under their paths.
void RegisterFrameDebugItems();

}  // namespace CorvaneTools::devtools
