// keelhart-analytics: prints the analytics events waiting in the queue of a data folder.
//   keelhart-analytics [--data-dir DIR] [--json]
#include <CLI/CLI.hpp>
#include <filesystem>
#include <iostream>
#include <nlohmann/json.hpp>
#include <string>

#include "CorvaneTools/services/analytics/AnalyticsQueue.h"
#include "platform/core/Application.h"

namespace {

using CorvaneTools::services::AnalyticsQueue;
using CorvaneTools::services::QueuedEvent;

nlohmann::json EventJson(const QueuedEvent& q) {
  nlohmann::json parameters = nlohmann::json::array();
  for (const auto& p : q.event.parameters) {
    nlohmann::json value;
    std::visit([&value](const auto& v) { value = v; }, p.value);
    parameters.push_back({{"name", p.name}, {"value", std::move(value)}});
  }
  // "id" is the event's own, as batches and the game's report show it; "row" its place in the queue.
  return {{"row", q.id},
          {"id", q.event.id},
          {"channel", q.event.channel},
          {"name", q.event.name},
          {"parameters", std::move(parameters)},
          {"time", CorvaneTools::services::UtcTicksToIso(q.event.utcTicks)},
          {"run", q.event.runId}};
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App cli{"keelhart-analytics: print the analytics events queued for delivery."};
  std::string dataDir;
  bool json = false;
  cli.add_option("--data-dir", dataDir, "The game's data folder (default: XDG data folder)");
  cli.add_flag("--json", json, "Print JSON");
  try {
    cli.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    return cli.exit(e);
  }
  const std::filesystem::path folder =
      dataDir.empty() ? platform::Application::persistentDataPath() : std::filesystem::path(dataDir);
  const std::filesystem::path file = folder / "analytics.sqlite";
  long long dropped = 0;
  std::string why;
  const auto events = AnalyticsQueue::ReadFile(file, dropped, why);
  if (!events) {
    std::cerr << why << "\n";
    return 1;
  }
  if (json) {
    nlohmann::json list = nlohmann::json::array();
    for (const QueuedEvent& q : *events) list.push_back(EventJson(q));
    const nlohmann::json out = {{"file", file.string()}, {"queued", events->size()}, {"dropped", dropped},
                                {"events", std::move(list)}};
    std::cout << out.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) << "\n";
    return 0;
  }
  std::cout << file.string() << ": " << events->size() << " queued, " << dropped << " dropped\n";
  for (const QueuedEvent& q : *events) {
    std::cout << "#" << q.id << ' ' << q.event.id << ' ' << CorvaneTools::services::UtcTicksToIso(q.event.utcTicks)
              << " run " << q.event.runId << ' ' << q.event.channel << ' '
              << CorvaneTools::services::AnalyticsValueText(q.event.name);
    for (const auto& p : q.event.parameters)
      std::cout << ' ' << CorvaneTools::services::AnalyticsValueText(p.name) << '='
                << CorvaneTools::services::AnalyticsValueText(p.value);
    std::cout << '\n';
  }
  return 0;
}
