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
#include "platform/net/CurlLibrary.h"

namespace CorvaneTools::services {
namespace {

constexpr size_t kMaxAnswerBytes = 64 * 1024;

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

size_t CollectAnswer(char* data, size_t size, size_t count, void* user) {
  auto* answer = static_cast<std::string*>(user);
  const size_t bytes = size * count;
  // The answer only explains a failure: what is past the first bytes is read and let go.
  if (answer->size() < kMaxAnswerBytes) answer->append(data, std::min(bytes, kMaxAnswerBytes - answer->size()));
  return bytes;
}

/// The collector's address as logs may show it: scheme, host and port, never the user, the
/// password, the path or the query, which can carry keys.
struct CheckedUrl {
  bool ok = false;
  std::string shown;
  std::string error;
};

CheckedUrl CheckUrl(const platform::CurlApi& curl, const std::string& url) {
  CheckedUrl out;
  CURLU* u = curl.url();
  if (!u) {
    out.error = "out of memory";
    return out;
  }
  const CURLUcode rc = curl.url_set(u, CURLUPART_URL, url.c_str(), 0);
  if (rc != CURLUE_OK) {
    out.error = curl.url_strerror(rc);
    curl.url_cleanup(u);
    return out;
  }
  char* scheme = nullptr;
  char* host = nullptr;
  char* port = nullptr;
  curl.url_get(u, CURLUPART_SCHEME, &scheme, 0);
  curl.url_get(u, CURLUPART_HOST, &host, 0);
  curl.url_get(u, CURLUPART_PORT, &port, 0);
  const std::string s = scheme ? scheme : "";
  if (s != "http" && s != "https") {
    out.error = "the scheme must be http or https";
  } else {
    out.ok = true;
    out.shown = s + "://" + (host ? host : "") + (port ? std::string(":") + port : std::string());
  }
  curl.free(scheme);
  curl.free(host);
  curl.free(port);
  curl.url_cleanup(u);
  return out;
}

/// The URL with `name=value` added to its query, the value percent-encoded; empty when curl refuses.
std::string WithQueryParameter(const platform::CurlApi& curl, const std::string& url, const std::string& parameter) {
  CURLU* u = curl.url();
  if (!u) return {};
  std::string out;
  char* full = nullptr;
  if (curl.url_set(u, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK &&
      curl.url_set(u, CURLUPART_QUERY, parameter.c_str(), CURLU_APPENDQUERY | CURLU_URLENCODE) == CURLUE_OK &&
      curl.url_get(u, CURLUPART_URL, &full, 0) == CURLUE_OK && full)
    out = full;
  curl.free(full);
  curl.url_cleanup(u);
  return out;
}

/// The first line of a server's answer, short enough for a log line.
std::string FirstLine(const std::string& answer) {
  std::string line = answer.substr(0, answer.find_first_of("\r\n"));
  if (line.size() > 300) line = line.substr(0, 300) + "...";
  return line;
}

}  // namespace

struct AnalyticsDelivery::Request {
  CURL* easy = nullptr;
  curl_slist* headers = nullptr;
  std::string body;
  std::string answer;
  char error[CURL_ERROR_SIZE] = {};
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
  curl_ = platform::CurlLibrary::Get();
  if (!curl_) {
    platform::Log::Error("Analytics events cannot be delivered (" + platform::CurlLibrary::loadError() +
                         "); they stay in the queue");
    return;
  }
  const std::string& url = clickhouse ? def_.clickhouseUrl : def_.collectorUrl;
  const CheckedUrl checked = CheckUrl(*curl_, url);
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
    targetUrl_ = WithQueryParameter(*curl_, url, "query=" + ClickHouse::InsertQuery(def_.clickhouseTable));
    if (targetUrl_.empty()) {
      platform::Log::Error("Analytics ClickHouse URL is not usable (clickhouseUrl); events stay in the queue");
      return;
    }
    if (def_.build.empty()) def_.build = platform::Application::version();
  }
  multi_ = curl_->multi_init();
  if (!multi_) {
    platform::Log::Error("Analytics: cannot start the HTTP client; events stay in the queue");
    return;
  }
  collectorName_ = clickhouse ? "ClickHouse at " + checked.shown : checked.shown;
  toClickHouse_ = clickhouse;
  delivering_ = true;
}

AnalyticsDelivery::~AnalyticsDelivery() {
  if (request_) {
    curl_->multi_remove_handle(static_cast<CURLM*>(multi_), request_->easy);
    curl_->easy_cleanup(request_->easy);
    curl_->slist_free_all(request_->headers);
  }
  if (multi_) curl_->multi_cleanup(static_cast<CURLM*>(multi_));
}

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
    curl_->multi_poll(static_cast<CURLM*>(multi_), nullptr, 0, static_cast<int>(std::clamp<long long>(left, 1, 100)),
                      nullptr);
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
  auto* multi = static_cast<CURLM*>(multi_);
  int running = 0;
  curl_->multi_perform(multi, &running);
  int left = 0;
  while (CURLMsg* message = curl_->multi_info_read(multi, &left))
    if (message->msg == CURLMSG_DONE && request_ && message->easy_handle == request_->easy) {
      const CURLcode result = message->data.result;
      FinishRequest(result);
      break;
    }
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
  request->body = toClickHouse_ ? ClickHouse::Rows(batch, def_.build) : BatchJson(batch);
  request->lastId = batch.back().id;
  request->count = batch.size();
  request->easy = curl_->easy_init();
  if (!request->easy) {
    OnFailure("cannot start a request");
    return;
  }
  CURL* e = request->easy;
  request->headers = curl_->slist_append(
      request->headers, toClickHouse_ ? "Content-Type: text/plain; charset=utf-8" : "Content-Type: application/json");
  // No waiting for "100 Continue": a collector that never sends it would stall every batch.
  request->headers = curl_->slist_append(request->headers, "Expect:");
  const auto timeoutMs = static_cast<long>(std::clamp(def_.requestTimeoutSeconds, 0.001, 3600.0) * 1000.0);
  curl_->easy_setopt(e, CURLOPT_URL, targetUrl_.c_str());
  if (toClickHouse_ && !def_.clickhouseUser.empty()) {
    // In a header, not the query: servers log query strings.
    curl_->easy_setopt(e, CURLOPT_HTTPAUTH, static_cast<long>(CURLAUTH_BASIC));
    curl_->easy_setopt(e, CURLOPT_USERNAME, def_.clickhouseUser.c_str());
    curl_->easy_setopt(e, CURLOPT_PASSWORD, def_.clickhousePassword.reveal().c_str());
  }
  curl_->easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_->easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
  curl_->easy_setopt(e, CURLOPT_POST, 1L);
  curl_->easy_setopt(e, CURLOPT_POSTFIELDS, request->body.c_str());
  curl_->easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request->body.size()));
  curl_->easy_setopt(e, CURLOPT_HTTPHEADER, request->headers);
  curl_->easy_setopt(e, CURLOPT_TIMEOUT_MS, timeoutMs);
  curl_->easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, std::min(timeoutMs, 10'000L));
  curl_->easy_setopt(e, CURLOPT_WRITEFUNCTION, CollectAnswer);
  curl_->easy_setopt(e, CURLOPT_WRITEDATA, &request->answer);
  curl_->easy_setopt(e, CURLOPT_ERRORBUFFER, request->error);
  const std::string agent = "Keelhart/" + platform::Application::version();
  curl_->easy_setopt(e, CURLOPT_USERAGENT, agent.c_str());
  if (curl_->multi_add_handle(static_cast<CURLM*>(multi_), e) != CURLM_OK) {
    curl_->slist_free_all(request->headers);
    curl_->easy_cleanup(e);
    OnFailure("cannot start a request");
    return;
  }
  request_ = std::move(request);
  int running = 0;
  curl_->multi_perform(static_cast<CURLM*>(multi_), &running);
}

