/*
 * Builds a playable world but leaves each level's content until its template is run.
 * BuildPlayScene sets up physics, light, configs, UI and joystick, then loads the level folder
 * into the process-wide Levels() store. A template holds only an index; when run, it calls
 * BuildLocation, which looks the level up in the store, rewrites the shared boat configs and
 * builds the level, boats and camera under the given root. The store must therefore stay filled
 * for as long as templates may run.
 */
#include "app/scenes/PlayScene.h"

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "CorvaneTools/ui/input/Joystick.h"
#include "game/boats/BoatBuilders.h"
#include "game/boats/Obstacle.h"
#include "game/boats/ShipConfig.h"
#include "game/boats/TugJoystick.h"
#include "game/boats/TugboatConfig.h"
#include "game/floating/FloatingConfig.h"
#include "game/input/ArtJoystick.h"
#include "game/level/CameraFollow.h"
#include "game/level/FinishArea.h"
#include "game/level/KeelhartLevelView.h"
#include "game/leveldata/LevelBuilder.h"
#include "game/leveldata/LevelParser.h"
#include "game/levels_flow/KeelhartLevelsView.h"
#include "game/levels_flow/LevelFlowUi.h"
#include "game/root/KeelhartRoot.h"
#include "game/water/GameConfig.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Template.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/RenderSettings.h"

