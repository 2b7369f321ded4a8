#pragma once
#include <glm/glm.hpp>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace Keelhart::leveldata {

/// Where a thing stands: along the river (distance from the spline's start, lateral offset to
/// the right of travel, height above the spline) or at an absolute world position. `yaw` is in
/// degrees about up, relative to the river's direction when placed along it, else in the world.
struct Placement {
  bool alongRiver = true;
  float distance = 0;
  float offset = 0;
  float height = 0;
  glm::vec3 position{0.0f};
  float yaw = 0;
};

struct RiverPointDef {
  glm::vec3 position{0.0f};
  /// Banking in degrees about the direction of travel.
  float roll = 0;
};

/// Wave parameters of the river; they start as a short, low chop that reads well on screen.
struct WavesDef {
  float frequenceX = 9.4f;
  float frequenceY = 9.0f;
  float amplitudeX = 0.3f;
  float amplitudeY = 0.3f;
  float wavesSpeed = 1;
  float timeMultiplierX = 0.435f;
  float timeMultiplierY = 0.857f;
};

struct RiverDef {
  std::vector<RiverPointDef> points;
  float width = 20;
  WavesDef waves;
  /// The length of the spline through `points`, measured while parsing.
  float length = 0;
};

enum class BankStyle { meadow, forest, autumn, sand };

/// The land both sides: its look and how much the builder scatters on it by itself.
struct BanksDef {
  BankStyle style = BankStyle::meadow;
  uint32_t seed = 1;
  float trees = 0.6f;  ///< 0..1, share of the shore stations that get a tree
  float rocks = 0.15f;
  float reeds = 0.4f;
};

enum class DecorationKind { tree, pine, bush, reeds, rock, house, pier };

struct DecorationDef {
  DecorationKind kind = DecorationKind::tree;
  Placement at;
  float scale = 1;
};

enum class ObstacleKind { rock, log, buoy, pier };
enum class ColliderKind { automatic, box, sphere, capsule, mesh, none };

struct ObstacleDef {
  ObstacleKind kind = ObstacleKind::rock;
  Placement at;
  /// Extent in metres: x across (before the yaw), y up, z along; the kind's default when unset.
  glm::vec3 size{0.0f};
  ColliderKind collider = ColliderKind::automatic;
  int damage = 1;
};

struct FinishDef {
  Placement at;
  /// The trigger box's extent; x 0 spans the river.
  glm::vec3 size{0.0f, 6.0f, 14.0f};
  /// Where and how the ship must end up.
  Placement parking;
};

struct CameraRigDef {
  /// Offset from the centre of the two boats, in world axes. The default looks 3 m ahead of that
  /// centre from 50 m away: the whole river's breadth in portrait, both boats while they stay
  /// within the tug's reach of each other, and the river well ahead of the ship.
  glm::vec3 offset{0.0f, 33.5f, -37.0f};
  float pitch = 40;
  float yaw = 0;
  /// Smoothing time of the follow in seconds and its speed cap.
  float smooth = 0.6f;
  float maxSpeed = 30;
};

/// One authored level, as read from its file.
struct LevelDef {
  /// The file it came from, and its name without folder and extension ("01-first-voyage").
  std::string source;
  std::string name;
  /// The caption; empty: the game's numbered default.
  std::string locationName;
  RiverDef river;
  BanksDef banks;
  std::vector<DecorationDef> decorations;
  std::vector<ObstacleDef> obstacles;
  FinishDef finish;
  Placement shipSpawn;
  Placement tugSpawn;
  std::vector<CameraRigDef> cameras;
  bool manualParking = false;
  /// Balance overrides as written, every field checked against its range (LevelBalance.h):
  /// {"TypeName": {"field": value, ...}, ...}; applying them is the game's business.
  nlohmann::json balance = nlohmann::json::object();
};

}  // namespace Keelhart::leveldata
