/*
 * Runs SMTP uploads over one shared libcurl multi handle. Start checks the request, configures an
 * easy handle and adds the transfer to the running list; Poll then drives the sockets and passes
 * ended transfers to Finish, while Cancel and FinishPending end them early. Fail, Finish and
 * Cancel each wipe the password, set the error and mark the transfer done. The running list and
 * the socket table are shared by all calls and have no lock, so the calls belong on one thread.
 */
#include "CorvaneTools/services/email/SmtpTransport.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstring>
#include <unordered_map>
#include <vector>

#include <sys/socket.h>
#include <unistd.h>

#include "CorvaneTools/services/email/MailMessage.h"
#include "platform/core/Log.h"
#include "platform/core/ProcessState.h"
#include "platform/net/CurlLibrary.h"

namespace CorvaneTools::services {

// The libcurl objects of one transfer. libcurl keeps plain pointers to the recipient list and the
// error buffer, so both must live as long as the easy handle.
struct SmtpTransfer::Curl {
  const platform::CurlApi* api = nullptr;
  CURL* easy = nullptr;
  curl_slist* recipients = nullptr;
  char errorBuffer[CURL_ERROR_SIZE] = {};

  // The order is fixed: the easy handle leaves the multi handle before it is cleaned up, and the
  // recipient list goes last because the handle refers to it. Cleared pointers make a second call
  // do nothing. `multi` is null for a handle that was never added.
  void Release(CURLM* multi) {
    if (easy) {
      if (multi) api->multi_remove_handle(multi, easy);
      api->easy_cleanup(easy);
      easy = nullptr;
    }
    if (recipients) api->slist_free_all(recipients);
    recipients = nullptr;
  }
};

/// The one multi handle and the exchanges it runs. libcurl is loaded by the first message, so
/// that a run which sends none never maps it.
struct SmtpTransportState {
  const platform::CurlApi* curl = nullptr;
  CURLM* multi = nullptr;
  // Shares ownership, so a message goes on even if the caller drops its pointer. The raw transfer
  // pointer given to ReadMessage relies on this.
  std::vector<std::shared_ptr<SmtpTransfer>> running;
  /// The multi handle, made on first need; null (with `why`) when libcurl cannot serve.
  CURLM* Multi(std::string& why);
  ~SmtpTransportState();
};

namespace {

SmtpTransportState& Shared() {
  static SmtpTransportState state;
  return state;
}

// Every socket libcurl opened for a message, with the easy handle it was opened for (a key, never
// followed). Each message has a connection of its own, shut down when the message ends: libcurl
// says goodbye with a QUIT when it closes a connection and waits for the reply, and a server gone
// silent would hold the main loop (or the quit) for minutes.
std::unordered_map<curl_socket_t, const void*>& Sockets() {
  // Allocated once and never deleted: libcurl can still call CloseSocket while the static
  // transport state is being destroyed at exit, when a plain static map might already be gone.
  static auto* sockets = new std::unordered_map<curl_socket_t, const void*>;
  return *sockets;
}

// Start passes the easy handle as the callback data, which ties each descriptor to its message.
// SOCK_CLOEXEC keeps the connection from leaking into programs the process starts.
curl_socket_t OpenSocket(void* easy, curlsocktype, curl_sockaddr* address) {
  const int fd = ::socket(address->family, address->socktype | SOCK_CLOEXEC, address->protocol);
  if (fd < 0) return CURL_SOCKET_BAD;
  Sockets()[fd] = easy;
  return fd;
}

// The entry goes before the descriptor is closed, since the system may hand out the same number
// again right afterwards.
int CloseSocket(void*, curl_socket_t fd) {
  Sockets().erase(fd);
  return ::close(fd);
}

// Shuts down without closing: the descriptors still belong to libcurl, which closes them through
// CloseSocket. Closing here would also change the map during the loop.
void ShutDownSockets(const void* easy) {
  for (const auto& [fd, owner] : Sockets())
    if (owner == easy) ::shutdown(fd, SHUT_RDWR);
}

// The host is pasted into a URL, where characters such as '/', '@' or ':' would change its
// meaning, so only letters, digits, dots and hyphens pass.
std::string HostProblem(const std::string& host) {
  if (host.empty()) return "no SMTP host is set";
  if (host.size() > 253) return "the SMTP host name is longer than 253 characters";
  for (char c : host)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '-')
      return "the SMTP host \"" + MailMessage::CleanHeaderText(host) + "\" is not a host name";
  return {};
}

/// Takes every trace of the password out of a text that is about to be logged or handed back:
/// a server may echo what it was sent.
std::string Scrub(std::string text, const std::string& password) {
  // An empty search text matches at every position, so the loop below would insert asterisks
  // without end.
  if (password.empty()) return text;
  // The Base64 form is looked for as well, because AUTH LOGIN sends the password that way.
  for (const std::string& secret : {password, MailMessage::Base64(password)}) {
    for (size_t at = text.find(secret); at != std::string::npos; at = text.find(secret, at))
      text.replace(at, secret.size(), "***");
  }
  return text;
}

std::string Where(const SmtpRequest& r) {
  return "\"" + MailMessage::CleanHeaderText(r.subject) + "\" to " + r.to + " through " + r.host + ":" +
         std::to_string(r.port);
}

}  // namespace

