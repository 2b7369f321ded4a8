/*
 * Measures how long the scripts take per frame, converts that into units of dummy work, and logs
 * an error when this or the number of shown templates goes over budget. Two marker components,
 * ordered near both ends of the frame, start and stop a stopwatch, and RecordFrameMs keeps a
 * rolling mean. PerformanceTemplate counts shown objects by name, and TrackBudget compares those
 * counts and the mean with the settings. The manager can also scatter simulated templates under
 * the camera, while DebugGroupSwitch turns named groups of objects on and off.
 */
#include "CorvaneTools/devtools/PerformanceBudget.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <limits>
#include <numeric>

#include "CorvaneTools/settings/BuildMode.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/PlayerPrefs.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Template.h"
#include "platform/render/Camera.h"
#include "platform/core/ProcessState.h"

namespace CorvaneTools::devtools {
namespace {
// The constant exists for its initializer, which registers the reset at program start. Both values
// are static and would otherwise outlive the manager that measured them.
const bool g_script_budgetReset = platform::ProcessState::RegisterLastingReset("script budget", [] {
  PerformanceBudgetManager::lastFrameScriptsElapsedMS = 0;
  PerformanceBudgetManager::scriptsMSPerFrame = 0;
});
}  // namespace

namespace {
constexpr const char* kCpuSpeedKey = "DebugPerformance.cpuSpeed";

// The frame's first and last code: restart and stop the manager's frame stopwatch.
class FirstScriptMarker : public platform::Component {
 public:
  platform::Ref<PerformanceBudgetManager> manager;
  // A fixed step may come before Update or not happen in a frame at all, so both mark the start;
  // the manager ignores a second mark in the same frame.
  void FixedUpdate() override { Mark(); }
  void Update() override { Mark(); }

