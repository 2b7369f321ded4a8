/*
 * Turns a level definition into a tree of scene objects: the river, the banks with their collision
 * walls, the obstacles, and markers for spawns, finish and cameras. Placements are resolved
 * against the river's spline into a position and a yaw, from which both objects and merged meshes
 * are placed. The drawn meshes of banks and obstacles come from generator functions that carry
 * their own copies of the level data, so they don't depend on the definition staying alive. What
 * later code needs is collected in the returned BuiltLevel.
 */
#include "game/levels/build/LevelBuilder.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <memory>
#include <string>
#include <vector>

#include "CorvaneTools/devtools/PerformanceBudget.h"
#include "game/levels/build/LevelModels.h"
#include "game/levels/data/LevelParser.h"
#include "game/water/PlaneBuilder.h"
#include "game/water/RiverWater.h"
#include "game/water/SplinePositioner.h"
#include "game/water/WaterMaterialSetter.h"
#include "platform/core/Engine.h"
#include "platform/core/Ref.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/Collider.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ProceduralMesh.h"
#include "platform/spline/Spline.h"
#include "platform/spline/SplineMeshTiling.h"

namespace Keelhart::leveldata {

using platform::SceneObject;

namespace {

struct Pose {
  glm::vec3 position{0.0f};
  float yaw = 0;  ///< degrees about up
  [[nodiscard]] glm::quat rotation() const { return platform::EulerToQuat({0, yaw, 0}); }
  [[nodiscard]] glm::mat4 matrix() const {
    // Rotation applies first, then translation, so a model turns about its own origin and not
    // about the world's.
    return glm::translate(glm::mat4(1.0f), position) * glm::mat4_cast(rotation());
  }
};

// Degrees from +z towards +x: a forward of (0, 0, 1) gives 0 and (1, 0, 0) gives 90.
float YawOf(const glm::vec3& forward) { return glm::degrees(std::atan2(forward.x, forward.z)); }

/// `groundHeight` lifts a placement along the river by the ground under it (decorations stand on
/// the bank; boats, obstacles and triggers sit at the water line).
Pose Resolve(const platform::Spline& spline, const Placement& p, float riverWidth = 0, bool onGround = false) {
  // A free placement is taken as it stands; width and ground height play no part.
  if (!p.alongRiver) return {p.position, p.yaw};
  const RiverFrame at = FrameAt(spline, p.distance);
  // The surface tilts sideways only as far as the water's edge. With a slope of 0.1 and a width of
  // 10, an offset of 8 is clamped to 5 and adds 0.5. With the default width of 0 the slope adds
  // nothing.
  float y = p.height + at.bankSlope * std::clamp(p.offset, -riverWidth * 0.5f, riverWidth * 0.5f);
  // Where the bank lies deeper than 0.3 below the water line, the decoration is held at -0.3
  // instead of following it down.
  if (onGround) y += std::max(BankHeight(riverWidth, p.offset), -0.3f);
  // The placement's yaw is relative to the river's heading here, so 0 faces along the river.
  return {at.position + at.side * p.offset + glm::vec3(0, y, 0), YawOf(at.forward) + p.yaw};
}

SceneObject* Child(SceneObject& parent, std::string name) { return parent.engine().CreateObject(std::move(name), &parent); }

SceneObject* Marker(SceneObject& parent, std::string name, const Pose& pose) {
  SceneObject* o = Child(parent, std::move(name));
  o->transform().SetPositionAndRotation(pose.position, pose.rotation());
  return o;
}

void BuildRiver(SceneObject& root, const LevelDef& def, BuiltLevel& out) {
  SceneObject* splineObj = Child(root, "RiverSpline");
  out.spline = splineObj->AddComponent<platform::Spline>();
  std::vector<platform::SplineNode> nodes;
  for (const RiverPointDef& p : def.river.points) nodes.push_back({p.position, p.roll});
  out.spline->SetNodes(std::move(nodes));
  out.positioner = splineObj->AddComponent<SplinePositioner>();
  out.positioner->spline = out.spline;

  // Renderer, tiling and grid first: the river and the material setter look for them when they wake.
  SceneObject* water = Child(root, "River");
  water->AddComponent<platform::MeshRenderer>();
  // The panel's performance tab switches groups off to see what each costs.
  water->AddComponent<CorvaneTools::devtools::DebugGroupSwitch>()->nameOverride = "Water";
  auto* tiling = water->AddComponent<platform::SplineMeshTiling>();
  tiling->spline = out.spline;
  auto* grid = water->AddComponent<Swellmark::PlaneBuilder>();
  grid->sizeX = def.river.width;
  grid->sizeY = 6.0f;
  // About one cell per unit of width, but at least 4: a width of 12.4 gives 12 and a width of 2
  // gives 4.
  grid->countX = std::max(4, static_cast<int>(std::round(def.river.width)));
  grid->countY = 6;
  grid->meshTiling = tiling;
  out.river = water->AddComponent<RiverWater>();
  out.river->Width = def.river.width;
  const WavesDef& w = def.river.waves;
  out.river->frequenceX = w.frequenceX;
  out.river->frequenceY = w.frequenceY;
  out.river->amplitudeX = w.amplitudeX;
  out.river->amplitudeY = w.amplitudeY;
  out.river->wavesSpeed = w.wavesSpeed;
  out.river->timeMultiplierX = w.timeMultiplierX;
  out.river->timeMultiplierY = w.timeMultiplierY;
  water->AddComponent<WaterMaterialSetter>()->materials = {WaterMaterial(false), WaterMaterial(true)};
}

platform::MeshData BankLand(const platform::Spline& spline, float riverWidth, const BanksDef& banks,
                            const std::vector<DecorationDef>& decorations) {
  platform::MeshBuilder land;
  AppendBankTerrain(land, spline, riverWidth, banks);
  // Derived from the level's seed alone, so that a rebuild starts from the same value as the first
  // build. Unsigned overflow simply wraps.
  uint32_t seed = banks.seed * 7919u + 17u;
  for (const DecorationDef& d : decorations) {
    const Pose pose = Resolve(spline, d.at, riverWidth, true);
    // Each decoration takes the next seed in list order; inserting one in the middle changes the
    // seeds of those after it.
    land.Append(DecorationMesh(d.kind, d.scale, banks.style, seed++), pose.matrix());
  }
  platform::MeshData mesh = land.Build();
  // Drawn untextured: its UVs would only hold GPU memory.
  mesh.uvs.clear();
  return mesh;
}

void BuildBanks(SceneObject& root, const LevelDef& def, BuiltLevel& out) {
  // The largest mesh of a level, read by nothing but drawing: built again from the level's own
  // data when needed instead of kept beside its GL copy.
  auto land = [spline = platform::Ref<platform::Spline>(out.spline), width = def.river.width, banks = def.banks,
               decorations = def.decorations] {
    // The generator may run long after this function has returned; if the spline reference is
    // empty by then, the result is an empty mesh.
    return spline ? BankLand(*spline, width, banks, decorations) : platform::MeshData{};
  };
  out.banks = Child(root, "Banks");
  out.banks->AddComponent<platform::MeshRenderer>(platform::Mesh::Generated(land, "Banks"), platform::Material::Make("lit"));
  out.banks->AddComponent<CorvaneTools::devtools::DebugGroupSwitch>()->nameOverride = "Banks and trees";

  out.bankWalls = Child(root, "BankWalls");
  for (const WallSegment& w : BankWallSegments(*out.spline, def.river.width)) {
    const glm::vec3 along = w.b - w.a;
    const float length = glm::length(along);
    // Such a short segment has no usable direction, and the division by its length below would
    // blow up.
    if (length < 1e-3f) continue;
    SceneObject* o = Child(*out.bankWalls, "Wall");
    // The wall sits at the segment's midpoint with its local z along the segment, which is why the
    // capsule's direction is 2, the z axis.
    o->transform().SetPositionAndRotation((w.a + w.b) * 0.5f, platform::LookRotation(along / length));
    auto* c = o->AddComponent<platform::CapsuleCollider>();
    c->direction = 2;
    c->radius = kBankWallRadius;
    // The height includes both round caps, so their centres fall on the segment's ends and walls
    // sharing an end leave no gap. A length of 4 with a radius of 0.5 would give 5.
    c->height = length + 2 * kBankWallRadius;
    // Nearly frictionless whatever the hull's surface: a boat pushed into the bank slides along it.
    c->material.friction = 0.05f;
    // Takes the lower of the two touching frictions, so a rough hull cannot raise the 0.05.
    c->material.frictionCombine = platform::PhysicsCombine::Minimum;
  }
}

void AddObstacleCollider(SceneObject& o, const ObstacleDef& d, const glm::vec3& size, uint32_t seed) {
  ColliderKind kind = d.collider;
  // A collider named in the level data wins; only `automatic` is replaced by a choice based on the
  // obstacle's kind.
  if (kind == ColliderKind::automatic) {
    switch (d.kind) {
      case ObstacleKind::rock: kind = ColliderKind::mesh; break;
      case ObstacleKind::pier: kind = ColliderKind::box; break;
      default: kind = ColliderKind::capsule; break;
    }
  }
  switch (kind) {
    case ColliderKind::box: {
      auto* c = o.AddComponent<platform::BoxCollider>();
      c->size = size;
      // A pier stands on posts: its collider reaches down to the bed.
      if (d.kind == ObstacleKind::pier) {
        // Growing by 3 and shifting the centre by half of that keeps the top in place. A pier 1
        // high becomes 4 high around -1.5: the top stays at 0.5 while the bottom drops from -0.5
        // to -3.5.
        c->size.y += 3.0f;
        c->center.y = -1.5f;
      }
      break;
    }
    case ColliderKind::sphere:
      o.AddComponent<platform::SphereCollider>()->radius = std::max({size.x, size.y, size.z}) * 0.5f;
      break;
    case ColliderKind::capsule: {
      auto* c = o.AddComponent<platform::CapsuleCollider>();
      // The capsule lies along the longest side, with ties going to x, then y. A size of (2, 1, 6)
      // gives axis 2, height 6 and, from the larger remaining side, radius 1.
      const int axis = size.x >= size.y && size.x >= size.z ? 0 : size.y >= size.z ? 1 : 2;
      c->direction = axis;
      c->height = size[axis];
      float across = 0;
      for (int i = 0; i < 3; ++i)
        if (i != axis) across = std::max(across, size[i]);
      c->radius = across * 0.5f;
      break;
    }
    case ColliderKind::mesh:
      // Must get the same kind, size and seed as the drawn model, or boats would hit a shape other
      // than the visible one.
      o.AddComponent<platform::MeshCollider>()->SetMesh(std::make_shared<platform::MeshData>(ObstacleMesh(d.kind, size, seed)));
      break;
    case ColliderKind::none:
    // `none` leaves the obstacle without a collider; `automatic` was replaced above and does not
    // reach this point.
    case ColliderKind::automatic: break;
  }
}

void BuildObstacles(SceneObject& root, const LevelDef& def, BuiltLevel& out) {
  // Without obstacles neither the group nor the model object is made, so `obstacleModels` keeps
  // its initial value.
  if (def.obstacles.empty()) return;
  SceneObject* group = Child(root, "Obstacles");
  struct Placed {
    ObstacleKind kind;
    glm::vec3 size;
    uint32_t seed;
    glm::mat4 at;
  };
  std::vector<Placed> placed;
  uint32_t seed = def.banks.seed * 104729u + 3u;
  for (size_t i = 0; i < def.obstacles.size(); ++i) {
    const ObstacleDef& d = def.obstacles[i];
    // The x size alone decides: if it is not positive, the default replaces all three sizes,
    // including any y and z given.
    const glm::vec3 size = d.size.x > 0 ? d.size : DefaultObstacleSize(d.kind);
    Pose pose = Resolve(*out.spline, d.at, def.river.width);
    pose.position.y += ObstacleLift(d.kind, size);
    SceneObject* o = Marker(*group, "Obstacle " + std::to_string(i) + " (" + ToString(d.kind) + ")", pose);
    AddObstacleCollider(*o, d, size, seed);
    // The seed advances only here, after the collider has used it, so collider and model of one
    // obstacle share a value. The matrix comes from the lifted pose for the same reason.
    placed.push_back({d.kind, size, seed++, pose.matrix()});
    out.obstacles.emplace_back(o, d.damage);
  }
  // Static models drawn as one mesh: a rock garden costs one draw call, not one per rock. Only
  // drawing reads it (the colliders have their own data), so it is built again when needed.
  auto models = [placed = std::move(placed)] {
    platform::MeshBuilder b;
    for (const Placed& p : placed) b.Append(ObstacleMesh(p.kind, p.size, p.seed), p.at);
    return b.Build();
  };
  out.obstacleModels = Child(root, "ObstacleModels");
  out.obstacleModels->AddComponent<platform::MeshRenderer>(platform::Mesh::Generated(std::move(models), "Obstacles"),
                                                           platform::Material::Make("lit"));
  out.obstacleModels->AddComponent<CorvaneTools::devtools::DebugGroupSwitch>()->nameOverride = "Obstacle models";
}

void BuildMarkers(SceneObject& root, const LevelDef& def, BuiltLevel& out) {
  const platform::Spline& spline = *out.spline;
  const float width = def.river.width;
  out.shipSpawn = &Marker(root, "ShipSpawn", Resolve(spline, def.shipSpawn, width))->transform();
  out.tugSpawn = &Marker(root, "TugSpawn", Resolve(spline, def.tugSpawn, width))->transform();

  out.finishTrigger = Marker(root, "Finish", Resolve(spline, def.finish.at, width));
  auto* box = out.finishTrigger->AddComponent<platform::BoxCollider>();
  box->isTrigger = true;
  box->size = def.finish.size;
  // A finish without a width of its own spans the whole river.
  if (box->size.x <= 0) box->size.x = width;
  out.parkingPoint = &Marker(root, "ParkingPoint", Resolve(spline, def.finish.parking, width))->transform();

  // Rigs are placed from the midpoint between the two spawns, with offsets along world axes.
  // Spawns at z 10 and 4 give 7, so an offset of -6 puts the rig at z 1.
  const glm::vec3 centre = (out.shipSpawn->position() + out.tugSpawn->position()) * 0.5f;
  for (size_t i = 0; i < def.cameras.size(); ++i) {
    const CameraRigDef& c = def.cameras[i];
    SceneObject* rig = Child(root, "CameraRig " + std::to_string(i));
    rig->transform().SetPositionAndRotation(centre + c.offset, platform::EulerToQuat({c.pitch, c.yaw, 0}));
    out.cameraRigs.push_back(&rig->transform());
  }
}

}  // namespace

BuiltLevel BuildLevelScene(SceneObject& root, const LevelDef& def) {
  // The whole level exists before any of it wakes: the river finds its renderer and tiling then.
  platform::Engine::BuildScope scope(root.engine());
  BuiltLevel out;
  out.root = &root;
  // Has to run first: it sets `out.spline`, which the other three steps dereference unchecked.
  BuildRiver(root, def, out);
  BuildBanks(root, def, out);
  BuildObstacles(root, def, out);
  BuildMarkers(root, def, out);
  return out;
}

}  // namespace Keelhart::leveldata
