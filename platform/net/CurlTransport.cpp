// The desktop's HTTP: libcurl's multi interface, loaded on first use.
#ifndef __EMSCRIPTEN__
#include <algorithm>

#include "platform/core/Application.h"
#include "platform/net/CurlLibrary.h"
#include "platform/net/HttpTransport.h"

namespace platform {
namespace {

// Write callback: appends to the string passed as `user` up to the 65536-byte cap. With 65000
// bytes held and 1000 arriving, 536 are kept.
size_t CollectAnswer(char* data, size_t size, size_t count, void* user) {
  auto* answer = static_cast<std::string*>(user);
  const size_t bytes = size * count;
  // The answer only explains a failure: what is past the first bytes is read and let go.
  if (answer->size() < HttpTransport::kMaxAnswerBytes)
    answer->append(data, std::min(bytes, HttpTransport::kMaxAnswerBytes - answer->size()));
  // Dropped bytes are reported as consumed too; a smaller count would make libcurl abort the
  // transfer with a write error.
  return bytes;
}

// Runs one easy handle at a time on a multi handle it owns. Start configures and adds the easy
// handle, Poll drives it and collects the result, and Release clears it away for the next Start.
class CurlTransport final : public HttpTransport {
 public:
  CurlTransport(const CurlApi& curl, CURLM* multi) : curl_(curl), multi_(multi) {}
  ~CurlTransport() override {
    // The easy handle has to leave the multi handle before that is cleaned up.
    Release();
    curl_.multi_cleanup(multi_);
  }

  HttpAddress Check(const std::string& url) const override {
    HttpAddress out;
    CURLU* u = curl_.url();
    if (!u) {
      out.error = "out of memory";
      return out;
    }
    const CURLUcode rc = curl_.url_set(u, CURLUPART_URL, url.c_str(), 0);
    if (rc != CURLUE_OK) {
      out.error = curl_.url_strerror(rc);
      curl_.url_cleanup(u);
      return out;
    }
    char* scheme = nullptr;
    char* host = nullptr;
    char* port = nullptr;
    curl_.url_get(u, CURLUPART_SCHEME, &scheme, 0);
    curl_.url_get(u, CURLUPART_HOST, &host, 0);
    // Without flags an unstated port is not filled in: `port` stays null and `shown` omits it.
    curl_.url_get(u, CURLUPART_PORT, &port, 0);
    const std::string s = scheme ? scheme : "";
    if (s != "http" && s != "https") {
      out.error = "the scheme must be http or https";
    } else {
      out.ok = true;
      out.shown = s + "://" + (host ? host : "") + (port ? std::string(":") + port : std::string());
    }
    // url_get allocates these strings, so they go back through libcurl's own free, which accepts
    // null.
    curl_.free(scheme);
    curl_.free(host);
    curl_.free(port);
    curl_.url_cleanup(u);
    return out;
  }