// Returns null and fills `why` on failure. Nothing is remembered about a failure here, so the next
// message tries again.
CURLM* SmtpTransportState::Multi(std::string& why) {
  const platform::CurlApi* api = platform::CurlLibrary::Get();
  if (!api) {
    why = platform::CurlLibrary::loadError();
    return nullptr;
  }
  if (!multi) {
    curl = api;
    multi = curl->multi_init();
  }
  if (!multi) why = "libcurl cannot start a transfer";
  return multi;
}

// Every easy handle must leave the multi handle before that one is cleaned up. Transfers still
// held elsewhere stay valid; their own Release later finds nothing to free.
SmtpTransportState::~SmtpTransportState() {
  for (auto& t : running) t->curl_->Release(multi);
  running.clear();
  if (multi) curl->multi_cleanup(multi);
}

SmtpTransfer::SmtpTransfer() : curl_(std::make_unique<Curl>()) {}
// Null is right here: a transfer inside the multi handle is also held by `running`, so it cannot
// be destroyed before it has been taken out.
SmtpTransfer::~SmtpTransfer() { curl_->Release(nullptr); }

// Hands out the message piece by piece, with `sent_` as the position. With a 16384-byte buffer,
// 40000 bytes go as 16384, 16384 and 7232; the following 0 tells libcurl that the upload is
// complete.
size_t SmtpTransport::ReadMessage(char* buffer, size_t size, size_t count, void* transfer) {
  auto& t = *static_cast<SmtpTransfer*>(transfer);
  const std::string& m = t.request_.message;
  const size_t n = std::min(size * count, m.size() - t.sent_);
  std::memcpy(buffer, m.data() + t.sent_, n);
  t.sent_ += n;
  return n;
}

void SmtpTransport::Fail(const std::shared_ptr<SmtpTransfer>& t, const std::string& error) {
  // Must come before the wipe, as Scrub needs the password to find it in the text.
  t->error_ = Scrub(error, t->request_.password.reveal());
  t->request_.password.Wipe();
  t->done_ = true;
  platform::Log::Error("Cannot send the e-mail " + Where(t->request_) + ": " + t->error_);
}

