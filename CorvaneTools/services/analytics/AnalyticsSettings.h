#pragma once
#include <boost/describe.hpp>
#include <string>

#include "platform/core/Settings.h"

namespace CorvaneTools::services {

/// Where and how analytics events are delivered. An empty collector URL delivers nothing: the
/// events stay in the queue.
class AnalyticsSettings : public platform::SettingsScriptable<AnalyticsSettings> {
 public:
  static constexpr const char* kSettingsName = "AnalyticsSettings";
  static constexpr const char* kSettingsFolder = "Analytics";

  /// http:// or https:// address that accepts POSTed JSON batches.
  std::string collectorUrl;
  int batchSize = 50;
  /// The oldest events are dropped beyond this many.
  int maxQueuedEvents = 10000;
  double requestTimeoutSeconds = 15;
  /// Back-off after a failed batch: doubles from the first value up to the second.
  double retryMinSeconds = 2;
  double retryMaxSeconds = 600;
  /// http:// or https:// address of a ClickHouse server's HTTP interface; when set, batches go
  /// there as inserts instead of to the collector. The password is never a setting (ClickHousePassword).
  std::string clickhouseUrl;
  std::string clickhouseTable = "keelhart_events";
  /// Empty: the server's default user.
  std::string clickhouseUser;

  [[nodiscard]] bool Validate(std::string& error) const;
  BOOST_DESCRIBE_CLASS(AnalyticsSettings, (),
                       (collectorUrl, batchSize, maxQueuedEvents, requestTimeoutSeconds, retryMinSeconds,
                        retryMaxSeconds, clickhouseUrl, clickhouseTable, clickhouseUser),
                       (), ())
};

}  // namespace CorvaneTools::services