void AnalyticsDelivery::FinishRequest(int resultCode) {
  const auto result = static_cast<CURLcode>(resultCode);
  std::unique_ptr<Request> request = std::move(request_);
  long status = 0;
  curl_->easy_getinfo(request->easy, CURLINFO_RESPONSE_CODE, &status);
  curl_->multi_remove_handle(static_cast<CURLM*>(multi_), request->easy);
  curl_->easy_cleanup(request->easy);
  curl_->slist_free_all(request->headers);
  // ClickHouse answers 200 once the rows are written; anything else leaves them to be sent again.
  const bool accepted = toClickHouse_ ? status == 200 : status >= 200 && status < 300;
  if (result == CURLE_OK && accepted) {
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
  if (result != CURLE_OK) {
    why = curl_->easy_strerror(result);
    if (request->error[0]) why += ": " + std::string(request->error);
  } else {
    why = "the answer was HTTP " + std::to_string(status);
    if (toClickHouse_ && !request->answer.empty()) why += ": " + FirstLine(request->answer);
  }
  OnFailure(why);
}

void AnalyticsDelivery::OnFailure(const std::string& why) {
  ++failures_;
  const double backoff = std::min(def_.retryMaxSeconds, def_.retryMinSeconds * std::pow(2.0, std::min(failures_ - 1, 40)));
  nextAttemptAt_ = Now() + backoff;
  // One line for a run of failures; the recovery is logged too, so the log tells the whole story.
  if (failures_ == 1)
    platform::Log::Warning("Analytics events cannot be delivered to " + collectorName_ + " (" + why + "); " +
                           std::to_string(queue_.size()) + " stay queued and are retried with back-off");
}

}  // namespace CorvaneTools::services
