/*
 * Applies balance overrides, given as JSON, to the boat settings of a level and checks that a good
 * block reaches the live configs while a bad one is refused whole. The fixture builds one settings
 * object holding both configs, and ApplyBalanceOverrides is handed only the level root, so the
 * tests read the outcome through the fixture's references.
 */
#include <gtest/gtest.h>

#include <boost/describe.hpp>
#include <boost/mp11.hpp>
#include <set>
#include <string>
#include <utility>

#include "game/boats/BoatBuilders.h"
#include "game/boats/ShipConfig.h"
#include "game/boats/TugboatConfig.h"
#include "game/levels/data/LevelBalance.h"
#include "game/levels/build/LevelTemplates.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "tests/support/LogCapture.h"

namespace Keelhart {
namespace {

class LevelBalanceApplyTest : public ::testing::Test {
 protected:
  platform::Engine engine{platform::EngineDef{.fixedFrameDelta = 0.02}};
  platform::SceneObject* root = engine.CreateObject("Level");
  // Members are initialised in the order declared, so this must stay after root and before the two
  // references taken from it.
  platform::SceneObject* settings = BuildBoatSettings(root);
  TugboatConfig& tug = *settings->GetComponent<TugboatConfig>();
  ShipConfig& ship = *settings->GetComponent<ShipConfig>();
};

TEST_F(LevelBalanceApplyTest, AValidBlockReachesTheBoatsTuning) {
  const auto errors = ApplyBalanceOverrides(*root, {{"ShipConfig", {{"maxSpeed", 3.2}, {"HP", 7}}}, {"TugboatConfig", {{"mass", 500}}}},
                                            "levels/10.json");
  EXPECT_TRUE(errors.empty()) << errors.front();
  EXPECT_FLOAT_EQ(ship.maxSpeed, 3.2f);
  EXPECT_EQ(ship.HP, 7);
  EXPECT_FLOAT_EQ(tug.mass, 500.0f);
}

// A rejected balance changes nothing, not even the fields and types that read before the bad one.
TEST_F(LevelBalanceApplyTest, ARejectedBlockAppliesNothing) {
  test_support::LogCapture log;
  const float tugMass = tug.mass, shipSpeed = ship.maxSpeed;
  const int hp = ship.HP;
  // Each block mixes acceptable values with one that is refused: an HP of 0, a moveForce of 1e38,
  // or the field name speed.
  for (const nlohmann::json& bad : {
           nlohmann::json{{"TugboatConfig", {{"mass", 500}}}, {"ShipConfig", {{"maxSpeed", 3.2}, {"HP", 0}}}},
           nlohmann::json{{"ShipConfig", {{"maxSpeed", 3.2}, {"moveForce", 1e38}}}},
           nlohmann::json{{"ShipConfig", {{"maxSpeed", 3.2}, {"speed", 3.2}}}},
       }) {
    const auto errors = ApplyBalanceOverrides(*root, bad, "levels/10.json");
    ASSERT_EQ(errors.size(), 1u) << bad.dump();
    // rfind from position 0 tests that the message starts with this prefix.
    EXPECT_EQ(errors[0].rfind("levels/10.json: balance.ShipConfig.", 0), 0u) << errors[0];
    EXPECT_FLOAT_EQ(tug.mass, tugMass) << bad.dump();
    EXPECT_FLOAT_EQ(ship.maxSpeed, shipSpeed) << bad.dump();
    EXPECT_EQ(ship.HP, hp) << bad.dump();
  }
  EXPECT_EQ(log.Count(platform::LogType::Error), 3u);
}

}  // namespace
}  // namespace Keelhart
