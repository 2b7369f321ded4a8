/*
 * Turns level files into templates and builds a playable level from each definition.
 * `LevelCatalogue::Load` reads a folder and makes one template per valid level, whose builder
 * calls `BuildLevel` with a pointer to the stored definition. `BuildLevel` then lays down the
 * tuning, the scenery, the boats and the camera, in that order. The tuning passes through
 * `ApplyBalanceOverrides` twice, first with the game's values and then with the level's own.
 */
#include "game/scenes/LevelTemplates.h"

#include <cmath>
#include <cstdlib>

#include "CorvaneTools/devtools/BalanceSettings.h"
#include "game/boats/BoatBuilders.h"
#include "game/boats/Obstacle.h"
#include "game/level/CameraFollow.h"
#include "game/level/FinishArea.h"
#include "game/level/KeelhartLevelView.h"
#include "game/skins/KeelhartSelectorView.h"
#include "game/leveldata/LevelBuilder.h"
#include "game/leveldata/LevelParser.h"
#include "platform/core/Application.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/render/Camera.h"

namespace Keelhart {
namespace {

using platform::SceneObject;

const glm::vec4 kSky{0.62f, 0.82f, 0.96f, 1.0f};

// Heading in degrees, from -180 to 180: the object's forward axis is projected on the ground, with
// 0 along +z and 90 along +x. A forward of (1, 0, 0) gives atan2(1, 0), which is 90. Pitch and
// roll are dropped.
float YawOf(const platform::Transform& t) {
  const glm::vec3 f = t.rotation() * glm::vec3(0, 0, 1);
  return glm::degrees(std::atan2(f.x, f.z));
}

// Only the first camera rig counts. A level without one gets the default follow values from
// CameraRigDef, and the camera stays where it was created.
void AddCamera(SceneObject& root, const leveldata::LevelDef& def, const leveldata::BuiltLevel& built) {
  SceneObject* cam = SceneObject::Create("Main Camera", &root);
  const leveldata::CameraRigDef rig = def.cameras.empty() ? leveldata::CameraRigDef{} : def.cameras.front();
  if (!built.cameraRigs.empty())
    cam->transform().SetPositionAndRotation(built.cameraRigs.front()->position(), built.cameraRigs.front()->rotation());
  auto* camera = cam->AddComponent<platform::Camera>();
  camera->isMainCamera = true;
  camera->fieldOfView = 52.0f;
  camera->backgroundColor = kSky;
  camera->farClipPlane = 400.0f;
  auto* follow = cam->AddComponent<HcUtils::CameraFollow>();
  follow->targetOffset = rig.offset;
  follow->smooth = rig.smooth;
  follow->maxSpeed = rig.maxSpeed;
}

}  // namespace

// The outer keys must equal the `balanceTypeName()` of a component that a level contains; a
// misspelt one changes nothing and logs an error for every level built.
const nlohmann::json& GameBalance() {
  // A nimble tug and a heavy ship that keeps a steady pace: the tug catches up with it easily and
  // turns it with a few pushes.
  static const nlohmann::json balance = {
      {"TugboatConfig", {{"maxSpeed", 7.0}, {"moveForce", 15.0}, {"mass", 900.0}, {"rotationSpeed", 4.0}}},
      {"ShipConfig", {{"maxSpeed", 2.5}, {"moveForce", 1.5}, {"mass", 1800.0}, {"HP", 5}}},
  };
  return balance;
}

// The environment variable wins when it is set and not empty, and its value is used as it stands,
// without a check that the folder exists.
std::string LevelsFolder() {
  if (const char* dir = std::getenv("KEELHART_LEVELS_DIR"); dir && *dir) return dir;
  return platform::Application::FindDataFolder("game/levels", "levels").string();
}

LevelCatalogue LevelCatalogue::Load(const std::string& folder) {
  LevelCatalogue c;
  leveldata::LevelFolderResult found = leveldata::LoadLevelFolder(folder);
  c.levels = std::move(found.levels);
  c.errors = std::move(found.errors);
  for (const std::string& e : c.errors) platform::Log::Error("Level left out: " + e);
  for (const leveldata::LevelDef& def : c.levels) {
    // The catalogue outlives every copy of its templates, so the builder may hold the def.
    const leveldata::LevelDef* d = &def;
    // The builder keeps the address of an element of `c.levels`, so that container must not be
    // changed after this loop. Each template sits in its own allocation, which keeps the pointer
    // stored in `locations` valid while `templates` grows.
    c.templates.push_back(std::make_unique<platform::Template>(def.name, [d](SceneObject& root) { BuildLevel(root, *d); }));
    c.locations.push_back({c.templates.back().get(), def.locationName});
  }
  return c;
}

// Gives each entry to every component of that type under `root`. Anything but a JSON object, such
// as null, counts as no overrides and is no error. The messages are both logged and returned, so a
// caller need not log them again.
std::vector<std::string> ApplyBalanceOverrides(SceneObject& root, const nlohmann::json& overrides,
                                               const std::string& source) {
  std::vector<std::string> errors;
  if (!overrides.is_object()) return errors;
  const auto balances = root.GetComponentsInChildren<CorvaneTools::devtools::BalanceSettingsBase>(true);
  for (const auto& [type, fields] : overrides.items()) {
    bool applied = false;
    for (auto* b : balances) {
      if (b->balanceTypeName() != type) continue;
      std::string error;
      if (!b->FromJson(fields, error)) errors.push_back(source + ": balance." + type + ": " + error);
      // Set even when `FromJson` failed: the type was found, so the "no such balance component"
      // message would be wrong.
      applied = true;
    }
    if (!applied) errors.push_back(source + ": balance." + type + ": no such balance component in a level");
  }
  for (const std::string& e : errors) platform::Log::Error(e);
  return errors;
}

// Expects a fresh root and fills it. The order matters, since each step relies on objects that an
// earlier one made.
void BuildLevel(SceneObject& root, const leveldata::LevelDef& def) {
  auto* view = root.AddComponent<KeelhartLevelView>();
  view->_locationName = def.locationName;
  view->manualParking = def.manualParking;

  // The level's own tuning, so that one level's overrides never outlive it: the game's values
  // first, then what the level file changes.
  BuildBoatSettings(&root);
  // The components to tune must already be under the root; run before the boat settings are built,
  // every entry would be reported as unknown.
  ApplyBalanceOverrides(root, GameBalance(), "game balance");
  ApplyBalanceOverrides(root, def.balance, def.source);

  const leveldata::BuiltLevel built = leveldata::BuildLevelScene(root, def);
  for (const auto& [object, damage] : built.obstacles) object->AddComponent<Obstacle>()->damage = damage;
  // A level may lack a finish, and `view->finish` is then left unset; a parking point is used only
  // together with a finish.
  if (built.finishTrigger) {
    auto* finish = built.finishTrigger->AddComponent<FinishArea>();
    if (built.parkingPoint) finish->parkingPoint = &built.parkingPoint->sceneObject();
    view->finish = finish;
  }
  // Both spawn points must exist, unlike the finish. Just their heading is passed on, so a tilted
  // marker does not tilt the boat.
  BuildShip(&root, built.shipSpawn->position(), YawOf(*built.shipSpawn));
  BuildTug(&root, built.tugSpawn->position(), YawOf(*built.tugSpawn));
  // Every level brings its own selector, and the latest to wake becomes `instance()`. An older one
  // destroyed afterwards does not clear it, because `OnDestroy` checks that it is still the
  // current one.
  root.AddComponent<KeelhartSelectorView>();
  AddCamera(root, def, built);
}

}  // namespace Keelhart
