#pragma once
#include <string>

#include <nlohmann/json.hpp>

namespace platform {
class Engine;
}

namespace Keelhart::app {

/// The "level" developer scene: one authored level built from its file, with stand-in boats at
/// the spawns, seen whole from a fixed overview camera. The level is picked by number (1 = the
/// first file of game/levels) through `level-N` or the KEELHART_LEVEL environment variable, which
/// may also name a level file. KEELHART_LEVEL_VIEW=rig looks through the level's first camera rig.
void BuildLevelScene(platform::Engine& engine, const std::string& which);

/// Adds the level's name, caption, counts and any load errors to the report.
void ReportLevelScene(nlohmann::json& report);

/// Registers "level" and "level-1" .. "level-N" for the shipped levels.
void RegisterLevelScenes();

}  // namespace Keelhart::app
