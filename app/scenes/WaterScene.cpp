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

// The default waves are a swell hundreds of metres long, too flat to read on screen; this river
// runs short, low waves instead (about 14 m along and 13 m across, within 0.6 m of the mean).
void SetSceneWaves(RiverWater& river) {
  river.frequenceX = 9.4f;
  river.frequenceY = 9.0f;
  river.amplitudeX = 0.3f;
  river.amplitudeY = 0.3f;
}

uint32_t NextRandom(uint32_t& state) {
  state ^= state << 13;
  state ^= state >> 17;
  state ^= state << 5;
  return state;
}

float Random01(uint32_t& state) { return static_cast<float>(NextRandom(state) % 10000u) / 10000.0f; }

glm::vec4 Shade(const glm::vec4& c, float k) { return {glm::vec3(c) * k, c.a}; }

// One bank's cross-section, outward from the centre line: the bed under the water, a sand slope
// that rises above the highest crest before the water mesh ends (so its edge never shows), a
// beach, then grass rolling up into low hills. `jitter` roughens the height for a low-poly look.
struct BankPoint {
  float lateral;
  float height;
  float jitter;
  glm::vec4 color;  ///< of the faces from this point outward
};

const BankPoint kBankProfile[] = {
    {0.0f, -2.4f, 0.0f, {0.5f, 0.52f, 0.38f, 1.0f}},   {5.0f, -2.0f, 0.0f, {0.66f, 0.62f, 0.45f, 1.0f}},
    {6.5f, -1.4f, 0.0f, {0.86f, 0.78f, 0.56f, 1.0f}},  {9.9f, 0.9f, 0.0f, {0.95f, 0.87f, 0.64f, 1.0f}},
    {12.5f, 1.25f, 0.1f, {0.56f, 0.78f, 0.36f, 1.0f}}, {16.0f, 1.6f, 0.3f, {0.5f, 0.74f, 0.33f, 1.0f}},
    {23.0f, 2.3f, 0.6f, {0.46f, 0.7f, 0.31f, 1.0f}},   {34.0f, 3.5f, 1.0f, {0.42f, 0.66f, 0.3f, 1.0f}},
    {50.0f, 5.4f, 1.5f, {0.42f, 0.66f, 0.3f, 1.0f}},
};

// A point on the spline, carried straight on past either end so the land outlasts the river.
SplinePointInfo PointAlong(const SplinePositioner& spline, float distance) {
  const float length = spline.GetLength();
  SplinePointInfo at = spline.GetPointAtDistance(std::clamp(distance, 0.0f, length));
  if (distance < 0) at.position += at.tangent * distance;
  if (distance > length) at.position += at.tangent * (distance - length);
  return at;
}

void AddUpward(MeshBuilder& b, const glm::vec3& p0, const glm::vec3& p1, const glm::vec3& p2, const glm::vec4& color) {
  if (glm::cross(p1 - p0, p2 - p0).y >= 0)
    b.AddTriangle(p0, p1, p2, color);
  else
    b.AddTriangle(p0, p2, p1, color);
}

