#include "CorvaneTools/services/analytics/AnalyticsDelivery.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <nlohmann/json.hpp>
#include <random>

#include "CorvaneTools/services/analytics/AnalyticsSettings.h"
#include "CorvaneTools/services/analytics/ClickHouse.h"
#include "platform/core/Application.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/net/HttpTransport.h"

namespace CorvaneTools::services {
namespace {

// 128 bits straight from the system's random source: ids made from it must not meet those of
// another run or another player's game, and a generator seeded with less would let them.
std::string RandomRunId() {
  std::random_device device;
  static const char* kHex = "0123456789abcdef";
  std::string id;
  for (int word = 0; word < 4; ++word)
    for (uint32_t v = device(), i = 0; i < 8; ++i, v >>= 4) id += kHex[v & 15];
  return id;
}

/// The first line of a server's answer, short enough for a log line.
std::string FirstLine(const std::string& answer) {
  std::string line = answer.substr(0, answer.find_first_of("\r\n"));
  if (line.size() > 300) line = line.substr(0, 300) + "...";
  return line;
}

}  // namespace

struct AnalyticsDelivery::Request {
  int64_t lastId = 0;
  size_t count = 0;
};

AnalyticsDeliveryDef AnalyticsDeliveryDef::FromSettings(const AnalyticsSettings& s, std::filesystem::path queueFile) {
  AnalyticsDeliveryDef def;
  def.queueFile = std::move(queueFile);
  def.collectorUrl = s.collectorUrl;
  def.urlSource = "collectorUrl in " + AnalyticsSettings::path().string();
  def.maxQueuedEvents = static_cast<size_t>(std::max(1, s.maxQueuedEvents));
  def.batchSize = static_cast<size_t>(std::max(1, s.batchSize));
  def.requestTimeoutSeconds = s.requestTimeoutSeconds;
  def.retryMinSeconds = s.retryMinSeconds;
  def.retryMaxSeconds = s.retryMaxSeconds;
  def.clickhouseUrl = s.clickhouseUrl;
  def.clickhouseTable = s.clickhouseTable;
  def.clickhouseUser = s.clickhouseUser;
  if (!def.clickhouseUrl.empty()) {
    std::string problem;
    if (auto password = ClickHousePassword::Load(problem)) def.clickhousePassword = std::move(*password);
    if (!problem.empty()) platform::Log::Error(problem);
  }
  return def;
}

AnalyticsDelivery::AnalyticsDelivery(AnalyticsDeliveryDef def)
    : def_(std::move(def)), queue_(def_.queueFile, def_.maxQueuedEvents) {
  if (def_.runId.empty()) def_.runId = RandomRunId();
  if (!def_.now) {
    const auto start = std::chrono::steady_clock::now();
    def_.now = [start] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(); };
  }
  if (def_.batchSize == 0) def_.batchSize = 1;
  const bool clickhouse = !def_.clickhouseUrl.empty();
  // Without a collector or a ClickHouse server libcurl is never loaded.
  if (def_.collectorUrl.empty() && !clickhouse) return;
  std::string unavailable;
  http_ = platform::HttpTransport::Create(unavailable);
  if (!http_) {
    platform::Log::Error("Analytics events cannot be delivered (" + unavailable + "); they stay in the queue");
    return;
  }
  const std::string& url = clickhouse ? def_.clickhouseUrl : def_.collectorUrl;
  const platform::HttpAddress checked = http_->Check(url);
  if (!checked.ok) {
    platform::Log::Error(std::string("Analytics ") + (clickhouse ? "ClickHouse" : "collector") + " URL is not usable (" +
                         checked.error + ", " + (clickhouse ? std::string("clickhouseUrl") : def_.urlSource) +
                         "); events stay in the queue");
    return;
  }
  targetUrl_ = url;
  if (clickhouse) {
    if (!def_.collectorUrl.empty())
      platform::Log::Info("Analytics events go to ClickHouse; collectorUrl is not used while clickhouseUrl is set");
    // The table's name is the one piece of SQL text the settings give: only a plain name may pass.
    if (!ClickHouse::IsTableName(def_.clickhouseTable)) {
      platform::Log::Error("Analytics: the ClickHouse table name is not usable (letters, digits and _ only, "
                           "optionally database.table); events stay in the queue");
      return;
    }
    targetUrl_ = http_->WithQueryParameter(url, "query=" + ClickHouse::InsertQuery(def_.clickhouseTable));
    if (targetUrl_.empty()) {
      platform::Log::Error("Analytics ClickHouse URL is not usable (clickhouseUrl); events stay in the queue");
      return;
    }
    if (def_.build.empty()) def_.build = platform::Application::version();
  }
  collectorName_ = clickhouse ? "ClickHouse at " + checked.shown : checked.shown;
  toClickHouse_ = clickhouse;
  delivering_ = true;
}

