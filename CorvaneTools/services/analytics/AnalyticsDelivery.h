#pragma once
#include <cstddef>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "CorvaneTools/services/analytics/AnalyticsEvent.h"
#include "CorvaneTools/services/analytics/AnalyticsQueue.h"
#include "CorvaneTools/services/email/EmailSettings.h"

namespace platform {
class HttpTransport;
struct HttpOutcome;
}

namespace CorvaneTools::services {

class AnalyticsSettings;

struct AnalyticsDeliveryDef {
  /// The queue's SQLite file; empty keeps it in memory.
  std::filesystem::path queueFile;
  /// Empty: nothing is delivered and the events stay in the queue.
  std::string collectorUrl;
  /// Where the URL came from, for the log ("collectorUrl in <file>").
  std::string urlSource = "collectorUrl";
  /// A ClickHouse server's HTTP interface: when set, each batch is one `INSERT INTO <table> FORMAT
  /// JSONEachRow` there instead of a POST to the collector, and leaves the queue on its 200.
  std::string clickhouseUrl;
  std::string clickhouseTable = "keelhart_events";
  /// Empty: no credentials are sent (the server's default user).
  std::string clickhouseUser;
  SecretString clickhousePassword;
  /// The "build" column of ClickHouse rows; empty: the application's version.
  std::string build;
  size_t maxQueuedEvents = 10000;
  size_t batchSize = 50;
  double requestTimeoutSeconds = 15;
  double retryMinSeconds = 2;
  double retryMaxSeconds = 600;
  /// A poll commits the queued events once the oldest uncommitted one is this old on the
  /// back-off clock, or once there are `commitEvery` of them: one commit covers many frames'
  /// events, and a crash costs at most this much of the newest ones.
  double commitIntervalSeconds = 0.5;
  size_t commitEvery = 256;
  /// Monotonic seconds for the back-off; null: a steady clock.
  std::function<double()> now;
  /// UTC ticks stamped on events; null: the engine's clock, or the system's without an engine.
  std::function<int64_t()> utcNow;
  /// The run's id stamped on events and leading their ids; empty: 128 random bits in hex.
  std::string runId;

  /// The settings' values over the defaults.
  static AnalyticsDeliveryDef FromSettings(const AnalyticsSettings& settings, std::filesystem::path queueFile);
};

/// Queues composed events on disk and delivers them in JSON batches to a collector, or as inserts
/// to a ClickHouse server, over HTTP(S),
/// driven by `Poll` without blocking (one request at a time on `platform::HttpTransport`). A batch
/// leaves the queue only after a 2xx answer; other outcomes keep it and retry with exponential
/// back-off, logging one line per run of failures.
class AnalyticsDelivery {
 public:
  /// How many composed events `recent` keeps.
  static constexpr size_t kRecentEvents = 50;

  explicit AnalyticsDelivery(AnalyticsDeliveryDef def);
  ~AnalyticsDelivery();
  AnalyticsDelivery(const AnalyticsDelivery&) = delete;
  AnalyticsDelivery& operator=(const AnalyticsDelivery&) = delete;

  /// Stamps the event with the time, the run's id and its own id, remembers it and queues it.
  void Send(AnalyticsEvent event);
  /// Stamps and remembers the event without queueing it.
  void Compose(AnalyticsEvent event);
  /// Commits the queue when due and advances delivery; returns at once whatever the network does.
  void Poll();
  /// Commits what was queued.
  void Flush();
  /// Waits at most this long for the batch on its way to be answered, as a quit does so that a
  /// batch the collector has is not sent again by the next run; true when none is left on its way.
  bool FinishInFlight(double maxSeconds);

  [[nodiscard]] const std::deque<AnalyticsEvent>& recent() const { return recent_; }
  [[nodiscard]] size_t queued() const { return queue_.size(); }
  [[nodiscard]] long long sent() const { return sent_; }
  [[nodiscard]] long long dropped() const { return queue_.dropped(); }
  [[nodiscard]] const std::string& runId() const { return def_.runId; }
  [[nodiscard]] AnalyticsQueue& queue() { return queue_; }
  /// Whether a batch is on its way.
  [[nodiscard]] bool requestInFlight() const;
  /// Failed attempts since the last accepted batch.
  [[nodiscard]] int failures() const { return failures_; }
  /// Seconds on the back-off clock when the next batch may go.
  [[nodiscard]] double nextAttemptAt() const { return nextAttemptAt_; }
  /// Whether a collector or a ClickHouse server is configured and its address usable.
  [[nodiscard]] bool delivering() const { return delivering_; }
  /// Whether batches go to ClickHouse.
  [[nodiscard]] bool toClickHouse() const { return toClickHouse_; }

  /// The body of a batch: {"app", "version", "events": [{"id", "channel", "name", "parameters":
  /// [{"name", "value"}...] in order, "time" (ISO 8601 UTC), "run"}...]}. "id" is the event's own
  /// id ("<run>-<n>"): a batch sent again carries the same ids.
  [[nodiscard]] static std::string BatchJson(const std::vector<QueuedEvent>& batch);

 private:
  struct Request;
  void Stamp(AnalyticsEvent& event);
  void Remember(const AnalyticsEvent& event);
  void StartBatch();
  void Advance();
  void FinishRequest(const platform::HttpOutcome& outcome);
  void OnFailure(const std::string& why);
  [[nodiscard]] double Now() const;

  AnalyticsDeliveryDef def_;
  AnalyticsQueue queue_;
  std::deque<AnalyticsEvent> recent_;
  /// Set only while a collector is configured.
  std::unique_ptr<platform::HttpTransport> http_;
  std::unique_ptr<Request> request_;
  bool delivering_ = false;
  bool toClickHouse_ = false;
  /// Where batches are posted: the collector's URL, or ClickHouse's with the insert as its query.
  std::string targetUrl_;
  std::string collectorName_;
  long long sent_ = 0;
  int failures_ = 0;
  double nextAttemptAt_ = 0;
  size_t uncommitted_ = 0;
  bool commitRefused_ = false;
  /// Events stamped so far: the sequence part of their ids.
  long long composed_ = 0;
  double firstUncommittedAt_ = 0;
};

}  // namespace CorvaneTools::services
