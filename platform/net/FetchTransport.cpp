// A page's HTTP: the browser's fetch through emscripten_fetch, answered between frames. The
// collector must allow the page's origin (CORS) and answer its preflight of the JSON POST.
#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#include <emscripten/fetch.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/net/HttpTransport.h"

namespace platform {
namespace {

// "ok <shown>" or "error <why>", from the browser's own URL parser.
EM_JS(char*, keelhart_js_check_url, (const char* text), {
  var out;
  try {
    var u = new URL(UTF8ToString(text));
    if (u.protocol !== 'http:' && u.protocol !== 'https:') out = 'error the scheme must be http or https';
    else out = 'ok ' + u.protocol + '//' + u.host;
  } catch (e) {
    out = 'error malformed URL';
  }
  var size = lengthBytesUTF8(out) + 1;
  var p = _malloc(size);
  stringToUTF8(out, p, size);
  return p;
});

EM_JS(char*, keelhart_js_append_query, (const char* text, const char* name, const char* value), {
  var out = "";
  try {
    var u = new URL(UTF8ToString(text));
    var part = UTF8ToString(name) + '=' + encodeURIComponent(UTF8ToString(value));
    u.search = u.search ? u.search.substring(1) + '&' + part : part;
    out = u.href;
  } catch (e) {
  }
  var size = lengthBytesUTF8(out) + 1;
  var p = _malloc(size);
  stringToUTF8(out, p, size);
  return p;
});

std::string TakeString(char* text) {
  std::string out = text ? text : "";
  std::free(text);
  return out;
}

class FetchTransport final : public HttpTransport {
 public:
  ~FetchTransport() override {
    // Closing a fetch on its way would call back into this object: it is let go, and closed
    // by its own callback.
    if (fetch_) fetch_->userData = nullptr;
  }

  HttpAddress Check(const std::string& url) const override {
    const std::string answer = TakeString(keelhart_js_check_url(url.c_str()));
    HttpAddress out;
    out.ok = answer.rfind("ok ", 0) == 0;
    (out.ok ? out.shown : out.error) = answer.substr(std::min<size_t>(answer.size(), out.ok ? 3 : 6));
    return out;
  }

  std::string WithQueryParameter(const std::string& url, const std::string& parameter) const override {
    const size_t eq = parameter.find('=');
    const std::string name = parameter.substr(0, eq);
    const std::string value = eq == std::string::npos ? "" : parameter.substr(eq + 1);
    return TakeString(keelhart_js_append_query(url.c_str(), name.c_str(), value.c_str()));
  }

  bool Start(const HttpPost& post, std::string& error) override {
    body_ = post.body;
    headerTexts_.clear();
    // The browser sets the agent and refuses to be told otherwise.
    for (const auto& [name, value] : post.headers) headerTexts_.insert(headerTexts_.end(), {name, value});
    headers_.clear();
    for (const std::string& text : headerTexts_) headers_.push_back(text.c_str());
    headers_.push_back(nullptr);
    user_ = post.user;
    password_ = post.password;

    emscripten_fetch_attr_t attr;
    emscripten_fetch_attr_init(&attr);
    std::strcpy(attr.requestMethod, "POST");
    attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;
    attr.requestHeaders = headers_.data();
    attr.requestData = body_.data();
    attr.requestDataSize = body_.size();
    attr.timeoutMSecs = static_cast<unsigned long>(std::clamp(post.timeoutSeconds, 0.001, 3600.0) * 1000.0);
    if (!user_.empty()) {
      attr.userName = user_.c_str();
      attr.password = password_.c_str();
    }
    attr.onsuccess = Ended;
    attr.onerror = Ended;
    attr.userData = this;
    outcome_.reset();
    fetch_ = emscripten_fetch(&attr, post.url.c_str());
    // emscripten_fetch keeps its own copy of the credentials.
    password_.clear();
    if (!fetch_) {
      error = "cannot start a request";
      return false;
    }
    return true;
  }

  std::optional<HttpOutcome> Poll() override {
    std::optional<HttpOutcome> out = std::move(outcome_);
    outcome_.reset();
    return out;
  }

  bool Wait(int) override { return false; }

 private:
  static void Ended(emscripten_fetch_t* fetch) {
    auto* self = static_cast<FetchTransport*>(fetch->userData);
    if (self) self->Record(fetch);
    emscripten_fetch_close(fetch);
  }

  void Record(emscripten_fetch_t* fetch) {
    HttpOutcome out;
    // Status 0: no answer at all (refused, timed out, or the browser's CORS check failed).
    out.status = fetch->status;
    out.answered = fetch->status > 0 && fetch->status < 1000;
    if (out.answered) {
      if (fetch->data && fetch->numBytes > 0)
        out.answer.assign(fetch->data, static_cast<size_t>(std::min<uint64_t>(fetch->numBytes, kMaxAnswerBytes)));
    } else {
      out.status = 0;
      out.error = fetch->statusText[0] ? std::string(fetch->statusText) : "no answer (network error, timeout or CORS)";
    }
    outcome_ = std::move(out);
    fetch_ = nullptr;
    fetch->userData = nullptr;
  }

  emscripten_fetch_t* fetch_ = nullptr;
  std::optional<HttpOutcome> outcome_;
  std::string body_;
  std::vector<std::string> headerTexts_;
  std::vector<const char*> headers_;
  std::string user_;
  std::string password_;
};

}  // namespace

std::unique_ptr<HttpTransport> HttpTransport::Create(std::string&) { return std::make_unique<FetchTransport>(); }

}  // namespace platform
#endif
