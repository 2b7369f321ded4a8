/*
 * Holds the balance rules and the boats' config structs together: the field names found by
 * reflection must equal the names in the rule table, and the game's own balance must pass the
 * check that a level's balance goes through.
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

namespace Keelhart {
namespace {

template <class T>
std::set<std::string> TunedFields() {
  std::set<std::string> names;
  // The names come from the described public members, so a new field has to be in the struct's
  // describe list to be compared.
  boost::mp11::mp_for_each<boost::describe::describe_members<T, boost::describe::mod_public>>(
      [&](auto D) { names.insert(D.name); });
  return names;
}

std::set<std::string> RuledFields(const std::string& type) {
  std::set<std::string> names;
  for (const leveldata::BalanceFieldRule& r : leveldata::LevelBalanceRules())
    if (r.type == type) names.insert(r.field);
  return names;
}

// A field added to the boats' tuning needs a range before a level may set it.
TEST(LevelBalance, EveryTunedFieldHasARangeThatTheGamesOwnBalanceKeeps) {
  EXPECT_EQ(RuledFields("TugboatConfig"), TunedFields<TugboatConfig>());
  EXPECT_EQ(RuledFields("ShipConfig"), TunedFields<ShipConfig>());
  const auto fault = leveldata::CheckLevelBalance(GameBalance(), "balance");
  // The message reads through fault only when the expectation fails, which is when it holds a
  // value.
  EXPECT_FALSE(fault) << fault->path << ": " << fault->what;
}

}  // namespace
}  // namespace Keelhart
