#include "game/boats/BoatBuilders.h"

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <memory>
#include <string>
#include <vector>

#include "game/boats/EffectsManager.h"
#include "game/boats/Ship.h"
#include "game/boats/ShipConfig.h"
#include "game/boats/ShipMover.h"
#include "game/boats/ShipSkin.h"
#include "game/boats/ShipView.h"
#include "game/boats/SinkingPiece.h"
#include "game/boats/TugMover.h"
#include "game/boats/TugboatConfig.h"
#include "game/boats/WakeFoam.h"
#include "game/boats/HullAboveWater.h"
#include "game/floating/FloatingMover.h"
#include "game/floating/FloatingRigidbody.h"
#include "game/levels/flow/ParkingHandler.h"
#include "game/skins/KeelhartSelectorView.h"
#include "game/skins/TugSkins.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Template.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/ProceduralMesh.h"

namespace Keelhart {

using platform::MeshBuilder;
using platform::ProceduralMesh;
using platform::SceneObject;

namespace {

// Hull dimensions. The models sit with their deck this high above the body's origin, which floats
// about 0.2 m under the surface: the hulls show a low freeboard and most of their depth under water.
constexpr float kShipLength = 12.0f, kShipBeam = 3.2f, kShipDepth = 1.7f, kShipDeck = 1.0f;
constexpr float kTugLength = 4.2f, kTugBeam = 2.0f;

glm::mat4 At(const glm::vec3& p) { return glm::translate(glm::mat4(1.0f), p); }
glm::mat4 At(const glm::vec3& p, float degrees, const glm::vec3& axis) {
  return glm::rotate(At(p), glm::radians(degrees), axis);
}

const glm::vec4 kWhite{0.95f, 0.95f, 0.92f, 1.0f};
const glm::vec4 kBlack{0.1f, 0.11f, 0.13f, 1.0f};
const glm::vec4 kDeck{0.72f, 0.57f, 0.38f, 1.0f};
const glm::vec4 kWindow{0.16f, 0.26f, 0.38f, 1.0f};

// The hull stations of the procedural hull, split at z = 0.15 of the length so the bow can break off.
std::vector<platform::LoftStation> HullStations(float l, float depth, bool bow) {
  if (!bow)
    return {{-0.5f * l, {0.82f, 0.8f}, 0.02f * depth}, {-0.35f * l, {1.0f, 1.0f}, 0.0f}, {0.15f * l, {1.0f, 1.0f}, 0.0f}};
  return {{0.15f * l, {1.0f, 1.0f}, 0.0f},
          {0.32f * l, {0.78f, 0.95f}, 0.04f * depth},
          {0.44f * l, {0.38f, 0.82f}, 0.12f * depth},
          {0.5f * l, {0.04f, 0.62f}, 0.25f * depth}};
}

// The red below the waterline: a little inside the hull, its ends short of the hull's own.
std::vector<platform::LoftStation> BootTopStations(float l, float depth, bool bow) {
  std::vector<platform::LoftStation> s = HullStations(l, depth, bow);
  for (platform::LoftStation& st : s) st.z *= 0.985f;
  return s;
}

std::vector<glm::vec2> HullProfile(float beam, float depth) {
  const std::vector<glm::vec2> unit = {{-1.0f, 0.0f}, {-0.97f, -0.4f}, {-0.8f, -0.75f}, {-0.4f, -1.0f},
                                       {0.4f, -1.0f},  {0.8f, -0.75f},  {0.97f, -0.4f},  {1.0f, 0.0f}};
  std::vector<glm::vec2> profile;
  for (const glm::vec2& p : unit) profile.emplace_back(p.x * beam * 0.5f, p.y * depth);
  return profile;
}

SceneObject* MeshObject(SceneObject* parent, const std::string& name, std::shared_ptr<platform::Mesh> mesh) {
  SceneObject* o = SceneObject::Create(name, parent);
  o->AddComponent<platform::MeshRenderer>(std::move(mesh), platform::Material::Make("lit"));
  return o;
}

// One model per kind, shared by every ship: only one skin shows and the falling bow only after a
// crash, so each is built when first drawn and let go once on the GPU.
const std::shared_ptr<platform::Mesh>& ShipModel(platform::MeshData (*build)(), const char* name) {
  static std::vector<std::pair<platform::MeshData (*)(), std::shared_ptr<platform::Mesh>>> models;
  for (const auto& [b, mesh] : models)
    if (b == build) return mesh;
  return models.emplace_back(build, platform::Mesh::Deferred(build, name)).second;
}

// The liner's stern two thirds: black hull with a red boot-top, white decks, four buff funnels.
platform::MeshData LinerAft() {
  const float l = kShipLength, d = kShipDepth;
  MeshBuilder b;
  b.Append(ProceduralMesh::Loft(HullProfile(kShipBeam, d), HullStations(l, d, false), kBlack), At({0, kShipDeck, 0}));
  // The red below the waterline shows when the stern rises out of the water.
  b.Append(ProceduralMesh::Loft(HullProfile(kShipBeam * 0.97f, d * 0.55f), BootTopStations(l, d * 0.55f, false),
                                {0.62f, 0.14f, 0.12f, 1.0f}),
           At({0, kShipDeck - d * 0.47f, 0}));
  const float deckY = kShipDeck;
  b.Append(ProceduralMesh::Box({kShipBeam * 0.96f, 0.06f, 0.5f * l}, kDeck), At({0, deckY + 0.03f, -0.1f * l}));
  // Two white deck houses, the upper one set in, with a row of windows each side.
  b.Append(ProceduralMesh::Box({2.5f, 0.7f, 6.6f}, kWhite), At({0, deckY + 0.35f, -0.4f}));
  b.Append(ProceduralMesh::Box({2.1f, 0.55f, 5.2f}, kWhite), At({0, deckY + 0.97f, -0.2f}));
  for (float side : {-1.0f, 1.0f}) {
    b.Append(ProceduralMesh::Box({0.02f, 0.16f, 6.2f}, kWindow), At({side * 1.26f, deckY + 0.42f, -0.4f}));
    b.Append(ProceduralMesh::Box({0.02f, 0.14f, 4.8f}, kWindow), At({side * 1.06f, deckY + 1.02f, -0.2f}));
    // Lifeboats along the upper deck.
    for (int i = 0; i < 4; ++i)
      b.Append(ProceduralMesh::Box({0.3f, 0.22f, 0.8f}, kWhite), At({side * 0.85f, deckY + 1.36f, -2.2f + 1.1f * static_cast<float>(i)}));
  }
  // Funnels: buff with black tops, raked back a little.
  const glm::vec4 buff{0.93f, 0.62f, 0.2f, 1.0f};
  for (int i = 0; i < 4; ++i) {
    const float z = 1.7f - 1.25f * static_cast<float>(i);
    b.Append(ProceduralMesh::Cylinder(0.32f, 1.5f, 10, buff), At({0, deckY + 2.0f, z}, -8.0f, {1, 0, 0}));
    b.Append(ProceduralMesh::Cylinder(0.335f, 0.35f, 10, kBlack), At({0, deckY + 2.72f, z - 0.1f}, -8.0f, {1, 0, 0}));
  }
  // Stern mast.
  b.Append(ProceduralMesh::Cylinder(0.05f, 2.6f, 6, {0.55f, 0.4f, 0.28f, 1.0f}), At({0, deckY + 1.3f, -4.6f}));
  return b.Build();
}

// The liner's bow: the fore hull, its deck, the bridge front and the foremast.
platform::MeshData LinerBow() {
  const float l = kShipLength, d = kShipDepth;
  MeshBuilder b;
  b.Append(ProceduralMesh::Loft(HullProfile(kShipBeam, d), HullStations(l, d, true), kBlack), At({0, kShipDeck, 0}));
  b.Append(ProceduralMesh::Loft(HullProfile(kShipBeam * 0.97f, d * 0.55f), BootTopStations(l, d * 0.55f, true),
                                {0.62f, 0.14f, 0.12f, 1.0f}),
           At({0, kShipDeck - d * 0.47f, 0}));
  b.Append(ProceduralMesh::Box({kShipBeam * 0.8f, 0.06f, 2.2f}, kDeck), At({0, kShipDeck + 0.05f, 0.24f * l}));
  b.Append(ProceduralMesh::Cylinder(0.05f, 2.8f, 6, {0.55f, 0.4f, 0.28f, 1.0f}), At({0, kShipDeck + 1.4f, 0.34f * l}));
  b.Append(ProceduralMesh::Box({1.2f, 0.4f, 0.5f}, kWhite), At({0, kShipDeck + 0.2f, 0.21f * l}));
  return b.Build();
}

// The plain freighter: red hull, green deck, a stack of containers and the bridge aft.
platform::MeshData Freighter() {
  MeshBuilder b;
  b.Append(ProceduralMesh::Hull(kShipLength, kShipBeam, kShipDepth, {0.7f, 0.18f, 0.14f, 1.0f}, {0.3f, 0.5f, 0.32f, 1.0f}),
           At({0, kShipDeck, 0}));
  const glm::vec4 boxes[] = {{0.2f, 0.45f, 0.75f, 1}, {0.9f, 0.55f, 0.15f, 1}, {0.85f, 0.85f, 0.82f, 1}, {0.3f, 0.62f, 0.3f, 1}};
  for (int row = 0; row < 4; ++row)
    for (int col = 0; col < 2; ++col)
      b.Append(ProceduralMesh::Box({1.3f, 0.7f, 1.6f}, boxes[(row + col) % 4]),
               At({-0.7f + 1.4f * static_cast<float>(col), kShipDeck + 0.36f, 3.0f - 1.7f * static_cast<float>(row)}));
  b.Append(ProceduralMesh::Box({2.6f, 1.6f, 1.8f}, kWhite), At({0, kShipDeck + 0.8f, -4.0f}));
  b.Append(ProceduralMesh::Box({2.64f, 0.2f, 1.0f}, kWindow), At({0, kShipDeck + 1.4f, -3.6f}));
  b.Append(ProceduralMesh::Cylinder(0.3f, 1.2f, 10, {0.85f, 0.2f, 0.15f, 1.0f}), At({0, kShipDeck + 2.1f, -4.4f}));
  return b.Build();
}

// Foam: a wake that stays on the water behind the hull (world space) and fades out. The realistic
// water is translucent and bright, so its foam is softer.
SceneObject* Foam(SceneObject* boat, const std::string& name, bool realistic, const std::vector<glm::vec3>& points, float size) {
  SceneObject* holder = SceneObject::Create(name, boat);
  for (const glm::vec3& p : points) {
    SceneObject* o = SceneObject::Create("Foam", holder);
    o->transform().localPosition = p;
    auto* ps = o->AddComponent<platform::ParticleSystem>();
    ps->main.loop = true;
    ps->main.duration = 1.0f;
    ps->main.startLifetime = {1.4f, 2.2f};
    ps->main.startSpeed = {0.1f, 0.4f};
    ps->main.startSize = {size * 0.6f, size};
    ps->main.startColor = realistic ? glm::vec4(1.0f, 1.0f, 1.0f, 0.75f) : glm::vec4(0.97f, 0.99f, 1.0f, 0.9f);
    ps->main.simulationSpace = platform::ParticleSimulationSpace::World;
    ps->main.maxParticles = 120;
    ps->emission.rateOverTime = realistic ? 26.0f : 18.0f;
    o->AddComponent<WakeFoam>()->fullRate = ps->emission.rateOverTime;
    ps->shape.shapeType = platform::ParticleShape::Sphere;
    ps->shape.radius = size * 0.5f;
    ps->colorOverLifetime.enabled = true;
    ps->colorOverLifetime.endColor = {1.0f, 1.0f, 1.0f, 0.0f};
  }
  return holder;
}

void FloatingOrigins(SceneObject* boat, FloatingRigidbody* f, float halfBeam, float halfLength) {
  const glm::vec3 points[] = {{0, 0, halfLength * 0.9f}, {-halfBeam * 0.9f, 0, -halfLength * 0.9f}, {halfBeam * 0.9f, 0, -halfLength * 0.9f}};
  for (const glm::vec3& p : points) {
    SceneObject* o = SceneObject::Create("FloatingOrigin", boat);
    o->transform().localPosition = p + glm::vec3(0, f->bottomOffset, 0);
    f->floatingOrigins.emplace_back(o);
  }
}

SceneObject* Root(SceneObject* parent, const std::string& name, glm::vec3 position, float yawDegrees) {
  SceneObject* o = SceneObject::Create(name, parent);
  o->transform().SetPositionAndRotation(position, glm::angleAxis(glm::radians(yawDegrees), glm::vec3(0, 1, 0)));
  return o;
}

}  // namespace

SceneObject* BuildShip(SceneObject* parent, glm::vec3 position, float yawDegrees) {
  platform::Engine::BuildScope scope(platform::Engine::Current());
  SceneObject* ship = Root(parent, "Ship", position, yawDegrees);
  auto* box = ship->AddComponent<platform::BoxCollider>();
  box->size = {kShipBeam, 2.2f, kShipLength * 0.94f};
  box->center = {0, 0.4f, 0};
  auto* rb = ship->AddComponent<platform::Rigidbody>();
  rb->SetMass(600);
  // Light enough that the tuning's speed cap, not the drag, limits the ship.
  rb->SetDrag(0.3f);
  rb->SetAngularDrag(2.0f);
  auto* floating = ship->AddComponent<FloatingRigidbody>();
  FloatingOrigins(ship, floating, kShipBeam * 0.5f, kShipLength * 0.5f);
  ship->AddComponent<ShipMover>();
  auto* view = ship->AddComponent<ShipView>();
  ship->AddComponent<ParkingHandler>();

  // Skin 0, the liner: the aft part, the bow that moves with it, and the bow that falls free.
  SceneObject* liner = SceneObject::Create("Liner", ship);
  auto* titanic = liner->AddComponent<TitanicSkin>();
  MeshObject(liner, "LinerHull", ShipModel(LinerAft, "LinerHull"));
  SceneObject* bow = MeshObject(liner, "LinerBow", ShipModel(LinerBow, "LinerBow"));
  SceneObject* bowFree = MeshObject(liner, "LinerBowFalling", ShipModel(LinerBow, "LinerBow"));
  bowFree->AddComponent<SinkingPiece>();
  bowFree->SetActive(false);
  // The weight low in the bow; the lift goes to its mirror point under the stern.
  SceneObject* weight = SceneObject::Create("Weight", liner);
  weight->transform().localPosition = {0, kShipDeck - kShipDepth, kShipLength * 0.4f};
  weight->SetActive(false);
  titanic->weightRigidbody = weight;
  titanic->frontKinematic = bow;
  titanic->frontRBody = bowFree;

  SceneObject* freighter = SceneObject::Create("Freighter", ship);
  auto* plain = freighter->AddComponent<ShipSkin>();
  MeshObject(freighter, "FreighterHull", ShipModel(Freighter, "FreighterHull"));

  view->skins = {titanic, plain};
  view->activeSkinIndex = 0;
  const float h = kShipLength * 0.5f;
  // Bow waves on both sides and the wake under the stern.
  const std::vector<glm::vec3> shipFoam = {{-1.1f, 0.15f, h * 0.72f}, {1.1f, 0.15f, h * 0.72f}, {0, 0.15f, -h * 1.02f},
                                           {-1.2f, 0.15f, -h * 0.8f}, {1.2f, 0.15f, -h * 0.8f}};
  view->foamParticles = {Foam(ship, "FoamSimple", false, shipFoam, 1.2f), Foam(ship, "FoamRealistic", true, shipFoam, 1.2f)};
  ship->AddComponent<Ship>()->Damagable = true;
  return ship;
}

SceneObject* BuildTug(SceneObject* parent, glm::vec3 position, float yawDegrees) {
  platform::Engine::BuildScope scope(platform::Engine::Current());
  SceneObject* tug = Root(parent, "Tug", position, yawDegrees);
  auto* box = tug->AddComponent<platform::BoxCollider>();
  box->size = {kTugBeam, 1.4f, kTugLength};
  box->center = {0, 0.3f, 0};
  auto* rb = tug->AddComponent<platform::Rigidbody>();
  rb->SetMass(600);
  rb->SetDrag(1.0f);
  rb->SetAngularDrag(2.0f);
  auto* floating = tug->AddComponent<FloatingRigidbody>();
  FloatingOrigins(tug, floating, kTugBeam * 0.5f, kTugLength * 0.5f);
  tug->AddComponent<FloatingMover>();
  tug->AddComponent<TugMover>();
  auto* view = tug->AddComponent<TugView>();
  // The hull, cabin and funnel come with the skin the player wears.
  KeelhartSkinView* skins = TugSkins::AddTo(*tug);
  skins->sceneObject().AddComponent<HullAboveWater>()->floating = floating;
  const float h = kTugLength * 0.5f;
  view->foamParticles = {Foam(tug, "FoamSimple", false, {{0, 0.1f, -h * 1.05f}}, 0.7f),
                         Foam(tug, "FoamRealistic", true, {{0, 0.1f, -h * 1.05f}}, 0.7f)};
  return tug;
}

SceneObject* BuildBoatSettings(SceneObject* parent) {
  platform::Engine::BuildScope scope(platform::Engine::Current());
  SceneObject* o = SceneObject::Create("BoatSettings", parent);
  o->AddComponent<TugboatConfig>();
  o->AddComponent<ShipConfig>();
  auto* fx = o->AddComponent<EffectsManager>();
  // A splash of spray and splinters that removes itself once its last particle has died.
  fx->contactParticles = std::make_shared<platform::Template>("ContactParticles", [](SceneObject& root) {
    auto* ps = root.AddComponent<platform::ParticleSystem>();
    ps->main.loop = false;
    ps->main.duration = 0.5f;
    ps->main.startLifetime = {0.5f, 0.9f};
    ps->main.startSpeed = {2.0f, 4.5f};
    ps->main.startSize = {0.25f, 0.55f};
    ps->main.startColor = {glm::vec4(1.0f), glm::vec4(0.85f, 0.72f, 0.5f, 1.0f)};
    ps->main.gravityModifier = 0.8f;
    ps->main.simulationSpace = platform::ParticleSimulationSpace::World;
    ps->main.stopAction = platform::ParticleStopAction::Destroy;
    ps->emission.rateOverTime = 0;
    ps->emission.bursts = {platform::ParticleBurst{.time = 0, .minCount = 18, .maxCount = 26}};
    ps->shape.shapeType = platform::ParticleShape::Cone;
    ps->shape.angle = 40;
    ps->shape.radius = 0.3f;
    ps->colorOverLifetime.enabled = true;
  });
  return o;
}

}  // namespace Keelhart
