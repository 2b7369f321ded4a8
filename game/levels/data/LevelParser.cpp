/*
 * Turns level files into LevelDef values, or into one error line that names the file, the field
 * and the fault. LoadLevelFolder lists and sorts the files, LoadLevelFile reads one with a size
 * cap, and ParseLevel parses the JSON and hands it to ReadLevel. The readers below that throw a
 * Fault at the first bad field, which ParseLevel catches, so a level comes out complete or not at
 * all. Each reader wraps its JSON object in an Obj, which tracks the keys read, and ends with
 * Finish to refuse the rest. The river is read before what stands on it, because its length and
 * width set the limits of placements.
 */
#include "game/levels/data/LevelParser.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <set>
#include <utility>

#include "game/levels/data/LevelBalance.h"
#include "platform/spline/Spline.h"

namespace Keelhart::leveldata {

namespace {

using nlohmann::json;
using L = LevelLimits;

/// A fault at a field; the first one ends the file.
struct Fault {
  // Dotted and indexed from the root, such as "river.points[3].x"; ParseLevel puts the file's path
  // in front.
  std::string path;
  std::string what;
};

// Being noreturn, it may end a function that returns a value, as in ParseEnum.
[[noreturn]] void Throw(const std::string& path, std::string what) { throw Fault{path, std::move(what)}; }

// Six significant digits without trailing zeros: 0.5 stays "0.5" and 20.0 becomes "20".
std::string Num(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%g", v);
  return buf;
}

// Fields of the root object get their bare key, since the root's path is empty.
std::string Join(const std::string& path, std::string_view key) {
  return path.empty() ? std::string(key) : path + "." + std::string(key);
}

// The match is exact, including case. The names are collected up front because both faults list
// them.
template <class E, size_t N>
E ParseEnum(const json& j, const std::string& path, const std::pair<const char*, E> (&names)[N]) {
  std::string list;
  for (const auto& [name, _] : names) list += (list.empty() ? "" : ", ") + std::string(name);
  if (!j.is_string()) Throw(path, "should be one of " + list);
  const std::string& s = j.get_ref<const std::string&>();
  for (const auto& [name, value] : names)
    if (s == name) return value;
  Throw(path, "should be one of " + list);
}

// This table and the next serve both ways: ParseEnum goes from name to value, ToString from value
// to name. A new kind needs its entry here to be readable and to have a name.
const std::pair<const char*, ObstacleKind> kObstacleKinds[] = {
    {"rock", ObstacleKind::rock}, {"log", ObstacleKind::log}, {"buoy", ObstacleKind::buoy}, {"pier", ObstacleKind::pier}};
const std::pair<const char*, DecorationKind> kDecorationKinds[] = {
    {"tree", DecorationKind::tree},   {"pine", DecorationKind::pine},   {"bush", DecorationKind::bush},
    {"reeds", DecorationKind::reeds}, {"rock", DecorationKind::rock},   {"house", DecorationKind::house},
    {"pier", DecorationKind::pier}};
// The spelling in the file is "auto", while the enumerator is called automatic.
const std::pair<const char*, ColliderKind> kColliderKinds[] = {
    {"auto", ColliderKind::automatic}, {"box", ColliderKind::box},   {"sphere", ColliderKind::sphere},
    {"capsule", ColliderKind::capsule}, {"mesh", ColliderKind::mesh}, {"none", ColliderKind::none}};
const std::pair<const char*, BankStyle> kBankStyles[] = {
    {"meadow", BankStyle::meadow}, {"forest", BankStyle::forest}, {"autumn", BankStyle::autumn}, {"sand", BankStyle::sand}};

// Both bounds are allowed. The finite check has to come before the range check, because a NaN
// compares false with either bound and would slip through.
double ReadNumber(const json& j, const std::string& path, double lo, double hi) {
  if (!j.is_number()) Throw(path, "should be a number");
  const double v = j.get<double>();
  if (!std::isfinite(v)) Throw(path, "should be a finite number");
  if (v < lo || v > hi) Throw(path, "should be from " + Num(lo) + " to " + Num(hi) + ", got " + Num(v));
  return v;
}

// Accepts only JSON integers, so 3.0 is refused. The bounds are inclusive, and `hi` must not be
// negative because it is cast to unsigned below.
long long ReadInteger(const json& j, const std::string& path, long long lo, long long hi) {
  if (!j.is_number_integer()) Throw(path, "should be a whole number");
  // Large unsigned values are refused before the cast to signed: 18446744073709551615 would
  // otherwise turn into -1 and be reported, or even accepted, as that.
  if (j.is_number_unsigned() && j.get<unsigned long long>() > static_cast<unsigned long long>(hi))
    Throw(path, "should be from " + std::to_string(lo) + " to " + std::to_string(hi));
  const long long v = j.is_number_unsigned() ? static_cast<long long>(j.get<unsigned long long>()) : j.get<long long>();
  if (v < lo || v > hi)
    Throw(path, "should be from " + std::to_string(lo) + " to " + std::to_string(hi) + ", got " + std::to_string(v));
  return v;
}

// The bounds hold for each component, and a fault names the one at hand, such as "finish.size[1]".
glm::vec3 ReadVec3(const json& j, const std::string& path, float lo, float hi) {
  if (!j.is_array() || j.size() != 3) Throw(path, "should be a list of three numbers");
  glm::vec3 v;
  for (int i = 0; i < 3; ++i)
    v[i] = static_cast<float>(ReadNumber(j[static_cast<size_t>(i)], path + "[" + std::to_string(i) + "]", lo, hi));
  return v;
}

/// Reads the fields of one JSON object; what is left unread at the end is a typo or a stray field.
class Obj {
 public:
  // Keeps a reference to `j`, so the JSON document must outlive the Obj.
  Obj(const json& j, std::string path) : j_(j), path_(std::move(path)) {
    if (!j.is_object()) Throw(path_.empty() ? "<root>" : path_, "should be an object");
  }

