#pragma once
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace platform {

/// One POST, as a client hands it over.
struct HttpPost {
  std::string url;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
  double timeoutSeconds = 15;
  /// Empty: no basic authentication.
  std::string user;
  std::string password;
};

/// How a POST ended: an HTTP status when the server answered, otherwise why nothing came back.
struct HttpOutcome {
  bool answered = false;
  long status = 0;
  /// The first bytes of the answer's body (it only explains failures).
  std::string answer;
  std::string error;
};

/// An address checked before use: `shown` is what logs may show (scheme, host and port, never the
/// user, the password, the path or the query, which can carry keys).
struct HttpAddress {
  bool ok = false;
  std::string shown;
  std::string error;
};

/// One request at a time over HTTP(S), advanced without blocking from the frame loop: libcurl's
/// multi interface on the desktop, the browser's fetch in a page.
class HttpTransport {
 public:
  static constexpr size_t kMaxAnswerBytes = 64 * 1024;

  virtual ~HttpTransport() = default;
  /// http or https with a host.
  [[nodiscard]] virtual HttpAddress Check(const std::string& url) const = 0;
  /// The URL with `name=value` added to its query, the value percent-encoded; empty when refused.
  [[nodiscard]] virtual std::string WithQueryParameter(const std::string& url, const std::string& parameter) const = 0;
  /// Starts the POST; false (with `error`) when it could not be started. One at a time.
  virtual bool Start(const HttpPost& post, std::string& error) = 0;
  /// Advances the request on its way; its outcome once it has ended, then it is gone.
  virtual std::optional<HttpOutcome> Poll() = 0;
  /// Blocks up to `milliseconds` for network activity; false where the platform cannot block (a
  /// page, whose requests advance only between frames).
  virtual bool Wait(int milliseconds) = 0;

  /// The platform's transport, or null with `error` saying why (e.g. libcurl cannot be loaded).
  static std::unique_ptr<HttpTransport> Create(std::string& error);
};

}  // namespace platform
