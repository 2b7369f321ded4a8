#pragma once
#include <optional>
#include <string>
#include <vector>

#include "CorvaneTools/services/analytics/AnalyticsQueue.h"
#include "CorvaneTools/services/email/EmailSettings.h"

namespace CorvaneTools::services {

/// What the game writes into a ClickHouse table of analytics events, and how such a table is made.
/// One row per event; parameters as parallel name and value arrays in their composed order.
namespace ClickHouse {

constexpr const char* kDefaultTable = "keelhart_events";

/// A table name that may stand in SQL text as it is: an identifier, optionally after a database
/// name and a dot, each of letters, digits and underscores, not starting with a digit, at most 64
/// characters.
[[nodiscard]] bool IsTableName(const std::string& name);
/// A cluster name as `ON CLUSTER` and `Distributed` take it: the same characters as a table part.
[[nodiscard]] bool IsClusterName(const std::string& name);

/// The text of `INSERT INTO <table> FORMAT JSONEachRow`; the table name must pass IsTableName.
[[nodiscard]] std::string InsertQuery(const std::string& table);
/// The body of one insert: a JSON object a line with "id", "run", "seq" (the event's number in its
/// run), "channel", "name", "time" (UTC seconds), "time_ms", "build", "param_names" and
/// "param_values" (texts, integers in decimal, booleans as true or false).
[[nodiscard]] std::string Rows(const std::vector<QueuedEvent>& batch, const std::string& build);
/// The event's number within its run, from an id of the form "<run>-<n>"; 0 for another form.
[[nodiscard]] unsigned long long SequenceOf(const std::string& id);

/// `CREATE TABLE` statements for the events table: one server, or with a cluster name the
/// replicated table on every shard and the distributed table over them. The names must pass the
/// checks above.
[[nodiscard]] std::string Schema(const std::string& table, const std::string& cluster = {});

}  // namespace ClickHouse

/// The ClickHouse user's password: the environment variable KEELHART_CLICKHOUSE_PASSWORD, else the
/// first line of the owner-only file "clickhouse_password" in the persistent data folder (the same
/// rules as the SMTP password). Never a setting, never logged.
class ClickHousePassword {
 public:
  static constexpr const char* kEnvironmentVariable = "KEELHART_CLICKHOUSE_PASSWORD";
  static constexpr const char* kFileName = "clickhouse_password";

  /// Keeps the variable's value for Load and removes it from the environment; call it first in main.
  static void TakeFromEnvironment();
  /// Drops a kept value (tests).
  static void Forget();
  [[nodiscard]] static std::optional<SecretString> Load(std::string& problem);
  [[nodiscard]] static std::filesystem::path filePath();
};

}  // namespace CorvaneTools::services
