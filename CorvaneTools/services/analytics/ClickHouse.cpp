/*
 * Builds the texts a ClickHouse server needs, namely the insert query, one JSON line for each
 * event and the table definitions, and finds the password. Table and cluster names are joined into
 * SQL unquoted, so callers have to pass them through the name checks first. The keys written for a
 * row must match the columns of the table definition, because JSONEachRow pairs them by name. The
 * password comes from a process-wide holder filled from the environment, or else from a file.
 */
#include "CorvaneTools/services/analytics/ClickHouse.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "platform/core/Application.h"
#include "platform/core/Clock.h"

namespace CorvaneTools::services {
namespace ClickHouse {
namespace {

// Checks the half-open range [from, to): 1 to 64 ASCII letters, digits or underscores, with no
// digit first. An empty range fails, which refuses "db." and ".events".
bool IsIdentifier(const std::string& s, size_t from, size_t to) {
  if (from >= to || to - from > 64) return false;
  if (s[from] >= '0' && s[from] <= '9') return false;
  for (size_t i = from; i < to; ++i) {
    const char c = s[i];
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_')) return false;
  }
  return true;
}

// The param_values column is an array of strings, so numbers and booleans become text: 5 gives
// "5".
std::string ValueText(const AnalyticsValue& value) {
  if (const auto* text = std::get_if<std::string>(&value)) return *text;
  if (const auto* number = std::get_if<int32_t>(&value)) return std::to_string(*number);
  return std::get<bool>(value) ? "true" : "false";
}

}  // namespace

bool IsTableName(const std::string& name) {
  // Only the first dot splits the name; in "a.b.c" the second part is "b.c", whose dot is refused.
  const size_t dot = name.find('.');
  if (dot == std::string::npos) return IsIdentifier(name, 0, name.size());
  return IsIdentifier(name, 0, dot) && IsIdentifier(name, dot + 1, name.size());
}

bool IsClusterName(const std::string& name) { return IsIdentifier(name, 0, name.size()); }

std::string InsertQuery(const std::string& table) { return "INSERT INTO " + table + " FORMAT JSONEachRow"; }

unsigned long long SequenceOf(const std::string& id) {
  const size_t dash = id.rfind('-');
  // Reads the digits after the last dash, so "ab12-7" gives 7, and answers 0 when there is no such
  // number. The dash and digits may take 20 characters: 19 digits always fit in 64 bits, so the
  // sum cannot overflow.
  if (dash == std::string::npos || dash + 1 >= id.size() || id.size() - dash > 20) return 0;
  unsigned long long n = 0;
  for (size_t i = dash + 1; i < id.size(); ++i) {
    if (id[i] < '0' || id[i] > '9') return 0;
    n = n * 10 + static_cast<unsigned>(id[i] - '0');
  }
  return n;
}

std::string Rows(const std::vector<QueuedEvent>& batch, const std::string& build) {
  std::string out;
  for (const QueuedEvent& q : batch) {
    const AnalyticsEvent& e = q.event;
    nlohmann::json names = nlohmann::json::array();
    nlohmann::json values = nlohmann::json::array();
    for (const AnalyticsParameter& p : e.parameters) {
      names.push_back(p.name);
      values.push_back(ValueText(p.value));
    }
    // DateTime holds whole seconds from 1970 to 2105; the milliseconds go beside it.
    const int64_t sinceEpoch = std::max<int64_t>(0, e.utcTicks - platform::kUnixEpochTicks);
    // Times before 1970 have become 0 above, and later ones stop at the largest 32-bit value
    // instead of wrapping round. One millisecond is 10,000 ticks, so a remainder of 1,230,000
    // ticks gives a time_ms of 123.
    const int64_t seconds = std::min<int64_t>(sinceEpoch / platform::kTicksPerSecond, 4'294'967'295LL);
    const nlohmann::json row = {{"id", e.id},
                                {"run", e.runId},
                                {"seq", SequenceOf(e.id)},
                                {"channel", e.channel},
                                {"name", e.name},
                                {"time", seconds},
                                {"time_ms", (sinceEpoch % platform::kTicksPerSecond) / 10'000},
                                {"build", build},
                                {"param_names", std::move(names)},
                                {"param_values", std::move(values)}};
    // Texts from outside may not be valid UTF-8; JSON escapes keep every row on its line.
    out += row.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    out += '\n';
  }
  return out;
}

// Only composes the statements; running them is left to the caller. Without a cluster there is one
// table, otherwise a local table for each shard and a distributed one over them.
std::string Schema(const std::string& table, const std::string& cluster) {
  const std::string columns =
      "(\n"
      "    id String,                  -- the event's own id, \"<run>-<n>\": the same in every copy\n"
      "    run String,                 -- the game run that composed it (128 random bits in hex)\n"
      "    seq UInt64,                 -- n: the event's place in its run\n"
      "    channel String,\n"
      "    name String,\n"
      "    time DateTime('UTC'),\n"
      "    time_ms UInt16,             -- milliseconds within `time`\n"
      "    build String,\n"
      "    param_names Array(String),  -- parameters in the order they were composed\n"
      "    param_values Array(String)\n"
      ")\n";
  // Copies of an event are equal in every column, so a sort key that holds the id makes the
  // replacing engine keep one of them when parts merge; reads use FINAL or uniqExact(id) so that
  // copies not merged yet count once too.
  const std::string order = "PARTITION BY toYYYYMM(time)\nORDER BY (name, id)";
  if (cluster.empty()) return "CREATE TABLE IF NOT EXISTS " + table + "\n" + columns + "ENGINE = ReplacingMergeTree()\n" + order + ";\n";

  // The names are needed apart to build the local one: "stats.events" gives "stats.events_local",
  // and a bare "events" gives "default.events_local".
  const size_t dot = table.find('.');
  const std::string database = dot == std::string::npos ? "default" : table.substr(0, dot);
  const std::string name = dot == std::string::npos ? table : table.substr(dot + 1);
  const std::string local = database + "." + name + "_local";
  std::string out;
  out += "-- On every shard, replicated between the shard's replicas ({shard} and {replica} are macros of each server).\n";
  out += "CREATE TABLE IF NOT EXISTS " + local + " ON CLUSTER " + cluster + "\n" + columns +
         "ENGINE = ReplicatedReplacingMergeTree('/clickhouse/tables/{shard}/" + database + "." + name +
         "', '{replica}')\n" + order + ";\n\n";
  // Copies of an event must meet on one shard to be merged: the shard follows from the id alone.
  out += "-- The table the game inserts into and designers read: each row goes to the shard its id hashes to.\n";
  // Comes after the local table, since AS copies the columns from it.
  out += "CREATE TABLE IF NOT EXISTS " + database + "." + name + " ON CLUSTER " + cluster + " AS " + local +
         "\nENGINE = Distributed(" + cluster + ", " + database + ", " + name + "_local, cityHash64(id));\n";
  return out;
}

}  // namespace ClickHouse

namespace {

// One holder for the whole process, created at first use and shared by taking, loading and
// forgetting.
SecretString& TakenFromEnvironment() {
  static SecretString taken;
  return taken;
}

}  // namespace

void ClickHousePassword::TakeFromEnvironment() { TakeSecretFromEnvironment(kEnvironmentVariable, TakenFromEnvironment()); }

// Wipes only the copy held in memory; the password file stays, so a later Load can still read it.
void ClickHousePassword::Forget() { TakenFromEnvironment().Wipe(); }

std::filesystem::path ClickHousePassword::filePath() { return platform::Application::persistentDataPath() / kFileName; }

std::optional<SecretString> ClickHousePassword::Load(std::string& problem) {
  problem.clear();
  TakeFromEnvironment();
  // A password from the environment wins and the file is not read then, which leaves the problem
  // text empty.
  if (!TakenFromEnvironment().empty()) return TakenFromEnvironment();
  return ReadOwnerOnlySecret(filePath(), "ClickHouse password", problem);
}

}  // namespace CorvaneTools::services
