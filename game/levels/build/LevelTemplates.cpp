#include "game/levels/build/LevelTemplates.h"

#include <cmath>
#include <cstdlib>
#include <optional>
#include <utility>

#include "CorvaneTools/settings/BalanceSettings.h"
#include "game/boats/BoatBuilders.h"
#include "game/boats/Obstacle.h"
#include "game/boats/Ship.h"
#include "game/levels/view/BerthView.h"
#include "game/levels/view/CameraFollow.h"
#include "game/levels/view/CameraSelector.h"
#include "game/levels/flow/FinishArea.h"
#include "game/levels/view/KeelhartLevelView.h"
#include "game/levels/flow/StuckWatch.h"
#include "game/skins/KeelhartSelectorView.h"
#include "game/levels/data/LevelBalance.h"
#include "game/levels/build/LevelBuilder.h"
#include "game/levels/data/LevelParser.h"
#include "platform/core/Application.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/render/Camera.h"

namespace Keelhart {
namespace {

using platform::SceneObject;

const glm::vec4 kSky{0.62f, 0.82f, 0.96f, 1.0f};
/// Vertical, in degrees.
constexpr float kFieldOfView = 52.0f;

float YawOf(const platform::Transform& t) {
  const glm::vec3 f = t.rotation() * glm::vec3(0, 0, 1);
  return glm::degrees(std::atan2(f.x, f.z));
}

// The camera follows the boats on a carrier that holds every rig of the level; the camera itself
// rides on a parent that the selector eases onto the chosen rig, so a switch of rig glides.
void AddCamera(SceneObject& root, const leveldata::LevelDef& def, const leveldata::BuiltLevel& built) {
  const leveldata::CameraRigDef rig = def.cameras.empty() ? leveldata::CameraRigDef{} : def.cameras.front();
  SceneObject* carrier = SceneObject::Create("Camera Follow", &root);
  const glm::vec3 centre = (built.shipSpawn->position() + built.tugSpawn->position()) * 0.5f;
  carrier->transform().SetPosition(centre);
  SceneObject* parent = SceneObject::Create("Camera Parent", carrier);
  auto* selector = root.AddComponent<HcUtils::CameraSelector>();
  selector->cameraParent = parent;
  for (platform::Transform* r : built.cameraRigs) {
    // The carrier never turns, so a rig's local pose is its pose about the boats. Its rotation is
    // normalised as a camera set onto a rig always was: the tug steers by it, to the bit.
    const glm::vec3 at = r->position() - centre;
    const glm::quat turn = r->rotation();
    r->sceneObject().SetParent(carrier);
    r->localPosition = at;
    r->localRotation = glm::normalize(turn);
    selector->cameras.emplace_back(&r->sceneObject());
    selector->transforms.emplace_back(&r->sceneObject());
  }
  if (!built.cameraRigs.empty()) {
    parent->transform().localPosition = built.cameraRigs.front()->localPosition;
    parent->transform().localRotation = built.cameraRigs.front()->localRotation;
  }
  auto* camera = SceneObject::Create("Main Camera", parent)->AddComponent<platform::Camera>();
  camera->isMainCamera = true;
  camera->fieldOfView = kFieldOfView;
  camera->backgroundColor = kSky;
  camera->farClipPlane = 400.0f;
  auto* follow = carrier->AddComponent<HcUtils::CameraFollow>();
  follow->smooth = rig.smooth;
  follow->maxSpeed = rig.maxSpeed;
}

}  // namespace

const nlohmann::json& GameBalance() {
  // A nimble tug and a heavy ship that keeps a steady pace: the tug catches up with it easily and
  // turns it with a few pushes.
  static const nlohmann::json balance = {
      {"TugboatConfig", {{"maxSpeed", 7.0}, {"moveForce", 15.0}, {"mass", 900.0}, {"rotationSpeed", 4.0}}},
      {"ShipConfig", {{"maxSpeed", 2.5}, {"moveForce", 1.5}, {"mass", 1800.0}, {"HP", 5}}},
  };
  return balance;
}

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
    c.templates.push_back(std::make_unique<platform::Template>(def.name, [d](SceneObject& root) { BuildLevel(root, *d); }));
    c.locations.push_back({c.templates.back().get(), def.locationName});
  }
  return c;
}

std::vector<std::string> ApplyBalanceOverrides(SceneObject& root, const nlohmann::json& overrides,
                                               const std::string& source) {
  std::vector<std::string> errors;
  if (const std::optional<leveldata::BalanceFault> fault = leveldata::CheckLevelBalance(overrides, "balance")) {
    errors.push_back(source + ": " + fault->path + ": " + fault->what);
  } else {
    const auto balances = root.GetComponentsInChildren<CorvaneTools::devtools::BalanceSettingsBase>(true);
    // All or nothing: a value that does not read puts back every component changed before it.
    std::vector<std::pair<CorvaneTools::devtools::BalanceSettingsBase*, nlohmann::json>> before;
    for (const auto& [type, fields] : overrides.items()) {
      bool applied = false;
      for (auto* b : balances) {
        if (b->balanceTypeName() != type) continue;
        before.emplace_back(b, b->ToJson());
        std::string error;
        if (!b->FromJson(fields, error)) errors.push_back(source + ": balance." + type + ": " + error);
        applied = true;
      }
      if (!applied) errors.push_back(source + ": balance." + type + ": no such balance component in a level");
      if (!errors.empty()) break;
    }
    if (!errors.empty()) {
      std::string ignored;
      for (auto it = before.rbegin(); it != before.rend(); ++it) it->first->FromJson(it->second, ignored);
    }
  }
  for (const std::string& e : errors) platform::Log::Error(e);
  return errors;
}

void BuildLevel(SceneObject& root, const leveldata::LevelDef& def) {
  auto* view = root.AddComponent<KeelhartLevelView>();
  view->_locationName = def.locationName;
  view->manualParking = def.manualParking;

  // The level's own tuning, so that one level's overrides never outlive it: the game's values
  // first, then what the level file changes.
  BuildBoatSettings(&root);
  ApplyBalanceOverrides(root, GameBalance(), "game balance");
  ApplyBalanceOverrides(root, def.balance, def.source);

  const leveldata::BuiltLevel built = leveldata::BuildLevelScene(root, def);
  for (const auto& [object, damage] : built.obstacles) object->AddComponent<Obstacle>()->damage = damage;
  if (built.finishTrigger) {
    auto* finish = built.finishTrigger->AddComponent<FinishArea>();
    if (built.parkingPoint) finish->parkingPoint = &built.parkingPoint->sceneObject();
    view->finish = finish;
  }
  SceneObject* ship = BuildShip(&root, built.shipSpawn->position(), YawOf(*built.shipSpawn));
  BuildTug(&root, built.tugSpawn->position(), YawOf(*built.tugSpawn));
  if (FinishArea* finish = view->finish.get()) BerthView::Create(root, *finish, ship->GetComponent<Ship>());
  root.AddComponent<StuckWatch>();
  root.AddComponent<KeelhartSelectorView>();
  AddCamera(root, def, built);
}

}  // namespace Keelhart