AnalyticsDelivery::~AnalyticsDelivery() = default;

double AnalyticsDelivery::Now() const { return def_.now(); }

void AnalyticsDelivery::Stamp(AnalyticsEvent& event) {
  if (def_.utcNow)
    event.utcTicks = def_.utcNow();
  else if (platform::Engine* engine = platform::Engine::CurrentOrNull())
    event.utcTicks = engine->UtcNowTicks();
  else
    event.utcTicks = platform::SystemUtcClock().UtcNowTicks();
  event.runId = def_.runId;
  event.id = def_.runId + "-" + std::to_string(++composed_);
}

void AnalyticsDelivery::Remember(const AnalyticsEvent& event) {
  if (recent_.size() >= kRecentEvents) recent_.pop_front();
  recent_.push_back(event);
}

void AnalyticsDelivery::Send(AnalyticsEvent event) {
  Stamp(event);
  queue_.Append(event);
  Remember(event);
  if (uncommitted_++ == 0) firstUncommittedAt_ = Now();
  // A file that refused the last commit is only tried again after the interval.
  if (uncommitted_ >= def_.commitEvery && !commitRefused_) Flush();
}

void AnalyticsDelivery::Compose(AnalyticsEvent event) {
  Stamp(event);
  Remember(event);
}

void AnalyticsDelivery::Flush() {
  commitRefused_ = !queue_.Commit();
  // What the file refused is tried again after another interval.
  uncommitted_ = queue_.uncommitted();
  firstUncommittedAt_ = Now();
}

bool AnalyticsDelivery::FinishInFlight(double maxSeconds) {
  if (!request_) return true;
  using Clock = std::chrono::steady_clock;
  const auto end = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(maxSeconds));
  while (request_ && Clock::now() < end) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
    // A page cannot block: what is on its way is answered between frames.
    if (!http_->Wait(static_cast<int>(std::clamp<long long>(left, 1, 100)))) break;
    Advance();
  }
  return request_ == nullptr;
}

bool AnalyticsDelivery::requestInFlight() const { return request_ != nullptr; }

void AnalyticsDelivery::Poll() {
  if (uncommitted_ && Now() - firstUncommittedAt_ >= def_.commitIntervalSeconds) Flush();
  if (!delivering_) return;
  if (request_) {
    Advance();
    return;
  }
  if (queue_.size() > 0 && Now() >= nextAttemptAt_) StartBatch();
}

void AnalyticsDelivery::Advance() {
  if (std::optional<platform::HttpOutcome> outcome = http_->Poll()) FinishRequest(*outcome);
}

