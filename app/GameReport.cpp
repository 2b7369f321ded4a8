/*
 * Builds the level, money, boats and analytics blocks of the run's report from the live game. The
 * functions share no state and read what holds at the moment of the call, so they have to run
 * before the engine quits. The first three return JSON null when the objects they read are
 * missing.
 */
#include "app/GameReport.h"

#include "CorvaneTools/views/Locations/LevelBasedView.h"
#include "CorvaneTools/views/Locations/LocationsView.h"
#include "CorvaneTools/services/analytics/Analytics.h"
#include "CorvaneTools/views/Money/PlayerCurrencyView.h"
#include "game/boats/Ship.h"
#include "game/boats/TugMover.h"
#include "game/root/KeelhartRoot.h"
#include "platform/core/Engine.h"
#include "platform/core/Json.h"
#include "platform/ui/UIText.h"

namespace Keelhart::app {
namespace {

// Three plain numbers in braces become a JSON array, not an object.
nlohmann::json Vec(const glm::vec3& v) { return {v.x, v.y, v.z}; }

}  // namespace

nlohmann::json LevelReport() {
  using namespace CorvaneTools::ECSGame::Locations;
  KeelhartRoot* root = KeelhartRoot::instance;
  if (!root || !root->levels) return nullptr;
  const KeelhartLevelsController& c = *root->levels;
  nlohmann::json r;
  r["index"] = c.currLocationInd();
  r["sourceLocation"] = c.currSourceLocationInd();
  const LocationsView* view = LocationsView::instance();
  const std::optional<std::string> name = view ? view->LocationName() : std::nullopt;
  // Both arms are wrapped in json because the conditional operator needs one common type; a
  // missing name stays in the report as null.
  r["locationName"] = name ? nlohmann::json(*name) : nlohmann::json(nullptr);
  const LevelBasedView* caption = LevelBasedView::instance();
  r["caption"] = caption && caption->levelText ? nlohmann::json(caption->levelText->text) : nlohmann::json(nullptr);
  r["state"] = platform::json::ToJson(c.state());
  r["levelsPlayed"] = c.levelsPlayed();
  r["locationsCount"] = c.locationsCount();
  return r;
}

nlohmann::json MoneyReport() {
  KeelhartRoot* root = KeelhartRoot::instance;
  if (!root || !root->money) return nullptr;
  nlohmann::json r;
  // The qualified name picks PlayerMoneyController's own amount(), even if the class behind
  // `money` hides or overrides it.
  r["amount"] = root->money->PlayerMoneyController::amount();
  const CorvaneTools::ui::PlayerMoneyView* view = CorvaneTools::ui::PlayerMoneyView::instance;
  // This is the counter's text as displayed, read separately from the amount, so a difference
  // between the two shows in the report.
  r["shown"] = view && view->money ? nlohmann::json(view->money->text) : nlohmann::json(nullptr);
  r["income"] = root->money->income();
  return r;
}

nlohmann::json BoatsReport(const platform::Engine& engine) {
  const Ship* ship = engine.FindObjectOfType<Ship>(true);
  const TugMover* tug = engine.FindObjectOfType<TugMover>(true);
  // One boat is enough: the block then holds that boat's key alone.
  if (!ship && !tug) return nullptr;
  nlohmann::json r;
  if (ship)
    r["ship"] = {{"hp", ship->HP()}, {"alive", ship->Alive}, {"position", Vec(ship->transform().position())}};
  if (tug) r["tug"] = {{"position", Vec(tug->transform().position())}};
  return r;
}

nlohmann::json AnalyticsReport() {
  using CorvaneTools::services::Analytics;
  nlohmann::json events = nlohmann::json::array();
  for (const auto& e : Analytics::recent()) {
    nlohmann::json parameters = nlohmann::json::array();
    for (const auto& p : e.parameters) {
      nlohmann::json value;
      // The visitor assigns whichever alternative the variant holds, so the JSON value takes its
      // type from that alternative.
      std::visit([&value](const auto& v) { value = v; }, p.value);
      parameters.push_back({{"name", p.name}, {"value", std::move(value)}});
    }
    events.push_back({{"id", e.id}, {"channel", e.channel}, {"name", e.name}, {"parameters", std::move(parameters)}});
  }
  return {{"queued", Analytics::queued()}, {"sent", Analytics::sent()}, {"dropped", Analytics::dropped()},
          {"events", std::move(events)}};
}

}  // namespace Keelhart::app
