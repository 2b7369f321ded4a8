/*
 * Posts one SQL statement to a server over HTTP through libcurl and returns the answer, whole or
 * line by line. ClickHouseQuery sets up a Receiver and a request for each call, and libcurl hands
 * the answer's bytes to Receive while the transfer runs. Receive gathers them in a buffer and,
 * when the caller gave a line callback and the status is 200, passes on each finished line.
 * Afterwards ClickHouseQuery checks the transport result, then the HTTP status, then whether a 200
 * answer carried an error text.
 */
#include "CorvaneTools/services/analytics/ClickHouseClient.h"

#include <algorithm>

#include "platform/net/CurlLibrary.h"

namespace CorvaneTools::services {
namespace {

/// How the server ends an answer whose query failed after the first rows were sent.
bool IsServerError(const std::string& line) {
  return line.rfind("Code: ", 0) == 0 && line.find("DB::Exception") != std::string::npos;
}

// One request's state, shared by ClickHouseQuery and Receive. The pointers are borrowed and must
// stay valid until easy_perform returns.
struct Receiver {
  const std::function<void(const std::string&)>* onLine = nullptr;
  const platform::CurlApi* curl = nullptr;
  CURL* easy = nullptr;
  // Bytes not yet handed on: the start of an unfinished line in line mode, otherwise the whole
  // answer.
  std::string pending;
  /// An error the server wrote after its 200 had gone out (a query failing midway).
  std::string serverError;
  bool checked = false;
  bool failed = false;
};

size_t Receive(char* data, size_t size, size_t count, void* user) {
  auto* r = static_cast<Receiver*>(user);
  const size_t bytes = size * count;
  r->pending.append(data, bytes);
  if (!r->checked) {
    // The status line comes before the body, so the first chunk can already tell an error text
    // from rows.
    long status = 0;
    r->curl->easy_getinfo(r->easy, CURLINFO_RESPONSE_CODE, &status);
    r->failed = status != 200;
    r->checked = true;
  }
  // A failed query's answer is its error text: kept whole (it is short).
  if (!r->onLine || !*r->onLine || r->failed) return bytes;
  size_t start = 0;
  // With "a\nb\nc" pending, "a" and "b" go out, start ends at 4, and "c" stays for the next chunk
  // to complete.
  for (size_t end; (end = r->pending.find('\n', start)) != std::string::npos; start = end + 1) {
    std::string line = r->pending.substr(start, end - start);
    if (IsServerError(line))
      r->serverError = std::move(line);
    else if (r->serverError.empty())
      (*r->onLine)(line);
  }
  r->pending.erase(0, start);
  return bytes;
}

}  // namespace

ClickHouseAnswer ClickHouseQuery(const ClickHouseEndpoint& server, const std::string& sql,
                                 const std::function<void(const std::string&)>& onLine) {
  ClickHouseAnswer answer;
  const platform::CurlApi* curl = platform::CurlLibrary::Get();
  if (!curl) {
    answer.error = platform::CurlLibrary::loadError();
    return answer;
  }
  CURL* e = curl->easy_init();
  if (!e) {
    answer.error = "cannot start a request";
    return answer;
  }
  Receiver receiver;
  receiver.onLine = &onLine;
  receiver.curl = curl;
  receiver.easy = e;
  char error[CURL_ERROR_SIZE] = {};
  curl_slist* headers = curl->slist_append(nullptr, "Content-Type: text/plain; charset=utf-8");
  // The empty header stops libcurl from adding "Expect: 100-continue" to a large body and waiting
  // for the go-ahead.
  headers = curl->slist_append(headers, "Expect:");
  curl->easy_setopt(e, CURLOPT_URL, server.url.c_str());
  curl->easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
  curl->easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
  curl->easy_setopt(e, CURLOPT_POST, 1L);
  // libcurl keeps only the pointer to the body, so sql must stay unchanged until easy_perform
  // returns.
  curl->easy_setopt(e, CURLOPT_POSTFIELDS, sql.c_str());
  curl->easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(sql.size()));
  curl->easy_setopt(e, CURLOPT_HTTPHEADER, headers);
  // To libcurl 0 means no limit, so the lower bound gives 1 ms instead; 60 seconds become 60000.
  curl->easy_setopt(e, CURLOPT_TIMEOUT_MS, static_cast<long>(std::clamp(server.timeoutSeconds, 0.001, 86400.0) * 1000));
  curl->easy_setopt(e, CURLOPT_WRITEFUNCTION, Receive);
  curl->easy_setopt(e, CURLOPT_WRITEDATA, &receiver);
  curl->easy_setopt(e, CURLOPT_ERRORBUFFER, error);
  if (!server.user.empty()) {
    curl->easy_setopt(e, CURLOPT_HTTPAUTH, static_cast<long>(CURLAUTH_BASIC));
    curl->easy_setopt(e, CURLOPT_USERNAME, server.user.c_str());
    curl->easy_setopt(e, CURLOPT_PASSWORD, server.password.reveal().c_str());
  }
  const CURLcode rc = curl->easy_perform(e);
  curl->easy_getinfo(e, CURLINFO_RESPONSE_CODE, &answer.status);
  curl->easy_cleanup(e);
  curl->slist_free_all(headers);
  if (rc != CURLE_OK) {
    answer.error = std::string(curl->easy_strerror(rc)) + (error[0] ? std::string(": ") + error : std::string());
    return answer;
  }
  if (answer.status != 200) {
    answer.error = "HTTP " + std::to_string(answer.status) + ": " + receiver.pending.substr(0, 1000);
    while (!answer.error.empty() && (answer.error.back() == '\n' || answer.error.back() == '\r')) answer.error.pop_back();
    return answer;
  }
  if (!onLine) {
    // The search skips the final character, so a closing line break does not produce an empty tail
    // in place of the last line.
    const size_t last = receiver.pending.find_last_of('\n', receiver.pending.size() >= 2 ? receiver.pending.size() - 2 : 0);
    const std::string tail = receiver.pending.substr(last == std::string::npos ? 0 : last + 1);
    if (IsServerError(tail)) receiver.serverError = tail;
  } else if (!receiver.pending.empty()) {
    // A last line without a line break is still in the buffer, since Receive passes on finished
    // lines only.
    if (IsServerError(receiver.pending))
      receiver.serverError = receiver.pending;
    else if (receiver.serverError.empty())
      onLine(receiver.pending);
  }
  if (!receiver.serverError.empty()) {
    answer.error = "the query failed midway: " + receiver.serverError.substr(0, 1000);
    while (!answer.error.empty() && (answer.error.back() == '\n' || answer.error.back() == '\r')) answer.error.pop_back();
    return answer;
  }
  if (!onLine) answer.body = std::move(receiver.pending);
  answer.ok = true;
  return answer;
}

}  // namespace CorvaneTools::services