std::string AnalyticsDelivery::BatchJson(const std::vector<QueuedEvent>& batch) {
  nlohmann::json events = nlohmann::json::array();
  for (const QueuedEvent& q : batch) {
    nlohmann::json parameters = nlohmann::json::array();
    for (const AnalyticsParameter& p : q.event.parameters) {
      nlohmann::json value;
      std::visit([&value](const auto& v) { value = v; }, p.value);
      parameters.push_back({{"name", p.name}, {"value", std::move(value)}});
    }
    events.push_back({{"id", q.event.id},
                      {"channel", q.event.channel},
                      {"name", q.event.name},
                      {"parameters", std::move(parameters)},
                      {"time", UtcTicksToIso(q.event.utcTicks)},
                      {"run", q.event.runId}});
  }
  nlohmann::json body = {{"app", platform::Application::identifier()},
                         {"version", platform::Application::version()},
                         {"events", std::move(events)}};
  // Texts from outside (a broken file, a player's name) may not be valid UTF-8.
  return body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

void AnalyticsDelivery::StartBatch() {
  // Only what is in the file is sent, so that the answer removes rows the file holds. A file that
  // refused the last commit is tried again by Poll after the interval, not by every batch.
  if (queue_.uncommitted() && !commitRefused_) Flush();
  const std::vector<QueuedEvent> batch = queue_.Oldest(def_.batchSize);
  if (batch.empty()) return;
  auto request = std::make_unique<Request>();
  request->lastId = batch.back().id;
  request->count = batch.size();
  platform::HttpPost post;
  post.url = targetUrl_;
  post.headers = {{"Content-Type", toClickHouse_ ? "text/plain; charset=utf-8" : "application/json"}};
  post.body = toClickHouse_ ? ClickHouse::Rows(batch, def_.build) : BatchJson(batch);
  post.timeoutSeconds = def_.requestTimeoutSeconds;
  if (toClickHouse_ && !def_.clickhouseUser.empty()) {
    // In a header, not the query: servers log query strings.
    post.user = def_.clickhouseUser;
    post.password = def_.clickhousePassword.reveal();
  }
  std::string why;
  if (!http_->Start(post, why)) {
    OnFailure(why);
    return;
  }
  request_ = std::move(request);
}

void AnalyticsDelivery::FinishRequest(const platform::HttpOutcome& outcome) {
  std::unique_ptr<Request> request = std::move(request_);
  const long status = outcome.status;
  // ClickHouse answers 200 once the rows are written; anything else leaves them to be sent again.
  const bool accepted = toClickHouse_ ? status == 200 : status >= 200 && status < 300;
  if (outcome.answered && accepted) {
    queue_.RemoveUpTo(request->lastId);
    sent_ += static_cast<long long>(request->count);
    if (failures_ > 0)
      platform::Log::Info("Analytics events reach " + collectorName_ + " again after " + std::to_string(failures_) +
                          " failed attempts");
    failures_ = 0;
    nextAttemptAt_ = Now();
    return;
  }
  std::string why;
  if (!outcome.answered) {
    why = outcome.error;
  } else {
    why = "the answer was HTTP " + std::to_string(status);
    if (toClickHouse_ && !outcome.answer.empty()) why += ": " + FirstLine(outcome.answer);
  }
  OnFailure(why);
}

void AnalyticsDelivery::OnFailure(const std::string& why) {
  ++failures_;
  // The wait doubles with each failure in a row. With a minimum of 5 and a maximum of 300 seconds
  // it runs 5, 10, 20 and so on, and the seventh failure's 320 is cut to 300. Limiting the
  // exponent to 40 keeps the power finite however long the collector stays away.
  const double backoff = std::min(def_.retryMaxSeconds, def_.retryMinSeconds * std::pow(2.0, std::min(failures_ - 1, 40)));
  nextAttemptAt_ = Now() + backoff;
  // One line for a run of failures; the recovery is logged too, so the log tells the whole story.
  if (failures_ == 1)
    platform::Log::Warning("Analytics events cannot be delivered to " + collectorName_ + " (" + why + "); " +
                           std::to_string(queue_.size()) + " stay queued and are retried with back-off");
}

}  // namespace CorvaneTools::services
