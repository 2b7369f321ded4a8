#pragma once
#include <nlohmann/json.hpp>

namespace platform {
class Engine;
}

namespace Keelhart::app {

/// The level being played: index, sourceLocation, locationName, caption (as the main menu shows
/// it), state, levelsPlayed, locationsCount; null without a game root.
[[nodiscard]] nlohmann::json LevelReport();
/// The player's money: amount, shown (the counter's text, null without a counter) and income
/// per minute; null without a game root.
[[nodiscard]] nlohmann::json MoneyReport();
/// The boats of the shown level: the ship's hit points and both positions; null without a level.
[[nodiscard]] nlohmann::json BoatsReport(const platform::Engine& engine);
/// The analytics queue: queued, sent (this run), dropped, and the last composed events with
/// channel, name and parameters in order.
[[nodiscard]] nlohmann::json AnalyticsReport();

}  // namespace Keelhart::app