// Never returns null: a request that cannot start comes back as a transfer already done, with its
// error set. The host, address and port checks come first, so a bad request does not load libcurl.
std::shared_ptr<SmtpTransfer> SmtpTransport::Start(SmtpRequest request) {
  auto t = std::make_shared<SmtpTransfer>();
  t->request_ = std::move(request);
  const SmtpRequest& r = t->request_;
  SmtpTransportState& s = Shared();
  if (std::string problem = HostProblem(r.host); !problem.empty()) {
    Fail(t, problem);
    return t;
  }
  for (const std::string* a : {&r.from, &r.to}) {
    if (std::string problem = MailMessage::AddressProblem(*a); !problem.empty()) {
      Fail(t, problem);
      return t;
    }
  }
  if (r.port < 1 || r.port > 65535) {
    Fail(t, "the SMTP port " + std::to_string(r.port) + " is not a port");
    return t;
  }
  std::string why;
  CURLM* multi = s.Multi(why);
  if (!multi) {
    Fail(t, why);
    return t;
  }
  CURL* e = s.curl->easy_init();
  if (!e) {
    Fail(t, "libcurl cannot start a transfer");
    return t;
  }
  SmtpTransfer::Curl& c = *t->curl_;
  c.api = s.curl;
  c.easy = e;
  const std::string url = "smtp://" + r.host + ":" + std::to_string(r.port);
  // At least 1 ms, because libcurl takes a total timeout of 0 as no limit. 30 seconds give 30000,
  // and 0.0004 would be cut to 0 and is raised to 1.
  const long timeoutMs = std::max(1L, static_cast<long>(r.timeoutSeconds * 1000.0));
  c.recipients = s.curl->slist_append(nullptr, ("<" + r.to + ">").c_str());
  bool ok = c.recipients != nullptr;
  // After the first refused option the others are skipped and `ok` stays false. libcurl copies
  // string options, so temporaries are fine here. Numbers must be passed as long, since
  // easy_setopt is variadic and does not convert them.
  auto set = [&](CURLoption option, auto value) { ok = ok && s.curl->easy_setopt(e, option, value) == CURLE_OK; };
  set(CURLOPT_URL, url.c_str());
  set(CURLOPT_PROTOCOLS_STR, "smtp");
  // STARTTLS or nothing, and a certificate that verifies for the host.
  set(CURLOPT_USE_SSL, long(CURLUSESSL_ALL));
  set(CURLOPT_SSL_VERIFYPEER, 1L);
  set(CURLOPT_SSL_VERIFYHOST, 2L);
  set(CURLOPT_SSLVERSION, long(CURL_SSLVERSION_TLSv1_2));
  if (!r.caFile.empty()) set(CURLOPT_CAINFO, r.caFile.c_str());
  set(CURLOPT_USERNAME, r.from.c_str());
  set(CURLOPT_PASSWORD, r.password.reveal().c_str());
  set(CURLOPT_MAIL_FROM, ("<" + r.from + ">").c_str());
  set(CURLOPT_MAIL_RCPT, c.recipients);
  set(CURLOPT_UPLOAD, 1L);
  set(CURLOPT_READFUNCTION, &SmtpTransport::ReadMessage);
  set(CURLOPT_READDATA, static_cast<void*>(t.get()));
  set(CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(r.message.size()));
  set(CURLOPT_TIMEOUT_MS, timeoutMs);
  set(CURLOPT_CONNECTTIMEOUT_MS, timeoutMs);
  set(CURLOPT_NOSIGNAL, 1L);
  set(CURLOPT_FRESH_CONNECT, 1L);
  set(CURLOPT_OPENSOCKETFUNCTION, &OpenSocket);
  set(CURLOPT_OPENSOCKETDATA, static_cast<void*>(e));
  set(CURLOPT_CLOSESOCKETFUNCTION, &CloseSocket);
  // Never verbose: its trace would carry the AUTH exchange.
  set(CURLOPT_VERBOSE, 0L);
  set(CURLOPT_ERRORBUFFER, c.errorBuffer);
  // In both cases the easy handle is not in the multi handle, hence the null.
  if (!ok || s.curl->multi_add_handle(multi, e) != CURLM_OK) {
    c.Release(nullptr);
    Fail(t, "libcurl refused the SMTP transfer's options");
    return t;
  }
  s.running.push_back(t);
  // A message still going when the process state is reset is cancelled as at a quit; the multi
  // handle stays for the next one.
  platform::ProcessState::RegisterReset("SMTP transfers", [] {
    // Iterates over a copy because Cancel erases from `running`, which would invalidate both the
    // loop and the reference passed to Cancel.
    const std::vector<std::shared_ptr<SmtpTransfer>> rest = Shared().running;
    for (const auto& each : rest) Cancel(each);
  });
  return t;
}

