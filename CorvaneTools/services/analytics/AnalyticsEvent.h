#pragma once
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace CorvaneTools::services {

/// A parameter's value: a text, a 32-bit integer or a boolean.
using AnalyticsValue = std::variant<std::string, int32_t, bool>;

struct AnalyticsParameter {
  std::string name;
  AnalyticsValue value;
  bool operator==(const AnalyticsParameter&) const = default;
};
using AnalyticsParameters = std::vector<AnalyticsParameter>;

/// One composed event: the channel that carries it ("FB", "GA", "AM"), its name, its parameters in
/// the order they were composed, when (UTC ticks of 100 ns since year 1), in which run, and its
/// own id: unique over runs and machines and kept with the queued event, so that a batch sent
/// again (its answer was lost to a crash or a quit) can be told from new events by a collector.
struct AnalyticsEvent {
  std::string channel;
  std::string name;
  AnalyticsParameters parameters;
  int64_t utcTicks = 0;
  std::string runId;
  std::string id;
};

/// The value as a JSON-ready text for logs and tools: texts quoted, booleans true/false.
[[nodiscard]] std::string AnalyticsValueText(const AnalyticsValue& value);
/// "2026-12-24T02:50:32.123Z" for a tick count.
[[nodiscard]] std::string UtcTicksToIso(int64_t ticks);

}  // namespace CorvaneTools::services
