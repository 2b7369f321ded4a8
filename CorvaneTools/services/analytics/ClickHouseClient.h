#pragma once
#include <functional>
#include <string>

#include "CorvaneTools/services/email/EmailSettings.h"

namespace CorvaneTools::services {

/// A ClickHouse server's HTTP interface, for the tools that read what the game delivered.
struct ClickHouseEndpoint {
  std::string url;
  /// Empty: no credentials are sent.
  std::string user;
  SecretString password;
  double timeoutSeconds = 60;
};

struct ClickHouseAnswer {
  bool ok = false;
  long status = 0;
  /// The answer's text; left empty when `onLine` took it.
  std::string body;
  /// Why it failed, the server's own message included; never the password.
  std::string error;
};

/// Runs one statement (sent as the request body). With `onLine`, each line of the answer goes to
/// it as it arrives instead of into `body`, so that a large result is never held whole. A query
/// that fails after its first rows went out (the server has sent 200 by then and ends the answer
/// with its error) fails here too.
[[nodiscard]] ClickHouseAnswer ClickHouseQuery(const ClickHouseEndpoint& server, const std::string& sql,
                                               const std::function<void(const std::string&)>& onLine = {});

}  // namespace CorvaneTools::services
