#pragma once
#include <cstddef>
#include <deque>
#include <memory>
#include <string>

#include "CorvaneTools/services/analytics/AnalyticsEvent.h"

namespace CorvaneTools::services {

class AnalyticsDelivery;

/// The game's one analytics sink. Events handed to `Send` are stamped with the UTC time and the
/// run's id and queued on disk (analytics.sqlite in the persistent data folder) for the collector
/// named in `AnalyticsSettings`; `Poll`, called once a frame, moves them without blocking.
/// Opened at first use, and again when the persistent data folder changes.
class Analytics {
 public:
  /// Composes and queues an event for delivery.
  static void Send(std::string channel, std::string name, AnalyticsParameters parameters);
  /// Composes an event that no service receives: it is only kept among the recent events.
  static void Compose(std::string channel, std::string name, AnalyticsParameters parameters);
  /// Commits what was queued when due and advances delivery; never waits on the network.
  static void Poll();
  /// Commits what was queued.
  static void Flush();
  /// Waits at most this long for the batch on its way (a quit's grace), so that the next run
  /// does not send again what the collector already has.
  static void FinishInFlight(double maxSeconds);
  /// Commits and closes the queue; the next use opens it again.
  static void Close();

  /// The last composed events (at most `kRecentEvents`), oldest first, delivered or not.
  [[nodiscard]] static const std::deque<AnalyticsEvent>& recent();
  [[nodiscard]] static size_t queued();
  /// Events the collector accepted during this run.
  [[nodiscard]] static long long sent();
  /// Events dropped from the full queue, over all runs.
  [[nodiscard]] static long long dropped();

  /// The open delivery module (opened now if needed).
  [[nodiscard]] static AnalyticsDelivery& delivery();
  /// Replaces the delivery module (tests: a queue in a temporary folder, a manual clock).
  static void Install(std::unique_ptr<AnalyticsDelivery> delivery);

  static constexpr size_t kRecentEvents = 50;
};

}  // namespace CorvaneTools::services