  [[nodiscard]] std::string Path(std::string_view key) const { return Join(path_, key); }
  [[nodiscard]] const std::string& path() const { return path_; }

  // Looking a key up marks it as used, so fetch a field only where it is really read; otherwise
  // Finish no longer reports it. A JSON null counts as present and then fails the reader's type
  // check instead of giving the default.
  const json* Get(std::string_view key) {
    auto it = j_.find(key);
    if (it == j_.end()) return nullptr;
    used_.insert(std::string(key));
    return &*it;
  }
  const json& Need(std::string_view key) {
    const json* v = Get(key);
    if (!v) Throw(Path(key), "missing");
    return *v;
  }
  // Leaves the key unmarked, unlike Get: a field that is only tested here still counts as unread
  // in Finish.
  bool Has(std::string_view key) const { return j_.contains(key); }

  // The default is returned unchecked; the range applies only to values written in the file. The
  // other readers with a default work the same way.
  float Number(std::string_view key, float def, double lo, double hi) {
    const json* v = Get(key);
    return v ? static_cast<float>(ReadNumber(*v, Path(key), lo, hi)) : def;
  }
  float NeedNumber(std::string_view key, double lo, double hi) {
    return static_cast<float>(ReadNumber(Need(key), Path(key), lo, hi));
  }
  long long Integer(std::string_view key, long long def, long long lo, long long hi) {
    const json* v = Get(key);
    return v ? ReadInteger(*v, Path(key), lo, hi) : def;
  }
  bool Bool(std::string_view key, bool def) {
    const json* v = Get(key);
    if (!v) return def;
    if (!v->is_boolean()) Throw(Path(key), "should be true or false");
    return v->get<bool>();
  }
  std::string Text(std::string_view key, std::string def) {
    const json* v = Get(key);
    if (!v) return def;
    if (!v->is_string()) Throw(Path(key), "should be a text");
    const std::string& s = v->get_ref<const std::string&>();
    // Counts bytes, not characters, so text outside ASCII reaches the limit sooner.
    if (s.size() > L::kMaxTextBytes) Throw(Path(key), "longer than " + std::to_string(L::kMaxTextBytes) + " bytes");
    return s;
  }
  glm::vec3 Vec3(std::string_view key, glm::vec3 def, float lo, float hi) {
    const json* v = Get(key);
    return v ? ReadVec3(*v, Path(key), lo, hi) : def;
  }
  template <class E, size_t N>
  E Enum(std::string_view key, E def, const std::pair<const char*, E> (&names)[N]) {
    const json* v = Get(key);
    return v ? ParseEnum(*v, Path(key), names) : def;
  }
  /// The list under `key` (none: an empty one), with its length bounded before anything is read.
  const json& List(std::string_view key, size_t minCount, size_t maxCount) {
    // Static, because a reference to it is returned and must stay valid after the call.
    static const json kEmpty = json::array();
    const json* v = Get(key);
    if (!v) {
      if (minCount > 0) Throw(Path(key), "missing");
      return kEmpty;
    }
    if (!v->is_array()) Throw(Path(key), "should be a list");
    if (v->size() > maxCount)
      Throw(Path(key), "has " + std::to_string(v->size()) + " entries, at most " + std::to_string(maxCount) + " allowed");
    if (v->size() < minCount) Throw(Path(key), "needs at least " + std::to_string(minCount) + " entries");
    return *v;
  }

