#pragma once
#include <boost/describe.hpp>
#include <chrono>
#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/Settings.h"

namespace platform {
class Engine;
class SceneObject;
}  // namespace platform

namespace CorvaneTools::devtools {

struct PerformanceTemplateBudget {
  std::string prefabName;
  int32_t budgetCount = 0;
  int32_t simulatedCount = 0;
};
BOOST_DESCRIBE_STRUCT(PerformanceTemplateBudget, (), (prefabName, budgetCount, simulatedCount))

/// Budgets for weak phones, and the simulated load that makes a fast device behave like one.
class DebugPerformanceSettings : public platform::SettingsScriptable<DebugPerformanceSettings> {
 public:
  static constexpr const char* kSettingsName = "DebugPerformanceSettings";
  bool performanceBudgetTracking = false;
  std::vector<PerformanceTemplateBudget> prefabsBudget;
  /// Dummy CPU items run every frame.
  int64_t CPUPerformanceSimulatedSpending = 0;
  /// Scatter of simulated instances, as a fraction of the forward direction.
  float prefabsSimulationDisp = 0.1f;
  /// How far in front of the main camera simulated instances stand.
  float prefabsSimulationDist = 10;
  /// Resource paths of the templates simulated instances are made from (matched by their last part).
  std::vector<std::string> performancePrefabsForSimulation;
  /// CPU items a frame may cost.
  int64_t CPUPerformanceBudget = 0;

  /// (budget, simulated); (0, 0) for a name without an entry.
  [[nodiscard]] std::pair<int32_t, int32_t> GetPrefabSettings(const std::string& name) const;
  [[nodiscard]] int32_t GetBudget(const std::string& name) const { return GetPrefabSettings(name).first; }
  [[nodiscard]] PerformanceTemplateBudget* Find(const std::string& name);
  bool Validate(std::string& error) const;
  BOOST_DESCRIBE_CLASS(DebugPerformanceSettings, (),
                       (performanceBudgetTracking, prefabsBudget, CPUPerformanceSimulatedSpending, prefabsSimulationDisp,
                        prefabsSimulationDist, performancePrefabsForSimulation, CPUPerformanceBudget),
                       (), ())
};

/// The device's measured speed, kept in the key-value store so it is measured once per device.
class DebugPerformanceLocalSettings {
 public:
  /// CPU items per second; -1 when not measured.
  [[nodiscard]] static double cpuSpeed();
  static void SetCpuSpeed(double itemsPerSecond);
  [[nodiscard]] static bool CPUSpeedKnown() { return cpuSpeed() > 0; }
};

/// Marks an object built from a budgeted template: counts the live instances by name.
class PerformanceTemplate : public platform::Component {
 public:
  /// Empty: the object's name.
  std::string prefabName;
  /// Active instances by name.
  static std::map<std::string, int>& shownCounts();
  [[nodiscard]] static int GetCount(const std::string& name);
  void OnEnable() override;
  void OnDisable() override;

 private:
  std::string counted_;
};

/// Objects carrying it can be switched off by group (its name, or the object's name) from the panel.
class DebugGroupSwitch : public platform::Component {
 public:
  std::string nameOverride;
  [[nodiscard]] std::string groupName() const;
  /// Live objects by group name.
  [[nodiscard]] static const std::map<std::string, std::vector<platform::Ref<platform::SceneObject>>>& groups();
  static void SetGroupActive(const std::string& name, bool active);
  void Awake() override;
  void OnDestroy() override;

 private:
  std::string registered_;
};

/// Counts budgeted instances, turns the game's own frame time into device-independent CPU items and
/// reports when either goes over budget; runs the simulated load. Lives across scenes.
class PerformanceBudgetManager : public platform::Component {
 public:
  static constexpr float PrefabsCheckInterval = 3;
  static constexpr size_t kFramesKept = 100;
  static inline PerformanceBudgetManager* instance = nullptr;

  float remainingToCheckPrefabs = PrefabsCheckInterval;
  bool prefabsBudgetExceededErrorWritten = false;
  bool cpuBudgetExceededErrorWritten = false;
  static inline int64_t lastFrameScriptsElapsedMS = 0;
  static inline float scriptsMSPerFrame = 0;
  std::deque<int64_t> lastFramesMS;
  float dummyCount = 0;
  std::map<std::string, std::vector<platform::Ref<platform::SceneObject>>> simulatedPrefabs;

  /// The manager, made on first use.
  static PerformanceBudgetManager& Ensure(platform::Engine& engine);

  void OnFirstScriptStartedFrame();
  void OnLastScriptFinishedFrame();
  /// Records one frame's script milliseconds into the running mean.
  void RecordFrameMs(int64_t ms);
  /// NaN while the device's speed is not measured.
  [[nodiscard]] static double GetCPUItemsSpent();
  /// Runs dummy items for `seconds` of stopwatch time and stores the speed.
  void CalcCPUSpeed(double seconds = 1.0);
  void UpdateSimulatedPrefabs();
  void DoDummyCPUOperation();
  /// One frame's budget step: the instance check, the simulated load and the CPU check.
  void TrackBudget(float dt);

  void Awake() override;
  void OnEnable() override;
  void Update() override;
  void OnDestroy() override;

 private:
  std::chrono::steady_clock::time_point frameStart_{};
  long long startedFrame_ = -1;
  uint32_t seed_ = 12345;
};

}  // namespace CorvaneTools::devtools
