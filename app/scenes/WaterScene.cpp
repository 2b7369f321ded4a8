#include "app/scenes/WaterScene.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <glm/gtc/matrix_transform.hpp>
#include <iterator>
#include <string>
#include <vector>

#include "game/floating/FloatingConfig.h"
#include "game/floating/FloatingForwardRotator.h"
#include "game/floating/FloatingRigidbody.h"
#include "game/levels/build/LevelBuilder.h"
#include "game/levels/data/LevelDef.h"
#include "game/water/GameConfig.h"
#include "game/water/PlaneBuilder.h"
#include "game/water/RiverWater.h"
#include "game/water/SplinePositioner.h"
#include "game/water/WaterMaterialSetter.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/core/VectorMath.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ProceduralMesh.h"
#include "platform/render/RenderSettings.h"
#include "platform/spline/Spline.h"
#include "platform/spline/SplineMeshTiling.h"

namespace Keelhart::app {

using namespace platform;

namespace {

// Buoyancy balances gravity at a depth of 4 / tensionForce: with 8 the measuring point (0.3 below
// the origin) settles 0.5 m under the surface, so each box rides with its centre 0.2 m under water
// and most of its height above it. The spring this makes bobs with a period of about 1.4 s, which
// reads as a boat; the bodies' drag of 1 calms it in a few seconds. The threshold of 0.1 m lies
// well below that depth, so the bodies settle instead of bobbing about the threshold, and a body
// lifted by a crest still gets buoyancy almost at once.
constexpr float kTensionForce = 8.0f;
constexpr float kEmersionThreshold = 0.1f;

constexpr float kRiverLength = 360.0f;
constexpr float kRiverSwing = 30.0f;
constexpr float kRiverWidth = 20.0f;
const glm::vec4 kSky{0.66f, 0.83f, 0.95f, 1.0f};

// The river as a level made in code: no obstacles, the finish past the boxes.
leveldata::LevelDef SRiver() {
  leveldata::LevelDef def;
  def.name = "water";
  def.river.width = kRiverWidth;
  for (int i = 0; i <= 12; ++i) {
    const float z = kRiverLength * static_cast<float>(i) / 12.0f;
    def.river.points.push_back({{kRiverSwing * std::sin(z / kRiverLength * 6.2831853f), 0.0f, z}, 0.0f});
  }
  def.banks.seed = 0x5eed1234u;
  def.finish.at.distance = kRiverLength - 20.0f;
  def.finish.parking = def.finish.at;
  return def;
}

FloatingRigidbody* AddBox(Engine& e, RiverWater* river, SplinePositioner* spline, const std::string& name, float distance,
                          float lateral, const glm::vec3& size, float mass, const glm::vec4& color, bool origins) {
  const SplinePointInfo at = spline->GetPointAtDistance(distance);
  SceneObject* o = e.CreateObject(name);
  o->transform().SetPositionAndRotation(at.position + glm::cross(at.up, at.tangent) * lateral + glm::vec3(0, 0.5f, 0),
                                        at.rotation);
  o->AddComponent<MeshRenderer>(Mesh::Make(ProceduralMesh::Box(size, color), name), Material::Make("lit"));
  o->AddComponent<BoxCollider>()->size = size;
  auto* rb = o->AddComponent<Rigidbody>();
  rb->SetMass(mass);
  rb->SetDrag(1.0f);
  rb->SetAngularDrag(1.0f);
  auto* f = o->AddComponent<FloatingRigidbody>();
  f->riverWater = river;
  if (origins) {
    // Bow and both stern corners: the tilt follows the water under the whole hull.
    const glm::vec3 corners[] = {{0, 0, size.z * 0.45f}, {-size.x * 0.45f, 0, -size.z * 0.45f}, {size.x * 0.45f, 0, -size.z * 0.45f}};
    for (const glm::vec3& c : corners) {
      SceneObject* origin = e.CreateObject("FloatingOrigin", o);
      origin->transform().localPosition = c + glm::vec3(0, f->bottomOffset, 0);
      f->floatingOrigins.emplace_back(origin);
    }
  }
  o->AddComponent<FloatingForwardRotator>();
  return f;
}

}  // namespace

void BuildWaterScene(Engine& e) {
  Engine::BuildScope scope(e);
  e.CreateObject("Physics")->AddComponent<PhysicsWorldHost>();
  RenderSettings::Reset();
  RenderSettings::fog = true;
  RenderSettings::fogColor = kSky;
  RenderSettings::fogStartDistance = 60.0f;
  RenderSettings::fogEndDistance = 160.0f;
  RenderSettings::ambientLight = {0.4f, 0.42f, 0.48f, 1.0f};

  SceneObject* settings = e.CreateObject("Settings");
  // The scene shows off the water: the realistic variant, with the bed seen through the shallows.
  settings->AddComponent<GameConfig>()->realisticWater = true;
  auto* floating = settings->AddComponent<FloatingConfig>();
  floating->tensionForce = kTensionForce;
  floating->emersionHightThreshold = kEmersionThreshold;

  SceneObject* level = e.CreateObject("Level");
  const leveldata::BuiltLevel built = leveldata::BuildLevelScene(*level, SRiver());
  RiverWater* river = built.river;
  SplinePositioner* positioner = built.positioner;

  AddBox(e, river, positioner, "HeavyBox", 70.0f, -3.0f, {3.0f, 1.6f, 6.0f}, 400.0f, {0.75f, 0.25f, 0.2f, 1.0f}, true);
  AddBox(e, river, positioner, "LightBox", 82.0f, 4.0f, {1.2f, 0.8f, 1.8f}, 15.0f, {0.95f, 0.8f, 0.3f, 1.0f}, false);
  FloatingRigidbody* paused =
      AddBox(e, river, positioner, "PausedBox", 95.0f, 0.0f, {1.6f, 1.0f, 2.4f}, 40.0f, {0.3f, 0.7f, 0.35f, 1.0f}, false);
  paused->SetPhysics(false);

  SceneObject* cam = e.CreateObject("Main Camera");
  const glm::vec3 focus = positioner->GetPositionAtDistance(82.0f);
  cam->transform().localPosition = focus + glm::vec3(-14.0f, 18.0f, -22.0f);
  cam->transform().LookAt(focus);
  auto* camera = cam->AddComponent<Camera>();
  camera->isMainCamera = true;
  camera->backgroundColor = kSky;
  camera->farClipPlane = 250.0f;

  SceneObject* sun = e.CreateObject("Sun");
  // Over the camera's left shoulder: the boxes' faces and the river-side slope of the far bank lit.
  sun->transform().SetEulerAngles({50.0f, 20.0f, 0.0f});
  sun->AddComponent<Light>()->intensity = 1.1f;
}

void ReportWaterScene(nlohmann::json& report) {
  Engine* e = Engine::CurrentOrNull();
  if (!e) return;
  nlohmann::json bodies = nlohmann::json::array();
  for (FloatingRigidbody* f : e->FindObjectsOfType<FloatingRigidbody>(true)) {
    const glm::vec3 p = f->transform().position();
    nlohmann::json b;
    b["name"] = f->sceneObject().name();
    b["position"] = {p.x, p.y, p.z};
    b["WaterHeight"] = f->WaterHeight();
    b["underWater"] = f->underWater;
    b["heightDelta"] = f->heightDelta;
    b["kinematic"] = f->rigidbody && f->rigidbody->isKinematic();
    bodies.push_back(b);
  }
  report["floatingBodies"] = bodies;
  if (FloatingConfig* c = FloatingConfig::instance)
    report["floatingConfig"] = {{"tensionForce", c->tensionForce}, {"emersionHightThreshold", c->emersionHightThreshold}};
}

}  // namespace Keelhart::app
