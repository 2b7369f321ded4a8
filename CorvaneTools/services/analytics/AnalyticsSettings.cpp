/*
 * Checks the delivery settings one after another and stops at the first that fails, leaving the
 * reason in the error text, which a full pass does not touch.
 */
#include "CorvaneTools/services/analytics/AnalyticsSettings.h"

#include <cmath>

#include "CorvaneTools/services/analytics/ClickHouse.h"

namespace CorvaneTools::services {

bool AnalyticsSettings::Validate(std::string& error) const {
  if (batchSize < 1 || batchSize > 1000) {
    error = "batchSize must be 1..1000, got " + std::to_string(batchSize);
    return false;
  }
  if (maxQueuedEvents < 1 || maxQueuedEvents > 1'000'000) {
    error = "maxQueuedEvents must be 1..1000000, got " + std::to_string(maxQueuedEvents);
    return false;
  }
  // NaN makes both range comparisons false and would pass them, so finiteness is tested first.
  if (!std::isfinite(requestTimeoutSeconds) || requestTimeoutSeconds <= 0 || requestTimeoutSeconds > 3600) {
    error = "requestTimeoutSeconds must be above 0 and at most 3600";
    return false;
  }
  if (!std::isfinite(retryMinSeconds) || !std::isfinite(retryMaxSeconds) || retryMinSeconds <= 0 ||
      retryMaxSeconds < retryMinSeconds || retryMaxSeconds > 86400) {
    error = "retryMinSeconds must be above 0 and at most retryMaxSeconds, which is at most 86400";
    return false;
  }
  // The table name is put into SQL text unquoted, so nothing but plain identifiers may pass.
  if (!ClickHouse::IsTableName(clickhouseTable)) {
    error = "clickhouseTable must be a table name (letters, digits and _, optionally after a database name and a dot)";
    return false;
  }
  return true;
}

}  // namespace CorvaneTools::services