  std::string WithQueryParameter(const std::string& url, const std::string& parameter) const override {
    CURLU* u = curl_.url();
    if (!u) return {};
    std::string out;
    char* full = nullptr;
    if (curl_.url_set(u, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK &&
        curl_.url_set(u, CURLUPART_QUERY, parameter.c_str(), CURLU_APPENDQUERY | CURLU_URLENCODE) == CURLUE_OK &&
        curl_.url_get(u, CURLUPART_URL, &full, 0) == CURLUE_OK && full)
      out = full;
    curl_.free(full);
    curl_.url_cleanup(u);
    return out;
  }

  bool Start(const HttpPost& post, std::string& error) override {
    // Kept as a member because the request outlives this call.
    post_ = post;
    answer_.clear();
    errorText_[0] = 0;
    easy_ = curl_.easy_init();
    if (!easy_) {
      error = "cannot start a request";
      return false;
    }
    for (const auto& [name, value] : post_.headers)
      headers_ = curl_.slist_append(headers_, (name + ": " + value).c_str());
    // No waiting for "100 Continue": a server that never sends it would stall every request.
    headers_ = curl_.slist_append(headers_, "Expect:");
    // The lower bound matters: libcurl reads 0 as no time limit. 15 seconds become 15000 ms, with
    // connecting limited to 10000 ms.
    const auto timeoutMs = static_cast<long>(std::clamp(post_.timeoutSeconds, 0.001, 3600.0) * 1000.0);
    CURL* e = easy_;
    curl_.easy_setopt(e, CURLOPT_URL, post_.url.c_str());
    if (!post_.user.empty()) {
      curl_.easy_setopt(e, CURLOPT_HTTPAUTH, static_cast<long>(CURLAUTH_BASIC));
      curl_.easy_setopt(e, CURLOPT_USERNAME, post_.user.c_str());
      curl_.easy_setopt(e, CURLOPT_PASSWORD, post_.password.c_str());
    }
    curl_.easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    // Keeps libcurl from using signals for timeouts, which would disturb a program with several
    // threads.
    curl_.easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_.easy_setopt(e, CURLOPT_POST, 1L);
    // libcurl does not copy this body, so post_.body must stay unchanged until the handle is
    // released. The explicit size lets it contain zero bytes.
    curl_.easy_setopt(e, CURLOPT_POSTFIELDS, post_.body.c_str());
    curl_.easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(post_.body.size()));
    curl_.easy_setopt(e, CURLOPT_HTTPHEADER, headers_);
    curl_.easy_setopt(e, CURLOPT_TIMEOUT_MS, timeoutMs);
    curl_.easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, std::min(timeoutMs, 10'000L));
    curl_.easy_setopt(e, CURLOPT_WRITEFUNCTION, CollectAnswer);
    curl_.easy_setopt(e, CURLOPT_WRITEDATA, &answer_);
    curl_.easy_setopt(e, CURLOPT_ERRORBUFFER, errorText_);
    const std::string agent = "Keelhart/" + Application::version();
    curl_.easy_setopt(e, CURLOPT_USERAGENT, agent.c_str());
    // On failure the handle never joined multi_, so it is cleaned up here without being removed
    // first.
    if (curl_.multi_add_handle(multi_, e) != CURLM_OK) {
      curl_.slist_free_all(headers_);
      curl_.easy_cleanup(e);
      headers_ = nullptr;
      easy_ = nullptr;
      error = "cannot start a request";
      return false;
    }
    added_ = true;
    // libcurl keeps its own copy of the credentials.
    post_.password.clear();
    int running = 0;
    // Gets the transfer going now instead of at the first Poll.
    curl_.multi_perform(multi_, &running);
    return true;
  }

  std::optional<HttpOutcome> Poll() override {
    if (!easy_) return std::nullopt;
    int running = 0;
    curl_.multi_perform(multi_, &running);
    int left = 0;
    while (CURLMsg* message = curl_.multi_info_read(multi_, &left)) {
      if (message->msg != CURLMSG_DONE || message->easy_handle != easy_) continue;
      // Copied out now, because the message does not survive removing the handle in Release.
      const CURLcode result = message->data.result;
      HttpOutcome out;
      curl_.easy_getinfo(easy_, CURLINFO_RESPONSE_CODE, &out.status);
      // An HTTP error is still a completed transfer: a 500 arrives here as answered, with status
      // 500.
      if (result == CURLE_OK) {
        out.answered = true;
        out.answer = std::move(answer_);
      } else {
        out.error = curl_.easy_strerror(result);
        // Start empties this buffer, so text found here belongs to the current request.
        if (errorText_[0]) out.error += ": " + std::string(errorText_);
      }
      Release();
      return out;
    }
    return std::nullopt;
  }

  bool Wait(int milliseconds) override {
    // Only waits for activity; the outcome still has to be fetched with Poll.
    curl_.multi_poll(multi_, nullptr, 0, milliseconds, nullptr);
    return true;
  }

 private:
  // Removes the handle from multi_ before cleaning it up, and frees the header list last because
  // the handle refers to it. Resetting the fields makes a repeated call harmless.
  void Release() {
    if (easy_) {
      if (added_) curl_.multi_remove_handle(multi_, easy_);
      curl_.easy_cleanup(easy_);
    }
    curl_.slist_free_all(headers_);
    easy_ = nullptr;
    headers_ = nullptr;
    added_ = false;
  }

  const CurlApi& curl_;
  CURLM* multi_;
  CURL* easy_ = nullptr;
  bool added_ = false;
  curl_slist* headers_ = nullptr;
  HttpPost post_;
  std::string answer_;
  char errorText_[CURL_ERROR_SIZE] = {};
};

}  // namespace

std::unique_ptr<HttpTransport> HttpTransport::Create(std::string& error) {
  const CurlApi* curl = CurlLibrary::Get();
  if (!curl) {
    error = CurlLibrary::loadError();
    return nullptr;
  }
  CURLM* multi = curl->multi_init();
  if (!multi) {
    error = "cannot start the HTTP client";
    return nullptr;
  }
  // From here the transport owns `multi` and cleans it up in its destructor.
  return std::make_unique<CurlTransport>(*curl, multi);
}

}  // namespace platform
#endif