 private:
  void Mark() {
    if (manager) manager->OnFirstScriptStartedFrame();
  }
};

class LastScriptMarker : public platform::Component {
 public:
  platform::Ref<PerformanceBudgetManager> manager;
  void LateUpdate() override {
    if (manager) manager->OnLastScriptFinishedFrame();
  }
};

std::string LastPart(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::map<std::string, std::vector<platform::Ref<platform::SceneObject>>>& Groups() {
  static std::map<std::string, std::vector<platform::Ref<platform::SceneObject>>> groups;
  return groups;
}
}  // namespace

// The first entry with the name wins, and an unknown name gets a budget of 0 and nothing
// simulated.
std::pair<int32_t, int32_t> DebugPerformanceSettings::GetPrefabSettings(const std::string& name) const {
  for (const PerformanceTemplateBudget& b : prefabsBudget)
    if (b.prefabName == name) return {b.budgetCount, b.simulatedCount};
  return {0, 0};
}

PerformanceTemplateBudget* DebugPerformanceSettings::Find(const std::string& name) {
  for (PerformanceTemplateBudget& b : prefabsBudget)
    if (b.prefabName == name) return &b;
  return nullptr;
}

bool DebugPerformanceSettings::Validate(std::string& error) const {
  for (size_t i = 0; i < prefabsBudget.size(); ++i)
    if (prefabsBudget[i].budgetCount < 0 || prefabsBudget[i].simulatedCount < 0 || prefabsBudget[i].simulatedCount > 10000) {
      error = "prefabsBudget[" + std::to_string(i) + "]: counts should be between 0 and 10000";
      return false;
    }
  if (CPUPerformanceSimulatedSpending < 0 || CPUPerformanceBudget < 0) {
    error = "CPU items should not be negative";
    return false;
  }
  return true;
}

double DebugPerformanceLocalSettings::cpuSpeed() {
  const std::string text = platform::PlayerPrefs::GetString(kCpuSpeedKey, "");
  double v = -1;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  // The whole text must be a finite number: "12x" parses as 12 but stops before the end, so the
  // result is -1, the value for an unknown speed.
  return ec == std::errc() && end == text.data() + text.size() && std::isfinite(v) ? v : -1;
}

void DebugPerformanceLocalSettings::SetCpuSpeed(double itemsPerSecond) {
  platform::PlayerPrefs::SetString(kCpuSpeedKey, std::to_string(itemsPerSecond));
}

std::map<std::string, int>& PerformanceTemplate::shownCounts() {
  static std::map<std::string, int> counts;
  if (counts.empty()) platform::ProcessState::RegisterReset("performance templates shown", [] { counts.clear(); });
  return counts;
}

int PerformanceTemplate::GetCount(const std::string& name) {
  auto it = shownCounts().find(name);
  return it == shownCounts().end() ? 0 : it->second;
}

void PerformanceTemplate::OnEnable() {
  // The name is remembered so that OnDisable lowers the same count even if the object was renamed
  // meanwhile.
  counted_ = prefabName.empty() ? sceneObject().name() : prefabName;
  ++shownCounts()[counted_];
}

void PerformanceTemplate::OnDisable() {
  if (counted_.empty()) return;
  // A count that reaches zero is removed, so TrackBudget walks just the templates now shown.
  if (--shownCounts()[counted_] <= 0) shownCounts().erase(counted_);
  counted_.clear();
}

std::string DebugGroupSwitch::groupName() const { return nameOverride.empty() ? sceneObject().name() : nameOverride; }

const std::map<std::string, std::vector<platform::Ref<platform::SceneObject>>>& DebugGroupSwitch::groups() {
  // Objects destroyed without their hook running (an engine torn down) drop out here.
  for (auto it = Groups().begin(); it != Groups().end();) {
    auto& list = it->second;
    list.erase(std::remove_if(list.begin(), list.end(), [](const auto& r) { return !r; }), list.end());
    it = list.empty() ? Groups().erase(it) : std::next(it);
  }
  return Groups();
}

void DebugGroupSwitch::SetGroupActive(const std::string& name, bool active) {
  auto it = Groups().find(name);
  if (it == Groups().end()) return;
  for (auto& o : it->second)
    if (o) o->SetActive(active);
}

void DebugGroupSwitch::Awake() {
  // Membership lasts from Awake to OnDestroy, not just while the object is enabled, so a group
  // that was switched off can still be found and switched on again.
  registered_ = groupName();
  Groups()[registered_].emplace_back(&sceneObject());
}

void DebugGroupSwitch::OnDestroy() {
  auto it = Groups().find(registered_);
  if (it == Groups().end()) return;
  auto& list = it->second;
  list.erase(std::remove_if(list.begin(), list.end(), [this](const auto& r) { return !r || r.get() == &sceneObject(); }),
             list.end());
  if (list.empty()) Groups().erase(it);
}

PerformanceBudgetManager& PerformanceBudgetManager::Ensure(platform::Engine& engine) {
  if (instance) return *instance;
  platform::SceneObject* o = engine.CreateObject("PerformanceBudgetManager");
  o->DontDestroyOnLoad();
  return *o->AddComponent<PerformanceBudgetManager>();
}

void PerformanceBudgetManager::Awake() {
  instance = this;
  auto* first = sceneObject().AddComponent<FirstScriptMarker>();
  first->manager = this;
  // Half of the extremes puts the markers around scripts with ordinary orders and still leaves
  // room beyond them. Work ordered outside the two markers is not measured.
  first->SetExecutionOrder(INT_MIN / 2);
  auto* last = sceneObject().AddComponent<LastScriptMarker>();
  last->manager = this;
  last->SetExecutionOrder(INT_MAX / 2);
}

void PerformanceBudgetManager::OnEnable() { UpdateSimulatedPrefabs(); }

void PerformanceBudgetManager::OnDestroy() {
  if (instance == this) instance = nullptr;
}

void PerformanceBudgetManager::OnFirstScriptStartedFrame() {
  const long long frame = sceneObject().engine().frameCount();
  if (frame == startedFrame_) return;
  startedFrame_ = frame;
  frameStart_ = std::chrono::steady_clock::now();
}

void PerformanceBudgetManager::OnLastScriptFinishedFrame() {
  // Without a start mark from this frame, frameStart_ belongs to an earlier one. CalcCPUSpeed
  // relies on this check when it sets startedFrame_ to -1.
  if (startedFrame_ != sceneObject().engine().frameCount()) return;
  // The cast drops fractions: 16.9 ms is recorded as 16.
  RecordFrameMs(std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - frameStart_).count());
}

void PerformanceBudgetManager::RecordFrameMs(int64_t ms) {
  lastFrameScriptsElapsedMS = ms;
  lastFramesMS.push_back(ms);
  while (lastFramesMS.size() > kFramesKept) lastFramesMS.pop_front();
  // Frames of 10, 20 and 30 ms give a mean of 20. The sum starts from an int64_t zero so that it
  // is added up in 64 bits.
  scriptsMSPerFrame = static_cast<float>(std::accumulate(lastFramesMS.begin(), lastFramesMS.end(), int64_t{0})) /
                      static_cast<float>(lastFramesMS.size());
}

double PerformanceBudgetManager::GetCPUItemsSpent() {
  // NaN is not greater than any budget, so TrackBudget logs no CPU error until a speed is known.
  // With one, a mean of 5 ms at 200000 items a second gives 5 * 0.001 * 200000 = 1000 items.
  if (!DebugPerformanceLocalSettings::CPUSpeedKnown()) return std::numeric_limits<double>::quiet_NaN();
  return std::round(static_cast<double>(scriptsMSPerFrame) * 0.001 * DebugPerformanceLocalSettings::cpuSpeed());
}

void PerformanceBudgetManager::DoDummyCPUOperation() {
  for (int i = 0; i < 100; ++i) {
    // A small linear congruential generator: the work, not the randomness, is the point.
    seed_ = seed_ * 1664525u + 1013904223u;
    // The remainder runs from 0 to 989, so r runs from 10 to 999.
    const int r = 10 + static_cast<int>((seed_ >> 8) % 990u);
    const float s = std::sin(std::pow(std::sqrt(static_cast<float>(r)), 2.4f));
    dummyCount = s * s + s * 32 / (s / 3);
  }
}

void PerformanceBudgetManager::CalcCPUSpeed(double seconds) {
  const auto start = std::chrono::steady_clock::now();
  long long items = 0;
  double elapsed = 0;
  do {
    DoDummyCPUOperation();
    ++items;
    elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  } while (elapsed < seconds);
  // The time really taken is the divisor, not the time asked for: 3000 items in 1.5 seconds store
  // a speed of 2000. The loop above blocks the caller throughout.
  DebugPerformanceLocalSettings::SetCpuSpeed(static_cast<double>(items) / elapsed);
  // The measuring second is not the game's own work: this frame is left out of the mean.
  startedFrame_ = -1;
}

void PerformanceBudgetManager::UpdateSimulatedPrefabs() {
  DebugPerformanceSettings& s = DebugPerformanceSettings::instance();
  platform::Camera* cam = platform::Camera::main();
  for (const PerformanceTemplateBudget& b : s.prefabsBudget) {
    auto& list = simulatedPrefabs[b.prefabName];
    list.erase(std::remove_if(list.begin(), list.end(), [](const auto& r) { return !r; }), list.end());
    // Surplus copies go from the front of the list, so the oldest are destroyed first.
    while (list.size() > static_cast<size_t>(std::max(0, b.simulatedCount))) {
      platform::SceneObject::Destroy(list.front().get());
      list.erase(list.begin());
    }
    const platform::Template* source = nullptr;
    // Budgets name a template by the last part of its path; if several paths end alike, the last
    // one in the list is used.
    for (const std::string& path : s.performancePrefabsForSimulation)
      if (LastPart(path) == b.prefabName) source = platform::Resources::Load(path);
    // Without a template or a main camera no copies are added, yet those already there are still
    // placed anew below.
    if (source && cam)
      while (list.size() < static_cast<size_t>(b.simulatedCount))
        list.emplace_back(source->Instantiate(&cam->sceneObject()));
    for (auto& o : list) {
      if (!o) continue;
      // Points are drawn in the cube from -1 to 1 (0 maps to -1, 65535 to 1) and drawn again until
      // one lies in the unit ball. That spreads them evenly in the ball and takes about two tries
      // on average.
      glm::vec3 p;
      do {
        seed_ = seed_ * 1664525u + 1013904223u;
        const float x = static_cast<float>((seed_ >> 8) & 0xffff) / 32767.5f - 1;
        seed_ = seed_ * 1664525u + 1013904223u;
        const float y = static_cast<float>((seed_ >> 8) & 0xffff) / 32767.5f - 1;
        seed_ = seed_ * 1664525u + 1013904223u;
        const float z = static_cast<float>((seed_ >> 8) & 0xffff) / 32767.5f - 1;
        p = {x, y, z};
      } while (glm::dot(p, p) > 1);
      // The position is local to the camera the copies were made under. With a distance of 10 and
      // a dispersion of 0.5, they fill a ball of radius 5 around (0, 0, 10).
      o->transform().localPosition = (glm::vec3(0, 0, 1) + p * s.prefabsSimulationDisp) * s.prefabsSimulationDist;
    }
  }
}

void PerformanceBudgetManager::TrackBudget(float dt) {
  DebugPerformanceSettings& s = DebugPerformanceSettings::instance();
  // After the first template error the check stops while the flag stays set, so the log is not
  // flooded. Until then it runs once per PrefabsCheckInterval.
  if (!prefabsBudgetExceededErrorWritten) {
    remainingToCheckPrefabs -= dt;
    if (remainingToCheckPrefabs <= 0) {
      remainingToCheckPrefabs = PrefabsCheckInterval;
      for (const auto& [name, count] : PerformanceTemplate::shownCounts()) {
        const int budget = s.GetBudget(name);
        // A count equal to the budget still passes; a budget of 2 is exceeded by the third shown
        // object.
        if (count > budget) {
          platform::Log::Error("prefab " + name + " count is " + std::to_string(count) + " excedes budget " +
                               std::to_string(budget) + ". Performance problems inbound");
          prefabsBudgetExceededErrorWritten = true;
          break;
        }
      }
    }
  }
  // This work runs between the two markers and so adds to the measured frame time. The current
  // frame is not recorded yet, so the check below sees the mean of earlier frames.
  for (int64_t i = 0; i < s.CPUPerformanceSimulatedSpending; ++i) DoDummyCPUOperation();
  const double spent = GetCPUItemsSpent();
  if (!cpuBudgetExceededErrorWritten && spent > static_cast<double>(s.CPUPerformanceBudget)) {
    platform::Log::Error("CPU budget exceeded (" + std::to_string(static_cast<long long>(spent)) + "/" +
                         std::to_string(s.CPUPerformanceBudget) + ")");
    cpuBudgetExceededErrorWritten = true;
  }
}

// The simulated CPU load is part of TrackBudget, so it too stops when tracking is off or the build
// is not a develop one.
void PerformanceBudgetManager::Update() {
  if (services::BuildMode::develop() && DebugPerformanceSettings::instance().performanceBudgetTracking)
    TrackBudget(sceneObject().engine().deltaTime());
}

}  // namespace CorvaneTools::devtools