// Both banks and the bed between them, laid along the spline, with a few trees and rocks on the
// grass; one vertex-coloured, flat-shaded mesh.
MeshData BankMesh(const SplinePositioner& spline) {
  constexpr float kStep = 4.0f, kOverhang = 40.0f;
  constexpr size_t kPoints = std::size(kBankProfile);
  const float length = spline.GetLength();
  const int stations = static_cast<int>(std::ceil((length + 2 * kOverhang) / kStep)) + 1;
  uint32_t seed = 0x5eed1234u;
  // rings[s][side][i]: the profile points of one station, on the left (0) and right (1) bank.
  std::vector<std::array<std::array<glm::vec3, kPoints>, 2>> rings(static_cast<size_t>(stations));
  for (int s = 0; s < stations; ++s) {
    const SplinePointInfo at = PointAlong(spline, -kOverhang + kStep * static_cast<float>(s));
    const glm::vec3 side = glm::normalize(glm::cross(at.up, at.tangent));
    for (int k = 0; k < 2; ++k)
      for (size_t i = 0; i < kPoints; ++i) {
        const BankPoint& p = kBankProfile[i];
        const float y = p.height + p.jitter * (Random01(seed) - 0.5f);
        rings[static_cast<size_t>(s)][static_cast<size_t>(k)][i] =
            at.position + side * (k == 0 ? -p.lateral : p.lateral) + glm::vec3(0, y, 0);
      }
  }
  MeshBuilder b;
  for (size_t s = 0; s + 1 < rings.size(); ++s)
    for (size_t k = 0; k < 2; ++k)
      for (size_t i = 0; i + 1 < kPoints; ++i) {
        const glm::vec3 &a = rings[s][k][i], &c = rings[s][k][i + 1], &d = rings[s + 1][k][i], &e = rings[s + 1][k][i + 1];
        const glm::vec4& color = kBankProfile[i].color;
        AddUpward(b, a, c, e, Shade(color, 0.95f + 0.1f * Random01(seed)));
        AddUpward(b, a, e, d, Shade(color, 0.95f + 0.1f * Random01(seed)));
      }

  const glm::vec4 trunk{0.5f, 0.34f, 0.22f, 1.0f}, rock{0.62f, 0.6f, 0.56f, 1.0f};
  const glm::vec4 leaves[] = {{0.24f, 0.55f, 0.27f, 1.0f}, {0.3f, 0.62f, 0.26f, 1.0f}, {0.2f, 0.48f, 0.3f, 1.0f}};
  for (float d = 6.0f; d < length + kOverhang; d += 9.0f) {
    for (float sign : {-1.0f, 1.0f}) {
      if (Random01(seed) < 0.35f) continue;
      const SplinePointInfo at = PointAlong(spline, d + 6.0f * Random01(seed));
      const glm::vec3 side = glm::normalize(glm::cross(at.up, at.tangent));
      const float lateral = 15.0f + 20.0f * Random01(seed);
      // The bank rises about 0.1 m per metre out there; sink the foot a little below it.
      const glm::vec3 foot = at.position + side * (sign * lateral) + glm::vec3(0, 1.0f + 0.1f * (lateral - 12.5f), 0);
      const float size = 0.8f + 0.6f * Random01(seed);
      if (Random01(seed) < 0.8f) {
        b.Append(ProceduralMesh::Cylinder(0.25f * size, 1.6f * size, 6, trunk),
                 glm::translate(glm::mat4(1.0f), foot + glm::vec3(0, 0.8f * size, 0)));
        const glm::vec4& leaf = leaves[NextRandom(seed) % std::size(leaves)];
        b.Append(ProceduralMesh::Cone(1.5f * size, 3.2f * size, 7, leaf),
                 glm::translate(glm::mat4(1.0f), foot + glm::vec3(0, 3.0f * size, 0)));
        b.Append(ProceduralMesh::Cone(1.1f * size, 2.4f * size, 7, leaf),
                 glm::translate(glm::mat4(1.0f), foot + glm::vec3(0, 4.4f * size, 0)));
      } else {
        b.Append(ProceduralMesh::Rock(0.9f * size, NextRandom(seed), rock), glm::translate(glm::mat4(1.0f), foot));
      }
    }
  }
  return b.Build();
}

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
  m->SetColor("_Color", realistic ? glm::vec4(0.32f, 0.78f, 0.8f, 0.85f) : glm::vec4(0.24f, 0.6f, 0.82f, 1.0f));
  m->SetColor("_DeepColor", {0.1f, 0.42f, 0.66f, 1.0f});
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
  // The scene shows off the water: the realistic variant, with the bed seen through the shallows.
  settings->AddComponent<GameConfig>()->realisticWater = true;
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
  SetSceneWaves(*river);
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

  SceneObject* banks = e.CreateObject("Banks");
  banks->AddComponent<MeshRenderer>(Mesh::Make(BankMesh(*positioner), "Banks"), Material::Make("lit"));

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
