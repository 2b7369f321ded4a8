// keelhart-analytics: prints the analytics events waiting in the queue of a data folder, the
// ClickHouse table they are delivered into, and the level funnel read from that table.
//   keelhart-analytics [--data-dir DIR] [--json]
//   keelhart-analytics clickhouse-schema [--table NAME] [--cluster NAME]
//   keelhart-analytics funnel --clickhouse URL [--table NAME] [--user NAME] [--html FILE] [--json]
#include <CLI/CLI.hpp>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <string>

#include "CorvaneTools/services/analytics/AnalyticsQueue.h"
#include "CorvaneTools/services/analytics/ClickHouse.h"
#include "app/analytics/AnalyticsFunnel.h"
#include "CorvaneTools/services/analytics/ClickHouseClient.h"
#include "platform/core/Application.h"

namespace {

using CorvaneTools::services::AnalyticsQueue;
using CorvaneTools::services::QueuedEvent;

// Turns one queued event into the object that the queue listing prints under "events".
nlohmann::json EventJson(const QueuedEvent& q) {
  // Made as an array from the start, so an event without parameters prints [] and not null.
  nlohmann::json parameters = nlohmann::json::array();
  for (const auto& p : q.event.parameters) {
    nlohmann::json value;
    // The visitor assigns whichever type the variant holds, so an integer parameter stays a JSON
    // number and a string stays a string.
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

// Writes the schema to standard output and returns the exit code: 0 when printed, 2 when a name is
// refused.
int PrintSchema(const std::string& table, const std::string& cluster) {
  using CorvaneTools::services::ClickHouse::IsClusterName;
  using CorvaneTools::services::ClickHouse::IsTableName;
  // Checked before Schema puts the name into the statement's text; a refused name leaves standard
  // output empty.
  if (!IsTableName(table)) {
    std::cerr << "Not a table name: letters, digits and _ only, optionally database.table\n";
    return 2;
  }
  // An empty cluster means none was asked for, so it skips the check and goes to Schema as it is.
  if (!cluster.empty() && !IsClusterName(cluster)) {
    std::cerr << "Not a cluster name: letters, digits and _ only\n";
    return 2;
  }
  std::cout << CorvaneTools::services::ClickHouse::Schema(table, cluster);
  return 0;
}

// Reads the events from the server, sums them per level and prints the result. Returns 2 for a
// refused table name, 1 when the query or the page fails, and 0 otherwise.
int PrintFunnel(const std::string& url, const std::string& table, const std::string& user, const std::string& html,
                bool json) {
  if (!CorvaneTools::services::ClickHouse::IsTableName(table)) {
    std::cerr << "Not a table name: letters, digits and _ only, optionally database.table\n";
    return 2;
  }
  CorvaneTools::services::ClickHouseEndpoint server{url, user, {}, 600};
  // A password is looked up only when a user is named. A problem with it is printed but does not
  // stop the run: the query still goes out, and the server decides.
  if (!user.empty()) {
    std::string problem;
    if (auto password = CorvaneTools::services::ClickHousePassword::Load(problem)) server.password = std::move(*password);
    if (!problem.empty()) std::cerr << problem << "\n";
  }
  Keelhart::app::FunnelBuilder funnel;
  // Each line of the answer goes to the builder as it is handed over, so this function never holds
  // the whole answer as text.
  const auto answer = CorvaneTools::services::ClickHouseQuery(server, Keelhart::app::FunnelQuery(table),
                                                     [&funnel](const std::string& line) { funnel.AddRow(line); });
  // Rows may already have been added when the query fails; leaving here keeps figures from a
  // partial answer from being printed.
  if (!answer.ok) {
    std::cerr << "Cannot read the events from ClickHouse: " << answer.error << "\n";
    return 1;
  }
  const auto levels = funnel.Levels();
  if (!html.empty()) {
    std::ofstream out(html, std::ios::binary | std::ios::trunc);
    out << Keelhart::app::FunnelHtml(levels, "Keelhart level funnel");
    // One test after the write covers a failed open too, because a stream that could not open
    // stays in the failed state.
    if (!out) {
      std::cerr << "Cannot write " << html << "\n";
      return 1;
    }
  }
  if (json)
    std::cout << Keelhart::app::FunnelJson(levels).dump(2) << "\n";
  else
    std::cout << Keelhart::app::FunnelText(levels);
  // Goes to the error stream, so JSON on standard output can still be parsed when events were left
  // out.
  if (funnel.skipped() > 0) std::cerr << funnel.skipped() << " events named no usable level and were left out\n";
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  CorvaneTools::services::ClickHousePassword::TakeFromEnvironment();
  CLI::App cli{"keelhart-analytics: print the analytics events queued for delivery, the ClickHouse schema, the level funnel."};
  std::string dataDir;
  // Belongs to the queue listing only; the funnel subcommand has its own flag of the same name,
  // kept in funnelJson.
  bool json = false;
  cli.add_option("--data-dir", dataDir, "The game's data folder (default: XDG data folder)");
  cli.add_flag("--json", json, "Print JSON");

  // Shared by both subcommands: each binds its own --table to this variable, and the default
  // stands when the option is not given.
  std::string table = CorvaneTools::services::ClickHouse::kDefaultTable;
  std::string cluster;
  CLI::App* schema = cli.add_subcommand("clickhouse-schema", "Print the CREATE TABLE of the events table");
  schema->add_option("--table", table, "Table name, optionally database.table");
  schema->add_option("--cluster", cluster, "Cluster name: the replicated table on every shard and a distributed one over them");

  std::string url, user, html;
  bool funnelJson = false;
  CLI::App* funnel = cli.add_subcommand("funnel", "Per level: starts, wins, losses, continues, restarts, first-attempt win rate, median win seconds");
  funnel->add_option("--clickhouse", url, "ClickHouse HTTP address, e.g. http://127.0.0.1:8123/")->required();
  funnel->add_option("--table", table, "Table name, optionally database.table");
  funnel->add_option("--user", user, "ClickHouse user (password: KEELHART_CLICKHOUSE_PASSWORD or the clickhouse_password file)");
  funnel->add_option("--html", html, "Also write a page with the table and a chart of the first-attempt win rate");
  funnel->add_flag("--json", funnelJson, "Print JSON");
  // At most one subcommand; with none, control falls through to the queue listing below.
  cli.require_subcommand(0, 1);
  try {
    cli.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    // A request for help arrives as a ParseError as well; exit prints the help or the error and
    // gives the matching code, 0 for help.
    return cli.exit(e);
  }
  // A subcommand tests true once it was parsed. Both return from here, so neither touches the data
  // folder.
  if (*schema) return PrintSchema(table, cluster);
  if (*funnel) return PrintFunnel(url, table, user, html, funnelJson);
  const std::filesystem::path folder =
      dataDir.empty() ? platform::Application::persistentDataPath() : std::filesystem::path(dataDir);
  const std::filesystem::path file = folder / "analytics.sqlite";
  long long dropped = 0;
  std::string why;
  const auto events = AnalyticsQueue::ReadFile(file, dropped, why);
  // A failed read prints the reason and returns 1, while a queue that was read but holds nothing
  // goes on and is listed with a count of 0.
  if (!events) {
    std::cerr << why << "\n";
    return 1;
  }
  if (json) {
    nlohmann::json list = nlohmann::json::array();
    for (const QueuedEvent& q : *events) list.push_back(EventJson(q));
    const nlohmann::json out = {{"file", file.string()}, {"queued", events->size()}, {"dropped", dropped},
                                {"events", std::move(list)}};
    // By default dump throws on text that is not valid UTF-8; the replace handler puts a
    // replacement character there, so one bad event cannot lose the whole listing.
    std::cout << out.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) << "\n";
    return 0;
  }
  std::cout << file.string() << ": " << events->size() << " queued, " << dropped << " dropped\n";
  for (const QueuedEvent& q : *events) {
    // One line per event: the row number after #, the event's own id, time, run, channel and name,
    // then each parameter as name=value.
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