// Expects a transfer that Poll has already taken off the running list. Everything read from the
// easy handle, the error buffer and the password has to be used before the release and the wipe at
// the end.
void SmtpTransport::Finish(SmtpTransfer& t, int curlCode) {
  SmtpTransfer::Curl& c = *t.curl_;
  const SmtpRequest& r = t.request_;
  if (curlCode == CURLE_OK) {
    t.error_.clear();
    platform::Log::Info("E-mail " + Where(r) + " sent");
  } else {
    std::string cause = c.api->easy_strerror(static_cast<CURLcode>(curlCode));
    std::string detail = c.errorBuffer;
    while (!detail.empty() && (detail.back() == '\n' || detail.back() == '\r')) detail.pop_back();
    // The detail is added only if it says more than the general text, giving a form like "cause
    // (detail), last server reply 535".
    if (!detail.empty() && detail != cause) cause += " (" + detail + ")";
    long reply = 0;
    if (c.easy && c.api->easy_getinfo(c.easy, CURLINFO_RESPONSE_CODE, &reply) == CURLE_OK && reply != 0)
      cause += ", last server reply " + std::to_string(reply);
    t.error_ = Scrub(MailMessage::CleanHeaderText(cause), r.password.reveal());
    platform::Log::Error("Cannot send the e-mail " + Where(r) + ": " + t.error_);
  }
  // Has to precede Release, which closes the connection: on a dead socket the farewell fails at
  // once instead of waiting for the server. Release also clears `easy`, the key by which the
  // sockets are found.
  ShutDownSockets(c.easy);
  c.Release(Shared().multi);
  t.request_.password.Wipe();
  t.done_ = true;
}

void SmtpTransport::Poll() {
  SmtpTransportState& s = Shared();
  // Also protects the calls below: with a transfer running, both the function table and the multi
  // handle are set.
  if (s.running.empty()) return;
  int stillRunning = 0;
  s.curl->multi_perform(s.multi, &stillRunning);
  int left = 0;
  while (CURLMsg* msg = s.curl->multi_info_read(s.multi, &left)) {
    if (msg->msg != CURLMSG_DONE) continue;
    auto it = std::find_if(s.running.begin(), s.running.end(),
                           [&](const auto& t) { return t->curl_->easy == msg->easy_handle; });
    if (it == s.running.end()) continue;
    // Takes a reference of its own before the erase, since the list may hold the last one and
    // Finish still needs the transfer.
    std::shared_ptr<SmtpTransfer> t = *it;
    s.running.erase(it);
    Finish(*t, msg->data.result);
  }
}

// Only waits; the data moves at the next Poll.
void SmtpTransport::WaitForActivity(int milliseconds) {
  SmtpTransportState& s = Shared();
  if (s.running.empty() || milliseconds <= 0) return;
  int events = 0;
  s.curl->multi_poll(s.multi, nullptr, 0, milliseconds, &events);
}

void SmtpTransport::Cancel(const std::shared_ptr<SmtpTransfer>& t) {
  // Leaves an ended transfer alone, so its real outcome is not overwritten and a repeated call
  // does nothing.
  if (!t || t->done_) return;
  SmtpTransportState& s = Shared();
  s.running.erase(std::remove(s.running.begin(), s.running.end(), t), s.running.end());
  ShutDownSockets(t->curl_->easy);
  t->curl_->Release(s.multi);
  t->request_.password.Wipe();
  t->error_ = "sending cancelled";
  t->done_ = true;
  platform::Log::Warning("The e-mail " + Where(t->request_) + " was not sent: sending cancelled");
}

size_t SmtpTransport::pendingCount() { return Shared().running.size(); }

void SmtpTransport::FinishPending(double maxSeconds) {
  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(maxSeconds));
  // Polls before the first test, so even a limit of 0 gives each exchange one chance to end.
  for (Poll(); pendingCount() > 0 && Clock::now() < deadline; Poll()) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    // At least 1, because WaitForActivity returns at once for 0 and the loop would spin; at most
    // 100, so that Poll runs regularly even on quiet sockets. 2500 ms left wait 100, and 0.4 ms
    // left count as 0 and wait 1.
    WaitForActivity(static_cast<int>(std::clamp<long long>(left, 1, 100)));
  }
  const std::vector<std::shared_ptr<SmtpTransfer>> rest = Shared().running;
  for (const auto& t : rest) Cancel(t);
}

}  // namespace CorvaneTools::services
