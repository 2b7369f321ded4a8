/*
 * Feeds level JSON to the parser as text built in memory and checks either the level that comes
 * out or the exact error. Small helpers put a valid river and finish around the part a test is
 * about, so that a case can fail for that part alone. An error gives the source, the path of the
 * field and the fault. A parse reports the first fault it meets, so the tables also fix the order
 * of the parser's checks. Later tests go through real files and a folder, where file type and size
 * come before content.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <fstream>
#include <optional>
#include <utility>
#include <string>
#include <vector>

#include "game/levels/data/LevelBalance.h"
#include "game/levels/data/LevelParser.h"
#include "tests/support/TempDir.h"

namespace Keelhart::leveldata {
namespace {

// A straight 50 m river: distances run 0..50, the ship spawns at 10 m by default.
const std::string kRiver = R"("river": {"width": 20, "points": [{"x": 0, "z": 0}, {"x": 0, "z": 50}]})";
// At 40 m the finish lies inside the 50 m river and past the ship's default spawn at 10 m; a
// finish at 5 m would be refused.
const std::string kFinish = R"("finish": {"distance": 40})";

// Joins the parts into one JSON object. The comma before extra is added only when there is an
// extra, since a trailing comma would make the text invalid JSON.
std::string Level(const std::string& extra) { return "{" + kRiver + ", " + kFinish + (extra.empty() ? "" : ", " + extra) + "}"; }

// Builds a JSON array of n equal items: "0" three times gives [0,0,0], and n = 0 gives [].
std::string Repeat(const std::string& item, size_t n) {
  std::string s = "[";
  for (size_t i = 0; i < n; ++i) s += (i ? "," : "") + item;
  return s + "]";
}

TEST(LevelParser, MinimalLevelGetsItsDefaults) {
  const LevelParseResult r = ParseLevel(Level(""), "levels/07-short.json");
  ASSERT_TRUE(r) << r.error;
  const LevelDef& d = *r.level;
  EXPECT_EQ(d.source, "levels/07-short.json");
  // The name is the file name without its folder and extension.
  EXPECT_EQ(d.name, "07-short");
  EXPECT_EQ(d.locationName, "");
  EXPECT_NEAR(d.river.length, 50.0f, 0.01f);
  EXPECT_FLOAT_EQ(d.shipSpawn.distance, 10.0f);
  // The tug's default place is checked only against the ship's: it has to start behind the ship
  // along the river.
  EXPECT_LT(d.tugSpawn.distance, d.shipSpawn.distance);
  EXPECT_FLOAT_EQ(d.finish.parking.distance, 40.0f);
  // Leaving out the camera list yields one camera, not an empty list.
  ASSERT_EQ(d.cameras.size(), 1u);
  EXPECT_FALSE(d.manualParking);
  EXPECT_TRUE(d.balance.is_object() && d.balance.empty());
}

// The second obstacle and the second camera leave fields out, so full and sparse entries are read
// side by side in one list.
TEST(LevelParser, ReadsEveryPart) {
  const LevelParseResult r = ParseLevel(Level(R"(
    "_locationName": "HARBOUR", "manualParking": true,
    "banks": {"style": "autumn", "seed": 4294967295, "trees": 1},
    "spawn": {"ship": {"distance": 20, "offset": -2, "heading": 10}, "tug": {"position": [1, 0, 3]}},
    "obstacles": [{"kind": "log", "distance": 30, "offset": 3, "rotation": 45, "size": [5, 1, 1], "collider": "capsule", "damage": 2},
                  {"kind": "rock", "position": [0, 0, 35], "size": 2}],
    "decorations": [{"kind": "house", "distance": 25, "offset": 30, "scale": 1.5}],
    "cameras": [{"offset": [0, 20, -10], "pitch": 60, "yaw": 5, "smooth": 0.3, "maxSpeed": 12}, {}],
    "balance": {"ShipConfig": {"HP": 7, "maxSpeed": 3.2}, "TugboatConfig": {"mass": 500}})"),
                                        "a.json");
  ASSERT_TRUE(r) << r.error;
  const LevelDef& d = *r.level;
  EXPECT_EQ(d.locationName, "HARBOUR");
  EXPECT_TRUE(d.manualParking);
  EXPECT_EQ(d.banks.style, BankStyle::autumn);
  // The largest 32-bit unsigned value; reading it through a signed int or a float would change it.
  EXPECT_EQ(d.banks.seed, 4294967295u);
  EXPECT_FLOAT_EQ(d.shipSpawn.offset, -2.0f);
  EXPECT_FLOAT_EQ(d.shipSpawn.yaw, 10.0f);
  // The tug was given a position instead of a distance, so alongRiver is off and the array is
  // taken as x, y, z.
  EXPECT_FALSE(d.tugSpawn.alongRiver);
  EXPECT_EQ(d.tugSpawn.position, glm::vec3(1, 0, 3));
  ASSERT_EQ(d.obstacles.size(), 2u);
  EXPECT_EQ(d.obstacles[0].kind, ObstacleKind::log);
  EXPECT_EQ(d.obstacles[0].collider, ColliderKind::capsule);
  EXPECT_EQ(d.obstacles[0].damage, 2);
  EXPECT_FLOAT_EQ(d.obstacles[0].at.yaw, 45.0f);
  // A single number for the size stands for all three axes: 2 becomes (2, 2, 2). Damage left out
  // becomes 1.
  EXPECT_EQ(d.obstacles[1].size, glm::vec3(2.0f));
  EXPECT_EQ(d.obstacles[1].damage, 1);
  EXPECT_EQ(d.decorations[0].kind, DecorationKind::house);
  ASSERT_EQ(d.cameras.size(), 2u);
  EXPECT_FLOAT_EQ(d.cameras[0].maxSpeed, 12.0f);
  // The balance stays JSON inside the level, under the type and field names used in the file.
  EXPECT_EQ(d.balance["ShipConfig"]["HP"], 7);
  EXPECT_EQ(d.balance["TugboatConfig"]["mass"], 500);
}

// One broken input: the name goes into the failure message, the text is the whole file.
struct BadCase {
  const char* name;
  std::string text;
  std::string error;  ///< after "bad.json: "; a trailing '*' matches any rest
};

// Several cases break the river and have no finish either, yet the error names the river: it is
// read, down to its unknown fields, before the missing finish is noticed. Moving the finish check
// forward would change these errors.
TEST(LevelParser, BrokenFilesNameTheFieldAndTheFault) {
  // Repeated 201 times below, this point lies on top of itself, yet the error is about the count:
  // the length of the list is checked before the spacing. The 100000 zeros show the same for
  // obstacles, as no entry is refused for not being an object.
  const std::string point = R"({"x": 0, "z": 0})";
  // Numbers behind some cases: the truncated text ends after 60 characters, inside the second
  // point. Points 1 m apart miss the 2 m minimum. The long river runs from z -5000 to 5000, 10000
  // m in all, although each coordinate is within its own range. The hairpin turns back within 12 m
  // sideways, so its bend is tighter than the half width of 10 m. For the ship's offset the same
  // half width applies, less 1.5 m, which gives the limit of 8.5.
  const std::vector<BadCase> cases = {
      {"empty", "", "<root>: not valid JSON: *"},
      {"truncated", Level("").substr(0, 60), "<root>: not valid JSON: *"},
      {"not an object", "[1, 2]", "<root>: should be an object"},
      {"no river", "{" + kFinish + "}", "river: missing"},
      {"no finish", "{" + kRiver + "}", "finish: missing"},
      {"wrong type", R"({"river": {"width": "wide", "points": []}})", "river.width: should be a number"},
      {"width too large", R"({"river": {"width": 500}})", "river.width: should be from 8 to 100, got 500"},
      {"number overflow", R"({"river": {"width": 1e999}})", "<root>: not valid JSON: number overflow parsing '1e999'"},
      {"one point", R"({"river": {"points": [{"x": 0, "z": 0}]}})", "river.points: needs at least 2 entries"},
      {"too many points", R"({"river": {"points": )" + Repeat(point, 201) + "}}",
       "river.points: has 201 entries, at most 200 allowed"},
      {"points on top of each other", R"({"river": {"points": [{"x": 0, "z": 0}, {"x": 0, "z": 1}]}})",
       "river.points[1]: closer than 2 m to the previous point"},
      {"absurd coordinate", R"({"river": {"points": [{"x": 0, "z": 0}, {"x": 1e6, "z": 0}]}})",
       "river.points[1].x: should be from -10000 to 10000, got 1e+06"},
      {"point missing z", R"({"river": {"points": [{"x": 0, "z": 0}, {"x": 5}]}})", "river.points[1].z: missing"},
      {"river too long", R"({"river": {"points": [{"x": 0, "z": -5000}, {"x": 0, "z": 5000}]}})",
       "river.points: the river is longer than 5000 m"},
      {"hairpin", R"({"river": {"width": 20, "points": [{"x": 0, "z": 0}, {"x": 0, "z": 40}, {"x": 6, "z": 44}, {"x": 12, "z": 0}]}})",
       "river.points: the river bends tighter than its half width near *"},
      {"typo", R"({"river": {"wdith": 20, "points": [{"x": 0, "z": 0}, {"x": 0, "z": 50}]}})", "river.wdith: unknown field"},
      {"unknown kind", Level(R"("obstacles": [{"kind": "shark", "distance": 20}])"),
       "obstacles[0].kind: should be one of rock, log, buoy, pier"},
      {"beyond the river", Level(R"("obstacles": [{"kind": "rock", "distance": 400}])"),
       "obstacles[0].distance: should be from 0 to 50, got 400"},
      {"no placement", Level(R"("obstacles": [{"kind": "rock"}])"), "obstacles[0].distance: missing (or give a position)"},
      {"two placements", Level(R"("obstacles": [{"kind": "rock", "distance": 20, "position": [0, 0, 0]}])"),
       "obstacles[0]: give a distance or a position, not both"},
      {"fractional damage", Level(R"("obstacles": [{"kind": "rock", "distance": 20, "damage": 1.5}])"),
       "obstacles[0].damage: should be a whole number"},
      {"negative damage", Level(R"("obstacles": [{"kind": "rock", "distance": 20, "damage": -1}])"),
       "obstacles[0].damage: should be from 0 to 100, got -1"},
      {"absurd size", Level(R"("obstacles": [{"kind": "rock", "distance": 20, "size": [1, 1e30, 1]}])"),
       "obstacles[0].size[1]: should be from 0.2 to 40, got 1e+30"},
      {"huge list", Level(R"("obstacles": )" + Repeat("0", 100000)), "obstacles: has 100000 entries, at most 200 allowed"},
      {"finish behind the ship", "{" + kRiver + R"(, "finish": {"distance": 5}})",
       "finish.distance: lies before the ship's spawn at 10 m"},
      {"ship outside the river", Level(R"("spawn": {"ship": {"distance": 20, "offset": 12}})"),
       "spawn.ship.offset: should be from -8.5 to 8.5, got 12"},
      {"flag as text", Level(R"("manualParking": "yes")"), "manualParking: should be true or false"},
      {"caption as number", Level(R"("_locationName": 5)"), "_locationName: should be a text"},
      {"caption too long", Level(R"("_locationName": ")" + std::string(300, 'A') + "\""), "_locationName: longer than 256 bytes"},
      {"too many cameras", Level(R"("cameras": )" + Repeat("{}", 9)), "cameras: has 9 entries, at most 8 allowed"},
      {"camera pitch", Level(R"("cameras": [{"pitch": 90}])"), "cameras[0].pitch: should be from -89 to 89, got 90"},
      {"balance not an object", Level(R"("balance": [1])"), "balance: should be an object of balance types"},
      {"seed negative", Level(R"("banks": {"seed": -1})"), "banks.seed: should be from 0 to 4294967295, got -1"},
      {"bank style", Level(R"("banks": {"style": "lava"})"), "banks.style: should be one of meadow, forest, autumn, sand"},
      {"newer format", Level(R"("format": 2)"), "format: this game reads format 1"},
      {"deep nesting", std::string(100000, '[') + std::string(100000, ']'), "<root>: should be an object"},
  };
  // The deep nesting case is valid JSON, 100000 arrays inside one another, and must end in the
  // same plain root error as [1, 2] without exhausting the stack. EXPECT lets the cases after a
  // failing one still run.
  for (const BadCase& c : cases) {
    const LevelParseResult r = ParseLevel(c.text, "bad.json");
    EXPECT_FALSE(r) << c.name;
    const std::string expected = "bad.json: " + c.error;
    // A starred error is compared without its star, and the actual error is cut to the same
    // length, because the JSON library's wording and the place of the bend are not fixed here.
    if (expected.back() == '*')
      EXPECT_EQ(r.error.substr(0, expected.size() - 1), expected.substr(0, expected.size() - 1)) << c.name << ": " << r.error;
    else
      EXPECT_EQ(r.error, expected) << c.name;
  }
}

// The boats' tuning is checked like the rest of the file: a level that would sail a ship without
// hit points, or push a tug faster than the physics can follow, is left out with the field named.
TEST(LevelParser, BadBalanceFieldsNameTheFieldAndLeaveTheLevelOut) {
  // Each pair is a balance object and the error expected after the file name. Names are matched
  // with their case, so hp is unknown where HP is known. A range belongs to the type as well as
  // the field: moveForce starts at 0.5 for the tug and at 0 for the ship.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {R"({"ShipConfig": {"speed": 3.2}})", "balance.ShipConfig.speed: unknown field"},
      {R"({"ShipConfig": {"hp": 5}})", "balance.ShipConfig.hp: unknown field"},
      {R"({"FloatingConfig": {"tensionForce": 2}})",
       "balance.FloatingConfig: not a balance type a level can set (TugboatConfig, ShipConfig)"},
      {R"({"ShipConfig": 5})", "balance.ShipConfig: should be an object of field values"},
      {R"({"ShipConfig": {"HP": 0}})", "balance.ShipConfig.HP: should be from 1 to 1000, got 0"},
      {R"({"ShipConfig": {"HP": -3}})", "balance.ShipConfig.HP: should be from 1 to 1000, got -3"},
      {R"({"ShipConfig": {"HP": 2.5}})", "balance.ShipConfig.HP: should be a whole number"},
      {R"({"ShipConfig": {"HP": "5"}})", "balance.ShipConfig.HP: should be a whole number"},
      {R"({"ShipConfig": {"mass": 0}})", "balance.ShipConfig.mass: should be from 10 to 100000, got 0"},
      {R"({"TugboatConfig": {"mass": -900}})", "balance.TugboatConfig.mass: should be from 10 to 100000, got -900"},
      {R"({"TugboatConfig": {"moveForce": 1e38}})",
       "balance.TugboatConfig.moveForce: should be from 0.5 to 100, got 1e+38"},
      {R"({"ShipConfig": {"moveForce": -1}})", "balance.ShipConfig.moveForce: should be from 0 to 100, got -1"},
      {R"({"TugboatConfig": {"maxSpeed": 1e10}})",
       "balance.TugboatConfig.maxSpeed: should be from 0.5 to 25, got 1e+10"},
      {R"({"TugboatConfig": {"maxSpeed": 0}})", "balance.TugboatConfig.maxSpeed: should be from 0.5 to 25, got 0"},
      {R"({"TugboatConfig": {"rotationSpeed": true}})", "balance.TugboatConfig.rotationSpeed: should be a number"},
      {R"({"TugboatConfig": {"maxSpeed": null}})", "balance.TugboatConfig.maxSpeed: should be a number"},
      // A good block before a bad one: the level is still left out, so nothing of it applies.
      {R"({"TugboatConfig": {"mass": 500}, "ShipConfig": {"HP": 0}})",
       "balance.ShipConfig.HP: should be from 1 to 1000, got 0"},
  };
  for (const auto& [balance, error] : cases) {
    const LevelParseResult r = ParseLevel(Level(R"("balance": )" + balance), "levels/10-bad.json");
    EXPECT_FALSE(r) << balance;
    EXPECT_EQ(r.error, "levels/10-bad.json: " + error) << balance;
  }
  // JSON text cannot spell a NaN, but a balance built in code can carry one.
  const nlohmann::json nan = {{"ShipConfig", {{"maxSpeed", std::nan("")}}}};
  // The check takes a JSON value, so it can be called without the parser. A NaN compares false
  // with both ends of a range, which is why it needs a test and a wording of its own.
  const std::optional<BalanceFault> fault = CheckLevelBalance(nan, "balance");
  // ASSERT, because the next line reads through fault.
  ASSERT_TRUE(fault);
  EXPECT_EQ(fault->path + ": " + fault->what, "balance.ShipConfig.maxSpeed: should be a finite number");
}

TEST(LevelParser, TextOverTheSizeCapIsRefusedUnread) {
  // One byte over the cap and nothing but spaces: had the text been parsed, the error would be
  // about invalid JSON instead.
  const std::string big(LevelLimits::kMaxFileBytes + 1, ' ');
  EXPECT_EQ(ParseLevel(big, "big.json").error, "big.json: <file>: larger than 1048576 bytes");
}

TEST(LevelParser, FilesThatAreNotRegularOrTooLargeAreRefused) {
  test_support::TempDir dir;
  const std::string missing = (dir.path() / "none.json").string();
  // The system's own error text is part of the message, which tells a missing file apart from the
  // refusals below.
  EXPECT_EQ(LoadLevelFile(missing).error, missing + ": <file>: cannot open: No such file or directory");
  EXPECT_EQ(LoadLevelFile(dir.path().string()).error, dir.path().string() + ": <file>: not a regular file");
  // A FIFO with no writer would block a plain open; it must be refused at once.
  const std::string fifo = (dir.path() / "fifo.json").string();
  // ASSERT, because without the FIFO in place the next check would merely meet a missing file.
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_EQ(LoadLevelFile(fifo).error, fifo + ": <file>: not a regular file");
  // Reads from this device never end while its reported size is 0, so a size check alone would let
  // it through.
  EXPECT_EQ(LoadLevelFile("/dev/zero").error, "/dev/zero: <file>: not a regular file");
  const std::string big = (dir.path() / "big.json").string();
  // Spaces after a valid level keep the text valid JSON, which leaves the size as the one reason
  // to refuse it. The unnamed stream closes at the end of the statement, so the file is complete
  // before it is loaded.
  std::ofstream(big) << Level("") << std::string(LevelLimits::kMaxFileBytes, ' ');
  EXPECT_EQ(LoadLevelFile(big).error, big + ": <file>: larger than 1048576 bytes");
  const std::string good = (dir.path() / "good.json").string();
  std::ofstream(good) << Level("");
  EXPECT_TRUE(LoadLevelFile(good)) << LoadLevelFile(good).error;
}

TEST(LevelParser, FolderGivesValidLevelsInNameOrderAndOneErrorPerBrokenFile) {
  test_support::TempDir dir;
  auto write = [&](const std::string& name, const std::string& text) { std::ofstream(dir.path() / name) << text; };
  // The second level is written before the first, so the order expected below comes from the names
  // and not from the order of writing.
  write("02-second.json", Level(R"("_locationName": "TWO")"));
  write("01-first.json", Level(""));
  // Cut after 30 characters, inside the "points" key, this is no longer JSON. The next file is
  // valid JSON with a number where a flag belongs, so one fails in the JSON library and the other
  // in the level's own checks.
  write("03-broken.json", Level("").substr(0, 30));
  write("04-wrong.json", Level(R"("manualParking": 1)"));
  // Counts neither as a level nor as an error, as the two sizes below show.
  write("README.md", "not a level");
  const LevelFolderResult r = LoadLevelFolder(dir.path().string());
  ASSERT_EQ(r.levels.size(), 2u);
  EXPECT_EQ(r.levels[0].name, "01-first");
  EXPECT_EQ(r.levels[1].locationName, "TWO");
  ASSERT_EQ(r.errors.size(), 2u);
  // rfind from position 0 returns 0 exactly when the text starts with the given prefix.
  EXPECT_EQ(r.errors[0].rfind((dir.path() / "03-broken.json").string() + ": <root>: not valid JSON", 0), 0u) << r.errors[0];
  EXPECT_EQ(r.errors[1], (dir.path() / "04-wrong.json").string() + ": manualParking: should be true or false");

  // A folder that cannot be listed comes back as a result with no levels and one error, not as an
  // exception.
  const LevelFolderResult none = LoadLevelFolder((dir.path() / "absent").string());
  EXPECT_TRUE(none.levels.empty());
  ASSERT_EQ(none.errors.size(), 1u);
  EXPECT_NE(none.errors[0].find("absent: <folder>: cannot list"), std::string::npos);
}

}  // namespace
}  // namespace Keelhart::leveldata
