#pragma once
#include <memory>
#include <string>

#include "CorvaneTools/services/email/EmailSettings.h"

namespace CorvaneTools::services {

/// One message to hand to an SMTP submission server.
struct SmtpRequest {
  std::string host;
  int port = 587;
  /// PEM authorities for the server's certificate; empty: the system's.
  std::string caFile;
  double timeoutSeconds = 30;
  std::string from;
  std::string to;
  SecretString password;
  /// The whole message (MailMessage::Build).
  std::string message;
  /// Names the message in the log.
  std::string subject;
};

/// A message on its way. `done` once the exchange ended; `error` is then empty on success and
/// the cause otherwise (never holding the password).
class SmtpTransfer {
 public:
  SmtpTransfer();
  ~SmtpTransfer();
  SmtpTransfer(const SmtpTransfer&) = delete;
  SmtpTransfer& operator=(const SmtpTransfer&) = delete;

  [[nodiscard]] bool done() const { return done_; }
  [[nodiscard]] const std::string& error() const { return error_; }

 private:
  friend class SmtpTransport;
  friend struct SmtpTransportState;
  struct Curl;
  std::unique_ptr<Curl> curl_;
  SmtpRequest request_;
  size_t sent_ = 0;
  bool done_ = false;
  std::string error_;
};

/// Sends mail through libcurl's multi interface without threads: Start never blocks, Poll (called
/// from the main loop) moves every exchange on as far as its sockets allow. The server must offer
/// STARTTLS and present a certificate that verifies for its host name; there is no plain fallback.
/// Each exchange ends with one log line: its success, or the cause of its failure.
class SmtpTransport {
 public:
  static std::shared_ptr<SmtpTransfer> Start(SmtpRequest request);
  /// Moves the exchanges on and finishes those that ended; never waits.
  static void Poll();
  /// Waits up to `milliseconds` for socket activity of an exchange (returns at once when none runs).
  static void WaitForActivity(int milliseconds);
  /// Ends an exchange that has not ended yet: its error becomes "sending cancelled".
  static void Cancel(const std::shared_ptr<SmtpTransfer>& transfer);
  [[nodiscard]] static size_t pendingCount();
  /// At quit: gives the running exchanges up to `maxSeconds` to end, waiting on their sockets.
  static void FinishPending(double maxSeconds);

 private:
  static size_t ReadMessage(char* buffer, size_t size, size_t count, void* transfer);
  static void Finish(SmtpTransfer& transfer, int curlCode);
  static void Fail(const std::shared_ptr<SmtpTransfer>& transfer, const std::string& error);
};

}  // namespace CorvaneTools::services
