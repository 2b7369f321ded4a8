#pragma once
#include <functional>
#include <map>
#include <string>

#include <nlohmann/json.hpp>

namespace platform {
class Engine;
}

namespace Keelhart::app {

/// Developer scenes that `--scene NAME` starts instead of the game scene.
struct DevScene {
  std::function<void(platform::Engine&)> build;
  /// Adds the scene's own figures to the --report object at quit (optional).
  std::function<void(nlohmann::json& report)> report;
};

std::map<std::string, DevScene>& DevScenes();

/// Registers a developer scene; called from RegisterAllDevScenes in DevScenes.cpp.
void RegisterDevScene(const std::string& name, DevScene scene);

/// One line per scene in DevScenes.cpp: the only list of developer scenes.
void RegisterAllDevScenes();

}  // namespace Keelhart::app
