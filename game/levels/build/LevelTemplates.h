#pragma once
#include <memory>
#include <string>
#include <vector>

#include "CorvaneTools/views/Locations/LocationView.h"
#include "game/levels/data/LevelDef.h"
#include "platform/core/Template.h"

namespace platform {
class SceneObject;
}

namespace Keelhart {

/// The folder of the authored levels: KEELHART_LEVELS_DIR when set, else game/levels of the
/// source tree the executable was built in, else the install's share/keelhart/levels.
[[nodiscard]] std::string LevelsFolder();

/// The authored levels as location templates: one per valid level file, in file-name order.
struct LevelCatalogue {
  std::vector<leveldata::LevelDef> levels;
  /// One line per level file that was left out: "<path>: <field>: <fault>".
  std::vector<std::string> errors;
  std::vector<std::unique_ptr<platform::Template>> templates;
  /// What the levels view plays, parallel to `levels`.
  std::vector<CorvaneTools::ECSGame::Locations::LocationTemplate> locations;

  /// Reads every level file of `folder`; broken ones are logged and left out.
  static LevelCatalogue Load(const std::string& folder);
};

/// Builds the whole level scene of `def` under `root`: the level view, river, banks, obstacles,
/// finish, both boats, the camera rig and the level's tuning with its overrides.
void BuildLevel(platform::SceneObject& root, const leveldata::LevelDef& def);

/// The game's own balance of the boats, applied to every level before the level's overrides.
[[nodiscard]] const nlohmann::json& GameBalance();

/// Applies a level's balance overrides ({"TugboatConfig": {"maxSpeed": 4}, ...}) to the balance
/// components below `root`, all of them or, when one is unknown or out of its range, none. Returns
/// the error ("<source>: balance.<type>.<field>: <fault>"), or nothing when all were applied.
std::vector<std::string> ApplyBalanceOverrides(platform::SceneObject& root, const nlohmann::json& overrides,
                                               const std::string& source);

}  // namespace Keelhart
