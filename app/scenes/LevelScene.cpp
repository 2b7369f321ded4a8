/*
 * Builds one authored level from its file, with simple hulls at the boat spawns and a camera
 * placed to take in the whole river. PickLevel turns a number or path into a level definition,
 * BuildLevelScene builds from it, and both write into the shared g_report, which ReportLevelScene
 * later copies out. The build therefore has to come before the report. RegisterLevelScenes ties
 * the two together under one general name and a numbered name for each level file, up to 99.
 */
#include "app/scenes/LevelScene.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <glm/gtc/matrix_transform.hpp>
#include <limits>
#include <optional>
#include <string>

#include "app/DevScenes.h"
#include "game/levels/build/LevelTemplates.h"
#include "game/levels/build/LevelBuilder.h"
#include "game/levels/data/LevelParser.h"
#include "game/water/GameConfig.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/ProcessState.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ProceduralMesh.h"
#include "platform/render/RenderSettings.h"
#include "platform/spline/Spline.h"

namespace Keelhart::app {

using namespace platform;
using namespace Keelhart::leveldata;

namespace {

const glm::vec4 kSky{0.62f, 0.82f, 0.96f, 1.0f};

nlohmann::json g_report;
// The constant exists for its initialiser, which registers the reset during static initialisation.
// It stands after g_report, which the lambda sets back to null.
const bool g_reportReset = ProcessState::RegisterLastingReset("level scene report", [] { g_report = nlohmann::json(); });

// A number picks the n-th valid level of the folder; anything else is a file path.
std::optional<LevelDef> PickLevel(const std::string& which, nlohmann::json& report) {
  // all_of is true for an empty text, so emptiness is tested apart; otherwise it would reach
  // stoul, which throws on it.
  const bool number = !which.empty() && std::all_of(which.begin(), which.end(), [](char c) { return c >= '0' && c <= '9'; });
  if (!number) {
    LevelParseResult r = LoadLevelFile(which);
    if (!r) report["errors"].push_back(r.error);
    return std::move(r.level);
  }
  LevelFolderResult all = LoadLevelFolder(Keelhart::LevelsFolder());
  // Errors from the folder's other files are reported even when the chosen level loads well.
  for (const std::string& e : all.errors) report["errors"].push_back(e);
  // Texts longer than four digits become 0, which the range check below rejects, so stoul never
  // meets a number too large for it.
  const size_t n = which.size() > 4 ? 0 : std::stoul(which);
  if (n < 1 || n > all.levels.size()) {
    report["errors"].push_back("no level " + which + " among " + std::to_string(all.levels.size()) + " valid levels");
    return std::nullopt;
  }
  return std::move(all.levels[n - 1]);
}

void AddBoat(Engine& e, const Transform& at, const char* name, MeshData mesh) {
  SceneObject* o = e.CreateObject(name);
  o->transform().SetPositionAndRotation(at.position() + glm::vec3(0, 0.2f, 0), at.rotation());
  o->AddComponent<MeshRenderer>(Mesh::Make(std::move(mesh), name), Material::Make("lit"));
}

// Looks down the river from behind its start, high enough that the whole river fits the portrait view.
void AddOverviewCamera(Engine& e, const Spline& spline) {
  // Starts inside out, so the first sample sets both corners.
  glm::vec3 lo(std::numeric_limits<float>::max()), hi(-std::numeric_limits<float>::max());
  for (float d = 0; d <= spline.Length(); d += 2.0f) {
    const glm::vec3 p = spline.GetSampleAtDistance(d).location;
    lo = glm::min(lo, p);
    hi = glm::max(hi, p);
  }
  const glm::vec3 centre = (lo + hi) * 0.5f;
  // The margins leave room around the centre line for the banks and for the up to 2 units that
  // sampling can miss at the end.
  const float halfX = (hi.x - lo.x) * 0.5f + 22.0f, halfZ = (hi.z - lo.z) * 0.5f + 18.0f;
  constexpr float kFov = 50.0f, kPitch = 62.0f, kAspect = 540.0f / 960.0f;
  // Half the view's height at distance 1. For halfZ = 118 and halfX = 62 the length needs about
  // 223 and the breadth about 236; the larger wins and, with 5 % to spare, gives about 248.
  const float t = std::tan(glm::radians(kFov * 0.5f));
  // The river's length shows foreshortened by the pitch; its breadth by the aspect.
  const float distance = std::max(halfZ * std::sin(glm::radians(kPitch)) / t, halfX / (t * kAspect)) * 1.05f;
  SceneObject* cam = e.CreateObject("Main Camera");
  // Backing away from the centre along the view direction keeps the centre in the middle of the
  // picture at any distance.
  const glm::vec3 forward = EulerToQuat({kPitch, 0, 0}) * glm::vec3(0, 0, 1);
  cam->transform().SetPositionAndRotation(centre - forward * distance, EulerToQuat({kPitch, 0, 0}));
  auto* camera = cam->AddComponent<Camera>();
  camera->isMainCamera = true;
  camera->fieldOfView = kFov;
  camera->backgroundColor = kSky;
  // Far plane and fog scale with the distance, so the fog begins beyond the river's centre however
  // long the river is.
  camera->farClipPlane = distance * 3.0f;
  RenderSettings::fogStartDistance = distance * 1.2f;
  RenderSettings::fogEndDistance = distance * 2.2f;
}

}  // namespace

void BuildLevelScene(Engine& e, const std::string& which) {
  Engine::BuildScope scope(e);
  // Begins a new report for each build, so nothing stays from an earlier level; the error list is
  // there even when it ends up empty.
  g_report = nlohmann::json::object();
  g_report["errors"] = nlohmann::json::array();
  e.CreateObject("Physics")->AddComponent<PhysicsWorldHost>();
  // Has to come before the fog and ambient settings below, which it would otherwise undo.
  RenderSettings::Reset();
  RenderSettings::fog = true;
  RenderSettings::fogColor = kSky;
  RenderSettings::ambientLight = {0.42f, 0.44f, 0.5f, 1.0f};
  e.CreateObject("Settings")->AddComponent<GameConfig>();

  SceneObject* sun = e.CreateObject("Sun");
  sun->transform().SetEulerAngles({50.0f, 30.0f, 0.0f});
  sun->AddComponent<Light>()->intensity = 1.1f;

  std::optional<LevelDef> def = PickLevel(which, g_report);
  for (const auto& error : g_report["errors"]) Log::Error(error.get<std::string>());
  // Without a level the scene is just a camera on a reddish background, and the report holds
  // nothing but the errors.
  if (!def) {
    SceneObject* cam = e.CreateObject("Main Camera");
    auto* camera = cam->AddComponent<Camera>();
    camera->isMainCamera = true;
    camera->backgroundColor = {0.5f, 0.2f, 0.2f, 1.0f};
    return;
  }
  SceneObject* root = e.CreateObject("Level " + def->name);
  // The qualifier picks the level builder of that namespace over this function of the same name.
  const BuiltLevel built = leveldata::BuildLevelScene(*root, *def);
  AddBoat(e, *built.shipSpawn, "Ship",
          ProceduralMesh::Hull(12.0f, 3.0f, 1.6f, {0.85f, 0.24f, 0.18f, 1.0f}, {0.92f, 0.86f, 0.72f, 1.0f}));
  AddBoat(e, *built.tugSpawn, "Tug", ProceduralMesh::Hull(5.0f, 2.2f, 1.2f, {0.98f, 0.76f, 0.2f, 1.0f}, {0.3f, 0.3f, 0.35f, 1.0f}));
  AddOverviewCamera(e, *built.spline);
  // KEELHART_LEVEL_VIEW=rig looks through the first camera rig instead: the view of play.
  if (const char* view = std::getenv("KEELHART_LEVEL_VIEW"); view && std::string(view) == "rig") {
    // Reuses the overview camera made just above, so this must come after it. The far plane and
    // fog are pulled in, as the rig's view replaces the distant one they were sized for.
    SceneObject* cam = e.FindRoot("Main Camera");
    cam->transform().SetPositionAndRotation(built.cameraRigs[0]->position(), built.cameraRigs[0]->rotation());
    cam->GetComponent<Camera>()->farClipPlane = 400.0f;
    RenderSettings::fogStartDistance = 80.0f;
    RenderSettings::fogEndDistance = 220.0f;
  }

  g_report["name"] = def->name;
  g_report["locationName"] = def->locationName;
  g_report["riverLength"] = built.spline->Length();
  g_report["obstacles"] = built.obstacles.size();
  g_report["decorations"] = def->decorations.size();
  g_report["manualParking"] = def->manualParking;
}

void ReportLevelScene(nlohmann::json& report) { report["level"] = g_report; }

void RegisterLevelScenes() {
  auto fromEnv = [](Engine& e) {
    // Read when the scene is built; unset or empty means level 1.
    const char* which = std::getenv("KEELHART_LEVEL");
    BuildLevelScene(e, which && *which ? which : "1");
  };
  RegisterDevScene("level", {fromEnv, ReportLevelScene});
  std::error_code ec;
  size_t count = 0;
  // The error_code forms do not throw: a missing folder ends the loop at once and leaves no
  // numbered scenes, while "level" stays registered.
  for (std::filesystem::directory_iterator it(Keelhart::LevelsFolder(), ec), end; !ec && it != end; it.increment(ec))
    if (it->path().extension() == ".json") ++count;
  // The lambda captures `n` by value because it runs long after this loop has ended.
  for (size_t n = 1; n <= std::min<size_t>(count, 99); ++n)
    RegisterDevScene("level-" + std::to_string(n),
                     {[n](Engine& e) { BuildLevelScene(e, std::to_string(n)); }, ReportLevelScene});
}

}  // namespace Keelhart::app
