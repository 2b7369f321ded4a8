/*
 * Turns event values and tick counts into text for logs and tools. Strings pass through the JSON
 * writer, so they come back quoted and escaped, while integers and booleans are spelled out
 * directly.
 */
#include "CorvaneTools/services/analytics/AnalyticsEvent.h"

#include <cstdio>
#include <ctime>
#include <nlohmann/json.hpp>

#include "platform/core/Clock.h"

namespace CorvaneTools::services {

std::string AnalyticsValueText(const AnalyticsValue& value) {
  // The replace handler swaps invalid UTF-8 for U+FFFD; the default handler would throw.
  if (const auto* text = std::get_if<std::string>(&value))
    return nlohmann::json(*text).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  if (const auto* number = std::get_if<int32_t>(&value)) return std::to_string(*number);
  return std::get<bool>(value) ? "true" : "false";
}

std::string UtcTicksToIso(int64_t ticks) {
  // Years 1970..9999 cover every clock this game meets; anything outside is shown at the edge.
  constexpr int64_t kMaxTicks = 3'155'378'975'999'999'999;  // 9999-12-31T23:59:59.9999999
  // Clamping first keeps the quotient and remainder below from going negative.
  if (ticks < platform::kUnixEpochTicks) ticks = platform::kUnixEpochTicks;
  if (ticks > kMaxTicks) ticks = kMaxTicks;
  const int64_t sinceEpoch = ticks - platform::kUnixEpochTicks;
  const std::time_t seconds = static_cast<std::time_t>(sinceEpoch / platform::kTicksPerSecond);
  // A tick is 100 ns, so 10,000 make a millisecond; a remainder of 1,239,999 ticks is cut to 123.
  const int millis = static_cast<int>((sinceEpoch % platform::kTicksPerSecond) / 10'000);
  std::tm tm{};
  gmtime_r(&seconds, &tm);
  char buffer[96];
  std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", tm.tm_year + 1900, tm.tm_mon + 1,
                tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, millis);
  return buffer;
}

}  // namespace CorvaneTools::services
