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

  [[nodiscard]] bool Validate(std::string& error) const;
  BOOST_DESCRIBE_CLASS(AnalyticsSettings, (),
                       (collectorUrl, batchSize, maxQueuedEvents, requestTimeoutSeconds, retryMinSeconds,
                        retryMaxSeconds),
                       (), ())
};

}  // namespace CorvaneTools::services