  // Call it after the last read: a key not fetched by then is reported as unknown, even if a later
  // line would have read it.
  void Finish() const {
    for (auto it = j_.begin(); it != j_.end(); ++it)
      if (!used_.count(it.key())) Throw(Path(it.key()), "unknown field");
  }

 private:
  const json& j_;
  std::string path_;
  std::set<std::string> used_;
};

// Indices count from zero: the second obstacle is "obstacles[1]".
std::string Item(const std::string& path, size_t i) { return path + "[" + std::to_string(i) + "]"; }

/// What a placement may reach: distances within the river, offsets within `maxOffset`.
struct PlacementRules {
  float riverLength;
  float maxOffset;
  float maxHeight = 50;
};

// Reads the placement out of the caller's own object, among its other fields, and so leaves Finish
// to the caller. Exactly one of `distance` and `position` must be given.
Placement ReadPlacement(Obj& o, const PlacementRules& rules, const char* yawKey) {
  Placement p;
  const bool hasDistance = o.Has("distance"), hasPosition = o.Has("position");
  if (hasDistance && hasPosition) Throw(o.path(), "give a distance or a position, not both");
  if (!hasDistance && !hasPosition) Throw(o.Path("distance"), "missing (or give a position)");
  if (hasPosition) {
    // `offset` and `height` are not read on this branch, so giving them next to a position ends in
    // "unknown field" at Finish.
    p.alongRiver = false;
    p.position = o.Vec3("position", {}, -L::kMaxCoordinate, L::kMaxCoordinate);
  } else {
    p.distance = o.NeedNumber("distance", 0, rules.riverLength);
    p.offset = o.Number("offset", 0, -rules.maxOffset, rules.maxOffset);
    p.height = o.Number("height", 0, -rules.maxHeight, rules.maxHeight);
  }
  // The key differs by use: "heading" for the boats and the parking, "rotation" for obstacles,
  // decorations and the finish.
  p.yaw = o.Number(yawKey, 0, -360, 360);
  return p;
}

// For a placement that has an object to itself, so that Finish can be called right here.
Placement ReadPlacementObject(const json& j, const std::string& path, const PlacementRules& rules, const char* yawKey) {
  Obj o(j, path);
  Placement p = ReadPlacement(o, rules, yawKey);
  o.Finish();
  return p;
}

// Reads the points and waves, then builds the spline to measure the length and check the bends.
// The length is what later readers use as the limit of distances.
RiverDef ReadRiver(const json& j, const std::string& path) {
  Obj o(j, path);
  RiverDef r;
  r.width = o.Number("width", r.width, L::kMinRiverWidth, L::kMaxRiverWidth);
  const json& points = o.List("points", 2, L::kMaxRiverPoints);
  double chords = 0;
  for (size_t i = 0; i < points.size(); ++i) {
    Obj p(points[i], Item(o.Path("points"), i));
    RiverPointDef d;
    d.position.x = p.NeedNumber("x", -L::kMaxCoordinate, L::kMaxCoordinate);
    d.position.y = p.Number("y", 0, -1000, 1000);
    d.position.z = p.NeedNumber("z", -L::kMaxCoordinate, L::kMaxCoordinate);
    d.roll = p.Number("roll", 0, -30, 30);
    p.Finish();
    if (i > 0) {
      // Measured in three dimensions, so two points one above the other may still be far enough
      // apart.
      const float gap = glm::length(d.position - r.points.back().position);
      if (gap < L::kMinPointSpacing)
        Throw(p.path(), "closer than " + Num(L::kMinPointSpacing) + " m to the previous point");
      chords += gap;
    }
    r.points.push_back(d);
  }
  // The curve runs close to its chords; refuse an absurd river before measuring it.
  if (chords > L::kMaxRiverLength * 1.5)
    Throw(o.Path("points"), "the river is longer than " + Num(L::kMaxRiverLength) + " m");
  // Each wave field falls back on its own default, so a level can change one and leave the others
  // out.
  if (const json* w = o.Get("waves")) {
    Obj wo(*w, o.Path("waves"));
    WavesDef& v = r.waves;
    v.frequenceX = wo.Number("frequenceX", v.frequenceX, 0, 100);
    v.frequenceY = wo.Number("frequenceY", v.frequenceY, 0, 100);
    v.amplitudeX = wo.Number("amplitudeX", v.amplitudeX, 0, 3);
    v.amplitudeY = wo.Number("amplitudeY", v.amplitudeY, 0, 3);
    v.wavesSpeed = wo.Number("wavesSpeed", v.wavesSpeed, -10, 10);
    v.timeMultiplierX = wo.Number("timeMultiplierX", v.timeMultiplierX, -10, 10);
    v.timeMultiplierY = wo.Number("timeMultiplierY", v.timeMultiplierY, -10, 10);
    wo.Finish();
  }
  o.Finish();

  platform::Spline spline;
  std::vector<platform::SplineNode> nodes;
  for (const RiverPointDef& p : r.points) nodes.push_back({p.position, p.roll});
  spline.SetNodes(std::move(nodes));
  r.length = spline.Length();
  // Written as a negation so that a NaN length is refused too.
  if (!(r.length > 0) || r.length > L::kMaxRiverLength)
    Throw(o.Path("points"), "the river's length " + Num(r.length) + " m is outside 1 to " + Num(L::kMaxRiverLength));
  // A bend tighter than the half width folds the water and the walls over themselves.
  const float minRadius = r.width * 0.5f + 2.0f;
  constexpr float kStep = 1.0f;
  // Compares the directions one metre before and after each whole metre, so a turn is measured
  // over 2 m of river. With a width of 20 the smallest radius is 12 m, which allows about 2 / 12 =
  // 0.167 radians. A turn of 0.25 radians means a radius of 2 / 0.25 = 8 m and is refused. A river
  // shorter than 2 m has no such pair and skips the loop.
  for (float d = kStep; d + kStep <= r.length; d += kStep) {
    const glm::vec3 a = spline.GetSampleAtDistance(d - kStep).tangent, b = spline.GetSampleAtDistance(d + kStep).tangent;
    // Only the horizontal direction counts, so slopes are not taken for bends. The tiny addend
    // keeps a vertical tangent from being normalized as a zero vector, and the clamp keeps
    // rounding from pushing the dot product outside what acos accepts; either would give a NaN.
    const float turn = std::acos(std::clamp(glm::dot(glm::normalize(glm::vec2(a.x, a.z) + 1e-9f), glm::normalize(glm::vec2(b.x, b.z) + 1e-9f)), -1.0f, 1.0f));
    if (turn * minRadius > 2 * kStep)
      Throw(o.Path("points"), "the river bends tighter than its half width near " + Num(std::round(d)) + " m (a radius of " +
                                  Num(std::round(2 * kStep / turn * 10) / 10) + " m, at least " + Num(minRadius) + " needed)");
  }
  return r;
}

BanksDef ReadBanks(const json& j, const std::string& path) {
  Obj o(j, path);
  BanksDef b;
  b.style = o.Enum("style", b.style, kBankStyles);
  // The upper bound is the largest 32-bit value, so the cast loses nothing.
  b.seed = static_cast<uint32_t>(o.Integer("seed", b.seed, 0, 0xffffffffLL));
  b.trees = o.Number("trees", b.trees, 0, 1);
  b.rocks = o.Number("rocks", b.rocks, 0, 1);
  b.reeds = o.Number("reeds", b.reeds, 0, 1);
  o.Finish();
  return b;
}

ObstacleDef ReadObstacle(const json& j, const std::string& path, const RiverDef& river) {
  Obj o(j, path);
  ObstacleDef d;
  d.kind = ParseEnum(o.Need("kind"), o.Path("kind"), kObstacleKinds);
  // Obstacles belong in or at the edge of the water.
  d.at = ReadPlacement(o, {river.length, river.width}, "rotation");
  // A single number makes a cube: 2 becomes (2, 2, 2). Without the field the size stays zero,
  // which means "unset"; the minimum of 0.2 keeps written sizes apart from that.
  if (const json* s = o.Get("size")) {
    if (s->is_number()) {
      const float v = static_cast<float>(ReadNumber(*s, o.Path("size"), 0.2, 40));
      d.size = glm::vec3(v);
    } else {
      d.size = ReadVec3(*s, o.Path("size"), 0.2f, 40);
    }
  }
  d.collider = o.Enum("collider", d.collider, kColliderKinds);
  d.damage = static_cast<int>(o.Integer("damage", d.damage, 0, 100));
  o.Finish();
  return d;
}

DecorationDef ReadDecoration(const json& j, const std::string& path, const RiverDef& river) {
  Obj o(j, path);
  DecorationDef d;
  d.kind = ParseEnum(o.Need("kind"), o.Path("kind"), kDecorationKinds);
  // Decorations may stand on land, up to 300 m to either side, where obstacles are held to one
  // river width.
  d.at = ReadPlacement(o, {river.length, 300}, "rotation");
  d.scale = o.Number("scale", d.scale, 0.2, 5);
  o.Finish();
  return d;
}

FinishDef ReadFinish(const json& j, const std::string& path, const RiverDef& river) {
  Obj o(j, path);
  FinishDef f;
  // Offsets count from the middle of the river, so half the width reaches the bank: 10 m for a
  // width of 20.
  const PlacementRules inWater{river.length, river.width * 0.5f};
  f.at = ReadPlacement(o, inWater, "rotation");
  f.size = o.Vec3("size", f.size, 0, 200);
  // The range above starts at 0 only for x, where 0 spans the river; height and depth need this
  // check of their own.
  if (f.size.y < 1 || f.size.z < 1) Throw(o.Path("size"), "the box needs a height and a depth of at least 1 m");
  // Without its own parking the ship parks at the finish's placement, with the finish's rotation
  // as its heading.
  if (const json* p = o.Get("parking"))
    f.parking = ReadPlacementObject(*p, o.Path("parking"), inWater, "heading");
  else
    f.parking = f.at;
  o.Finish();
  return f;
}

CameraRigDef ReadCamera(const json& j, const std::string& path) {
  Obj o(j, path);
  CameraRigDef c;
  c.offset = o.Vec3("offset", c.offset, -500, 500);
  c.pitch = o.Number("pitch", c.pitch, -89, 89);
  c.yaw = o.Number("yaw", c.yaw, -360, 360);
  c.smooth = o.Number("smooth", c.smooth, 0, 10);
  c.maxSpeed = o.Number("maxSpeed", c.maxSpeed, 0.1, 1000);
  o.Finish();
  return c;
}

// The fault's path already starts with `path`, so it is thrown on as it is. The block is returned
// as written, not converted.
json ReadBalance(const json& j, const std::string& path) {
  if (std::optional<BalanceFault> fault = CheckLevelBalance(j, path)) Throw(fault->path, fault->what);
  return j;
}

// The order matters in places: the river comes first for its limits, and the spawns come before
// the finish, which is compared with the ship's.
LevelDef ReadLevel(const json& j) {
  Obj o(j, "");
  LevelDef d;
  // A missing format is taken as 1.
  if (const json* f = o.Get("format"); f && ReadInteger(*f, "format", 1, 1000) != 1)
    Throw("format", "this game reads format 1");
  d.locationName = o.Text("_locationName", "");
  d.river = ReadRiver(o.Need("river"), "river");
  const RiverDef& river = d.river;
  if (const json* b = o.Get("banks")) d.banks = ReadBanks(*b, "banks");

  const json& obstacles = o.List("obstacles", 0, L::kMaxObstacles);
  for (size_t i = 0; i < obstacles.size(); ++i) d.obstacles.push_back(ReadObstacle(obstacles[i], Item("obstacles", i), river));
  const json& decorations = o.List("decorations", 0, L::kMaxDecorations);
  for (size_t i = 0; i < decorations.size(); ++i)
    d.decorations.push_back(ReadDecoration(decorations[i], Item("decorations", i), river));

  // Boats start in the water, clear of the walls at either bank.
  const PlacementRules inWater{river.length, river.width * 0.5f - 1.5f};
  // Fixed distances on a long river, shares of the length on a short one, with the tug behind the
  // ship either way. A river of 100 m gives 18 and 5, one of 50 m gives 10 and 2.5.
  d.shipSpawn.distance = std::min(18.0f, river.length * 0.2f);
  d.tugSpawn.distance = std::min(6.0f, river.length * 0.05f);
  // Ship and tug are independent: the one left out keeps its default. Offsets stop 1.5 m short of
  // the bank, at 8.5 m for a width of 20.
  if (const json* s = o.Get("spawn")) {
    Obj so(*s, "spawn");
    if (const json* ship = so.Get("ship")) d.shipSpawn = ReadPlacementObject(*ship, "spawn.ship", inWater, "heading");
    if (const json* tug = so.Get("tug")) d.tugSpawn = ReadPlacementObject(*tug, "spawn.tug", inWater, "heading");
    so.Finish();
  }

  d.finish = ReadFinish(o.Need("finish"), "finish", river);
  // Compared only when both are placed along the river, since an absolute position has no
  // distance. The same distance is refused as well.
  if (d.finish.at.alongRiver && d.shipSpawn.alongRiver && d.finish.at.distance <= d.shipSpawn.distance)
    Throw("finish.distance", "lies before the ship's spawn at " + Num(d.shipSpawn.distance) + " m");

  const json& cameras = o.List("cameras", 0, L::kMaxCameras);
  for (size_t i = 0; i < cameras.size(); ++i) d.cameras.push_back(ReadCamera(cameras[i], Item("cameras", i)));
  // Adds a rig with the default values, so a parsed level has at least one camera.
  if (d.cameras.empty()) d.cameras.emplace_back();

  d.manualParking = o.Bool("manualParking", false);
  if (const json* b = o.Get("balance")) d.balance = ReadBalance(*b, "balance");
  o.Finish();
  return d;
}

std::string Fail(const std::string& path, const std::string& field, const std::string& what) {
  return path + ": " + field + ": " + what;
}

}  // namespace

// The name is a string literal from the table and stays valid; a value outside the table gives
// "?".
const char* ToString(ObstacleKind kind) {
  for (const auto& [name, value] : kObstacleKinds)
    if (value == kind) return name;
  return "?";
}

const char* ToString(DecorationKind kind) {
  for (const auto& [name, value] : kDecorationKinds)
    if (value == kind) return name;
  return "?";
}

// Reports faults in the result instead of throwing them on. The size is checked before parsing, so
// an oversized text costs no parsing work.
LevelParseResult ParseLevel(std::string_view text, const std::string& path) {
  LevelParseResult result;
  if (text.size() > L::kMaxFileBytes) {
    result.error = Fail(path, "<file>", "larger than " + std::to_string(L::kMaxFileBytes) + " bytes");
    return result;
  }
  json j;
  try {
    j = json::parse(text.begin(), text.end());
  } catch (const json::exception& e) {
    // Syntax errors and numbers out of range (1e999) alike. The library's message starts with
    // its own tag; the rest says where and what.
    std::string what = e.what();
    if (auto at = what.find("] "); at != std::string::npos) what = what.substr(at + 2);
    result.error = Fail(path, "<root>", "not valid JSON: " + what);
    return result;
  }
  try {
    LevelDef def = ReadLevel(j);
    def.source = path;
    // "levels/01-first-voyage.json" gives "01-first-voyage".
    def.name = std::filesystem::path(path).stem().string();
    result.level = std::move(def);
  } catch (const Fault& f) {
    result.error = Fail(path, f.path, f.what);
  } catch (const std::exception& e) {
    // Fault does not derive from std::exception, so it needs the handler above; this one takes
    // what the libraries throw, for which no field is known.
    result.error = Fail(path, "<root>", e.what());
  }
  return result;
}

LevelParseResult LoadLevelFile(const std::string& path) {
  LevelParseResult result;
  // Non-blocking, so that a FIFO or a device given as a level cannot hang the game; only a regular
  // file is read.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    result.error = Fail(path, "<file>", std::string("cannot open: ") + std::strerror(errno));
    return result;
  }
  struct stat st {};
  std::string text;
  // Problems from here on are noted instead of returned at once, so that the branches below all go
  // on to close the descriptor.
  std::string fault;
  // Asks about the open descriptor, not the path, so the answer is about the very file that is
  // read below.
  if (::fstat(fd, &st) != 0) {
    fault = std::string("cannot read: ") + std::strerror(errno);
  } else if (!S_ISREG(st.st_mode)) {
    fault = "not a regular file";
  } else if (static_cast<unsigned long long>(st.st_size) > L::kMaxFileBytes) {
    fault = "larger than " + std::to_string(L::kMaxFileBytes) + " bytes";
  } else {
    // The file may grow while it is read: never take more than the cap.
    text.resize(L::kMaxFileBytes + 1);
    size_t got = 0;
    // One read may deliver less than was asked for, so it goes on until the end of the file or a
    // full buffer. A call interrupted by a signal is simply repeated.
    while (got < text.size()) {
      const ssize_t n = ::read(fd, text.data() + got, text.size() - got);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        fault = std::string("cannot read: ") + std::strerror(errno);
        break;
      }
      if (n == 0) break;
      got += static_cast<size_t>(n);
    }
    text.resize(got);
    // The buffer has one byte more than the cap: filling it proves the file too large, while a
    // file of exactly the cap still passes.
    if (fault.empty() && got > L::kMaxFileBytes) fault = "larger than " + std::to_string(L::kMaxFileBytes) + " bytes";
  }
  ::close(fd);
  if (!fault.empty()) {
    result.error = Fail(path, "<file>", fault);
    return result;
  }
  return ParseLevel(text, path);
}

