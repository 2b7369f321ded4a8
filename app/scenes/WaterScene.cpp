#include "app/scenes/WaterScene.h"

#include <cmath>
#include <string>
#include <vector>

#include "game/floating/FloatingConfig.h"
#include "game/floating/FloatingForwardRotator.h"
#include "game/floating/FloatingRigidbody.h"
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
const glm::vec4 kSky{0.62f, 0.78f, 0.92f, 1.0f};

std::vector<SplineNode> SRiverNodes() {
  std::vector<SplineNode> nodes;
  for (int i = 0; i <= 12; ++i) {
    const float z = kRiverLength * static_cast<float>(i) / 12.0f;
    nodes.push_back({{kRiverSwing * std::sin(z / kRiverLength * 6.2831853f), 0.0f, z}});
  }
  return nodes;
}

std::shared_ptr<Material> WaterMaterial(bool realistic) {
  auto m = std::make_shared<Material>("water", realistic ? "Realistic Water" : "Simple Water");
  m->SetColor("_Color", realistic ? glm::vec4(0.25f, 0.6f, 0.75f, 0.92f) : glm::vec4(0.3f, 0.62f, 0.85f, 1.0f));
  m->SetColor("_DeepColor", {0.08f, 0.3f, 0.5f, 1.0f});
  m->SetFloat("_Realistic", realistic ? 1.0f : 0.0f);
  if (realistic) m->blendMode = BlendMode::Transparent;
  return m;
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
  settings->AddComponent<GameConfig>();
  auto* floating = settings->AddComponent<FloatingConfig>();
  floating->tensionForce = kTensionForce;
  floating->emersionHightThreshold = kEmersionThreshold;

  SceneObject* splineObj = e.CreateObject("RiverSpline");
  auto* spline = splineObj->AddComponent<Spline>();
  spline->SetNodes(SRiverNodes());
  auto* positioner = splineObj->AddComponent<SplinePositioner>();
  positioner->spline = spline;

  SceneObject* riverObj = e.CreateObject("River");
  auto* river = riverObj->AddComponent<RiverWater>();
  river->Width = kRiverWidth;
  riverObj->AddComponent<MeshRenderer>();
  auto* tiling = riverObj->AddComponent<SplineMeshTiling>();
  tiling->spline = spline;
  auto* grid = riverObj->AddComponent<Swellmark::PlaneBuilder>();
  grid->sizeX = kRiverWidth;
  grid->sizeY = 6.0f;
  grid->countX = 20;
  grid->countY = 6;
  grid->meshTiling = tiling;
  riverObj->AddComponent<WaterMaterialSetter>()->materials = {WaterMaterial(false), WaterMaterial(true)};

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
  sun->transform().SetEulerAngles({50.0f, -30.0f, 0.0f});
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