namespace Keelhart::app {

using namespace platform;

namespace {

// Serves as both fog colour and camera background, so distant geometry fades into the sky; fog is
// full at 200, before the far plane at 260 cuts anything off.
const glm::vec4 kSky{0.62f, 0.82f, 0.96f, 1.0f};

std::string LevelsDir() {
  // An unset or empty variable falls through to the path compiled in through the macro of the same
  // name.
  if (const char* dir = std::getenv("KEELHART_LEVELS_DIR"); dir && *dir) return dir;
  return KEELHART_LEVELS_DIR;
}

/// The framework joystick as the tug reads it.
class JoystickTugInput : public Component, public TugJoystick {
 public:
  // Must be set before Dragged or Released is called, since both dereference it; BuildPlayScene
  // does so right after adding the component.
  Ref<CorvaneTools::JoystickEvents> events;
  [[nodiscard]] glm::vec2 DragDir() const override {
    const CorvaneTools::Joystick* j = CorvaneTools::Joystick::instance;
    return j ? j->dragDir : glm::vec2(0.0f);
  }
  [[nodiscard]] Event<>& Dragged() override { return events->eDragged; }
  [[nodiscard]] Event<>& Released() override { return events->eReleased; }
  void Awake() override { TugJoystick::current = this; }
  void OnDestroy() override {
    // Clears the pointer only if it is still this one, so a later input that has taken over in
    // Awake stays registered.
    if (TugJoystick::current == this) TugJoystick::current = nullptr;
  }
};

float YawOf(const Transform& t) {
  const glm::vec3 f = t.forward();
  // Yaw is measured from +Z towards +X: a forward of (1, 0, 0) gives 90 degrees, and (0, 0, -1)
  // gives 180.
  return glm::degrees(std::atan2(f.x, f.z));
}

// The level's balance over the scene's values; a level without an entry gets the scene's.
struct BoatBalance {
  struct {
    float maxSpeed, moveForce, mass, rotationSpeed;
  } tug{};
  struct {
    float maxSpeed, moveForce, mass;
    int32_t HP;
  } ship{};
};

void ApplyBalance(const BoatBalance& base, const leveldata::LevelDef& def) {
  TugboatConfig* tug = TugboatConfig::instance;
  ShipConfig* ship = ShipConfig::instance;
  if (!tug || !ship) return;
  // The configs are shared and changed in place, so every field goes back to its base first.
  // Without that, a level that sets the tug's mass to 800 would pass it on to a next level that
  // has no entry and should get 600.
  tug->maxSpeed = base.tug.maxSpeed;
  tug->moveForce = base.tug.moveForce;
  tug->mass = base.tug.mass;
  tug->rotationSpeed = base.tug.rotationSpeed;
  ship->maxSpeed = base.ship.maxSpeed;
  ship->moveForce = base.ship.moveForce;
  ship->mass = base.ship.mass;
  ship->HP = base.ship.HP;
  auto read = [&](const char* type, const char* field, auto& value) {
    // On a const json, operator[] needs an existing key, so each lookup is checked first. A
    // missing or non-numeric entry leaves the base value.
    if (!def.balance.contains(type)) return;
    const nlohmann::json& o = def.balance[type];
    if (o.contains(field) && o[field].is_number()) value = o[field].get<std::decay_t<decltype(value)>>();
  };
  read("TugboatConfig", "maxSpeed", tug->maxSpeed);
  read("TugboatConfig", "moveForce", tug->moveForce);
  read("TugboatConfig", "mass", tug->mass);
  read("TugboatConfig", "rotationSpeed", tug->rotationSpeed);
  read("ShipConfig", "maxSpeed", ship->maxSpeed);
  read("ShipConfig", "moveForce", ship->moveForce);
  read("ShipConfig", "mass", ship->mass);
  read("ShipConfig", "HP", ship->HP);
}

struct PlayLevels {
  std::vector<leveldata::LevelDef> defs;
  std::vector<std::shared_ptr<Template>> templates;
  BoatBalance balance;
};

PlayLevels& Levels() {
  static PlayLevels levels;
  return levels;
}

void BuildLocation(SceneObject& root, size_t index) {
  const leveldata::LevelDef& def = Levels().defs[index];
  // Comes before the boats are built, so that whatever they read from the configs while being
  // built is this level's.
  ApplyBalance(Levels().balance, def);
  auto* view = root.AddComponent<KeelhartLevelView>();
  view->_locationName = def.locationName;
  view->manualParking = def.manualParking;
  const leveldata::BuiltLevel built = leveldata::BuildLevelScene(root, def);
  for (auto& [obstacle, damage] : built.obstacles) obstacle->AddComponent<Obstacle>()->damage = damage;
  auto* finish = built.finishTrigger->AddComponent<FinishArea>();
  finish->parkingPoint = &built.parkingPoint->sceneObject();
  view->finish = finish;
  SceneObject* ship = BuildShip(&root, built.shipSpawn->position(), YawOf(*built.shipSpawn));
  SceneObject* tug = BuildTug(&root, built.tugSpawn->position(), YawOf(*built.tugSpawn));

  SceneObject* cam = SceneObject::Create("Main Camera", &root);
  // A level without cameras gives the follower the defaults of CameraRigDef.
  const leveldata::CameraRigDef rig = def.cameras.empty() ? leveldata::CameraRigDef{} : def.cameras.front();
  if (!built.cameraRigs.empty())
    cam->transform().SetPositionAndRotation(built.cameraRigs[0]->position(), built.cameraRigs[0]->rotation());
  auto* camera = cam->AddComponent<Camera>();
  camera->isMainCamera = true;
  camera->fieldOfView = 50.0f;
  camera->backgroundColor = kSky;
  camera->farClipPlane = 260.0f;
  auto* follow = cam->AddComponent<HcUtils::CameraFollow>();
  follow->targetOffset = rig.offset;
  follow->smooth = rig.smooth;
  follow->maxSpeed = rig.maxSpeed;
  (void)ship;
  (void)tug;
}

nlohmann::json g_report;

}  // namespace

void BuildPlayScene(Engine& e) {
  Engine::BuildScope scope(e);
  g_report = nlohmann::json::object();
  e.CreateObject("Physics")->AddComponent<PhysicsWorldHost>();
  RenderSettings::Reset();
  RenderSettings::fog = true;
  RenderSettings::fogColor = kSky;
  RenderSettings::fogStartDistance = 70.0f;
  RenderSettings::fogEndDistance = 200.0f;
  RenderSettings::ambientLight = {0.42f, 0.44f, 0.5f, 1.0f};
  SceneObject* sun = e.CreateObject("Sun");
  sun->transform().SetEulerAngles({50.0f, 30.0f, 0.0f});
  sun->AddComponent<Light>()->intensity = 1.1f;

  SceneObject* settings = e.CreateObject("Settings");
  settings->AddComponent<GameConfig>();
  auto* floating = settings->AddComponent<FloatingConfig>();
  floating->tensionForce = 8.0f;
  floating->emersionHightThreshold = 0.1f;
  BuildBoatSettings(settings);
  {
    // Kept apart from the live configs, which levels overwrite, as the values ApplyBalance returns
    // to.
    BoatBalance& b = Levels().balance;
    b.tug = {kTugMaxSpeed, kTugMoveForce, 600.0f, kTugRotationSpeed};
    b.ship = {3.0f, 1.0f, 600.0f, 5};
  }

  e.CreateObject("KeelhartRoot")->AddComponent<KeelhartRoot>();
  LevelFlowUi ui = LevelFlowUi::Build(e);
  if (ArtJoystick* art = ui.joystick.get()) {
    SceneObject& area = art->sceneObject();
    auto* joystick = area.AddComponent<CorvaneTools::Joystick>();
    joystick->originView = art->joy1;
    joystick->pointerView = art->joy2;
    joystick->maxDistance = 150;
    auto* events = area.AddComponent<CorvaneTools::JoystickEvents>();
    events->joystick = joystick;
    area.AddComponent<JoystickTugInput>()->events = events;
  }

  PlayLevels& levels = Levels();
  leveldata::LevelFolderResult all = leveldata::LoadLevelFolder(LevelsDir());
  // Errors are logged without stopping the build; the levels that were returned are still used.
  for (const std::string& error : all.errors) Log::Error(error);
  levels.defs = std::move(all.levels);
  levels.templates.clear();
  SceneObject* locations = e.CreateObject("Locations");
  auto* view = locations->AddComponent<KeelhartLevelsView>();
  for (size_t i = 0; i < levels.defs.size(); ++i) {
    // Captures the index by value, not a reference to the definition, and reads Levels() when it
    // runs.
    auto tpl = std::make_shared<Template>("Level " + levels.defs[i].name, [i](SceneObject& root) { BuildLocation(root, i); });
    // The view is given a raw pointer, so the shared pointer stored here is what keeps the
    // template alive.
    levels.templates.push_back(tpl);
    view->templates.push_back({tpl.get(), levels.defs[i].locationName});
  }
  g_report["levels"] = levels.defs.size();
}

void ReportPlayScene(nlohmann::json& report) { report["play"] = g_report; }

}  // namespace Keelhart::app