// A broken file costs only itself: its error is recorded and the others still load. A folder that
// cannot be opened gives one error and no levels.
LevelFolderResult LoadLevelFolder(const std::string& dir) {
  namespace fs = std::filesystem;
  LevelFolderResult result;
  std::vector<std::string> files;
  std::error_code ec;
  fs::directory_iterator it(dir, ec), end;
  if (ec) {
    result.errors.push_back(Fail(dir, "<folder>", "cannot list: " + ec.message()));
    return result;
  }
  for (; it != end; it.increment(ec)) {
    if (ec) {
      result.errors.push_back(Fail(dir, "<folder>", "cannot list: " + ec.message()));
      break;
    }
    const fs::path& p = it->path();
    // The extension must be ".json" in lower case. Subfolders are not entered.
    if (p.extension() == ".json") files.push_back(p.filename().string());
    // Stops at the first file too many, so a huge folder is not listed to its end.
    if (files.size() > L::kMaxLevelFiles) break;
  }
  // Directory order is unspecified, so keeping just the files found so far would give an arbitrary
  // selection; none are read instead.
  if (files.size() > L::kMaxLevelFiles) {
    result.errors.push_back(
        Fail(dir, "<folder>", "more than " + std::to_string(L::kMaxLevelFiles) + " level files; none were read"));
    return result;
  }
  // Plain text order, which sets the order of the levels: "10-x" comes before "2-x", so numbers
  // need leading zeros.
  std::sort(files.begin(), files.end());
  for (const std::string& name : files) {
    LevelParseResult r = LoadLevelFile((fs::path(dir) / name).string());
    // ParseLevel and LoadLevelFile set either the level or the error, so without a level there is
    // an error to pass on.
    if (r.level)
      result.levels.push_back(std::move(*r.level));
    else
      result.errors.push_back(std::move(r.error));
  }
  return result;
}

}  // namespace Keelhart::leveldata
