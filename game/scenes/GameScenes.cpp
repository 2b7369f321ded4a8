/*
 * Registers the two scenes and builds the game scene entirely in code. The level folder is read
 * into a cached catalogue whose templates go to the levels view; settings, windows, services and
 * the root are then created around it. The root comes after the objects it looks up, such as the
 * window stack and the notification manager. When no level can be loaded the scene is still built,
 * and a one-off notice tells the player why.
 */
#include "game/scenes/GameScenes.h"

#include <map>
#include <string>

#include "CorvaneTools/services/analytics/IntegrationManagers.h"
#include "CorvaneTools/services/notifications/PushNotificationsManager.h"
#include "CorvaneTools/ui/DefaultWindowTemplates.h"
#include "CorvaneTools/ui/MessageWindow.h"
#include "game/ads/KeelhartAdsManager.h"
#include "game/devpanel/KeelhartDebugPanel.h"
#include "game/floating/FloatingConfig.h"
#include "game/levels/view/KeelhartGeneralConfig.h"
#include "game/levels/flow/KeelhartLevelsView.h"
#include "game/money/KeelhartMoneyConfig.h"
#include "game/levels/flow/LevelFlowUi.h"
#include "game/root/KeelhartRoot.h"
#include "game/levels/build/LevelTemplates.h"
#include "game/scenes/Loader.h"
#include "game/skins/SkinsUi.h"
#include "game/ui/KeelhartWindows.h"
#include "game/water/GameConfig.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/render/Light.h"
#include "platform/render/RenderSettings.h"

namespace Keelhart {
namespace {

using platform::SceneObject;

// The level camera in LevelTemplates.cpp clears to the same colour. Change both together, or
// distant objects will fade to a colour that stands out against the sky.
const glm::vec4 kSky{0.62f, 0.82f, 0.96f, 1.0f};
// Buoyancy: gravity is balanced 0.5 m deep, and it acts from 0.1 m under the surface.
constexpr float kTensionForce = 8.0f;
constexpr float kEmersionThreshold = 0.1f;

/// Each folder's catalogue is read once and lives for the process: level copies keep pointing at
/// its templates.
const LevelCatalogue& Catalogue() {
  // A map keeps its elements in place as it grows, so references returned earlier stay valid when
  // another folder is added. Files changed on disk are not noticed while the process runs, because
  // a known folder is not read again.
  static std::map<std::string, LevelCatalogue> catalogues;
  const std::string folder = LevelsFolder();
  auto it = catalogues.find(folder);
  if (it == catalogues.end()) it = catalogues.emplace(folder, LevelCatalogue::Load(folder)).first;
  return it->second;
}

/// Tells the player that the game has nothing to play, once the window stack is awake.
class NoLevelsNotice : public platform::Component {
 public:
  // Filled in after the component has been added, so it must not be read before `Start`.
  std::string detail;
  void Start() override {
    CorvaneTools::ui::MessageWindow::Show("No level can be played: " + detail);
    // Removes just the notice: the object it sits on belongs to the window stack and has to stay.
    platform::SceneObject::Destroy(this);
  }
};

// Render settings are static and outlast a scene, so they are reset first; otherwise a value not
// set here would carry over from whatever ran before.
void SetUpLighting(platform::Engine& engine) {
  platform::RenderSettings::Reset();
  platform::RenderSettings::fog = true;
  platform::RenderSettings::fogColor = kSky;
  platform::RenderSettings::fogStartDistance = 80.0f;
  // Fog is complete at 220, well before the level camera's far plane at 400, so objects are
  // already hidden when they get cut off.
  platform::RenderSettings::fogEndDistance = 220.0f;
  platform::RenderSettings::ambientLight = {0.42f, 0.44f, 0.5f, 1.0f};
  SceneObject* sun = engine.CreateObject("Sun");
  sun->transform().SetEulerAngles({50.0f, 30.0f, 0.0f});
  sun->AddComponent<platform::Light>()->intensity = 1.1f;
}

}  // namespace

void BuildGameScene(platform::Engine& engine) {
  // Held until the function returns, so the scope covers every object created below, the debug
  // panel included.
  platform::Engine::BuildScope scope(engine);
  CorvaneTools::ui::DefaultWindowTemplates::Register();
  engine.CreateObject("Physics")->AddComponent<platform::PhysicsWorldHost>();
  SetUpLighting(engine);

  SceneObject* settings = engine.CreateObject("Settings");
  settings->AddComponent<GameConfig>();
  auto* floating = settings->AddComponent<FloatingConfig>();
  floating->tensionForce = kTensionForce;
  floating->emersionHightThreshold = kEmersionThreshold;
  settings->AddComponent<KeelhartMoneyConfig>();
  settings->AddComponent<KeelhartGeneralConfig>();
  AddSkinSettings(*settings);
  RegisterSkinsWindows();

  const LevelCatalogue& levels = Catalogue();
  auto* view = engine.CreateObject("Levels")->AddComponent<KeelhartLevelsView>();
  view->mode = CorvaneTools::ECSGame::Locations::LocationsViewMode::instantiateTemplates;
  // The entries point to templates owned by the catalogue, which is why the catalogue has to live
  // as long as the process.
  view->templates = levels.locations;

  engine.CreateObject("Ads")->AddComponent<KeelhartAdsManager>();

  LevelFlowUi ui = LevelFlowUi::Build(engine);
  // Broken levels beside at least one good one bring no notice; they are just logged while the
  // catalogue loads. With none left, the player sees the first error alone: three broken files
  // give three log lines from the loader but one message. An empty error list means that the
  // folder held no levels.
  if (levels.locations.empty()) {
    const std::string detail = levels.errors.empty() ? "there are no level files in " + LevelsFolder()
                                                     : levels.errors.front();
    platform::Log::Error("No level can be played: " + detail);
    ui.windows->sceneObject().AddComponent<NoLevelsNotice>()->detail = detail;
  }

  SceneObject* integrations = engine.CreateObject("Integrations");
  {
    using namespace CorvaneTools::services;
    integrations->AddComponent<GAManager>();
    integrations->AddComponent<FBManager>();
    integrations->AddComponent<AppLovinManager>();
    integrations->AddComponent<MaxSDKManager>();
    integrations->AddComponent<AppsFlyerManager>();
    integrations->AddComponent<FlurryManager>();
    integrations->AddComponent<GooglePlayGamesManager>();
    integrations->AddComponent<AnalyticsPump>();
  }

  engine.CreateObject("PushNotifications")->AddComponent<CorvaneTools::services::PushNotificationsManager>();

  // Created after the window stack and the notification manager. Without the manager
  // `KeelhartRoot::Start` would register no reminder, and without the stack the main menu would
  // stay pending.
  SceneObject* root = engine.CreateObject("KeelhartRoot");
  root->AddComponent<KeelhartRoot>();

  EnsureKeelhartDebugPanel(engine);
}

void RegisterGameScenes(platform::Engine& engine) {
  engine.RegisterScene(kStartupSceneIndex, "Startup", [](platform::Engine& e) {
    e.CreateObject("Loader")->AddComponent<Loader>();
  });
  // Each load of this scene runs the whole build again, but the level catalogue comes from the
  // cache.
  engine.RegisterScene(kGameSceneIndex, "Game", BuildGameScene);
}

}  // namespace Keelhart
