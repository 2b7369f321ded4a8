/*
 * Sends a text by e-mail, either by opening a mailto link or by running an SMTP exchange as a
 * coroutine. For SMTP, SendFromGoogleSMTPServer creates a shared result text and gives it to both
 * SendRoutine and the caller's ValueRoutine. SendRoutine checks the settings, password and
 * addresses, builds the message, starts the transfer and waits while polling it. The result holds
 * the error text from the start and is emptied only after a transfer that ended without an error.
 */
#include "CorvaneTools/services/email/Email.h"

#include <chrono>
#include <exception>
#include <memory>
#include <random>

#include "CorvaneTools/services/email/EmailSettings.h"
#include "CorvaneTools/services/email/MailMessage.h"
#include "CorvaneTools/services/email/SmtpTransport.h"
#include "platform/core/Application.h"
#include "platform/core/Clock.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"

namespace CorvaneTools::services {
namespace {

// Uses the engine's clock when there is an engine, turning its ticks into whole seconds since the
// Unix epoch, and the system clock otherwise.
int64_t NowUnixSeconds() {
  if (platform::Engine* e = platform::Engine::CurrentOrNull())
    return (e->UtcNowTicks() - platform::kUnixEpochTicks) / platform::kTicksPerSecond;
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

std::string MessageId(const std::string& sender) {
  std::random_device rd;
  const uint64_t r = (uint64_t(rd()) << 32) ^ rd();
  char buf[32];
  std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(r));
  return std::string(buf) + "." + std::to_string(NowUnixSeconds()) + sender.substr(sender.find('@'));
}

/// Cancels an exchange that is still running when the routine waiting for it goes away.
struct CancelUnlessDone {
  std::shared_ptr<SmtpTransfer> transfer;
  // Runs on every way out of the routine once the guard exists, so Cancel is also called for an
  // exchange that has finished.
  ~CancelUnlessDone() { SmtpTransport::Cancel(transfer); }
};

// The parameters are taken by value because a coroutine keeps its own copies in its frame;
// references could dangle once the caller's strings are gone.
platform::Routine SendRoutine(std::shared_ptr<std::string> result, std::string receiver, std::string title,
                              std::string body, std::string sender, SecretString password,
                              std::vector<MailAttachment> attachments) {
  std::string error;
  std::shared_ptr<SmtpTransfer> transfer;
  try {
    const EmailSettings settings = EmailSettings::Effective();
    std::string missing;
    if (settings.smtpHost.empty()) missing = "the SMTP host (smtpHost in " + EmailSettings::path().string() + ")";
    // Both gaps are gathered before reporting, joined by " and ", so one log line names everything
    // that has to be set up.
    if (password.empty()) missing += std::string(missing.empty() ? "" : " and ") + "the sender's app password";
    if (!missing.empty()) {
      platform::Log::Error("Cannot send the e-mail: it is not configured, missing " + missing);
      *result = Email::kSendError;
      co_return;
    }
    // Looping over pointers lets the message tell the two apart by address, even when both hold
    // the same text.
    for (const std::string* a : {&sender, &receiver}) {
      if (std::string problem = MailMessage::AddressProblem(*a); !problem.empty()) {
        platform::Log::Error(std::string("Cannot send the e-mail: the ") + (a == &sender ? "sender" : "receiver") +
                             " address is refused: " + problem);
        *result = Email::kSendError;
        co_return;
      }
    }
    MailMessage m{sender, receiver, title, body, NowUnixSeconds(), std::move(attachments)};
    SmtpRequest r;
    r.host = settings.smtpHost;
    r.port = settings.smtpPort;
    r.caFile = settings.caFile;
    r.timeoutSeconds = settings.timeoutSeconds;
    r.from = sender;
    r.to = receiver;
    // Moved, not copied: SecretString's move wipes its source, so the routine's frame does not
    // keep the password during the wait.
    r.password = std::move(password);
    r.message = m.Build(MessageId(sender));
    r.subject = title;
    transfer = SmtpTransport::Start(std::move(r));
  } catch (const std::exception& e) {
    // A message cannot carry the password: it is only ever handed to libcurl.
    platform::Log::Error(std::string("Cannot send the e-mail: ") + e.what());
    *result = Email::kSendError;
    co_return;
  }
  // Declared only after Start succeeded, as the earlier exits have no exchange to cancel.
  CancelUnlessDone guard{transfer};
  // A named awaitable: GCC 12 frees a temporary one's captures twice.
  platform::WaitUntil ended{[transfer] {
    SmtpTransport::Poll();
    return transfer->done();
  }};
  // Each check of the condition also drives the exchange through Poll. If the routine is destroyed
  // here, the guard cancels the exchange and the result keeps its initial error text.
  co_await ended;
  *result = transfer->error().empty() ? std::string() : std::string(Email::kSendError);
}

}  // namespace

std::string Email::EscapeUrl(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size() * 3);
  for (char ch : text) {
    // Without the cast, a byte above 127 could be negative, which is not allowed for isalnum and
    // would give a wrong index into kHex. The byte 0xC3 becomes "%C3": 12 picks "C" and 3 picks
    // "3".
    const auto c = static_cast<unsigned char>(ch);
    if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
      out += ch;
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

std::string Email::MailtoUrl(const std::string& receiverEmail, const std::string& title, const std::string& body) {
  // Escaped around its "@" as well, so that an address can never add to the query.
  std::string receiver;
  for (size_t start = 0;;) {
    const size_t at = receiverEmail.find('@', start);
    receiver += EscapeUrl(std::string_view(receiverEmail).substr(start, at - start));
    if (at == std::string::npos) break;
    receiver += '@';
    start = at + 1;
  }
  return "mailto:" + receiver + "?subject=" + EscapeUrl(title) + "&body=" + EscapeUrl(body);
}

void Email::SendFromDefaultApplication(const std::string& receiverEmail, const std::string& title,
                                       const std::string& body) {
  if (std::string problem = MailMessage::AddressProblem(receiverEmail); !problem.empty()) {
    platform::Log::Error("Not opening the mail program: the receiver address is refused: " + problem);
    return;
  }
  // The title and body need no check of their own, because MailtoUrl escapes characters such as
  // "&" and line breaks in them.
  platform::Application::OpenURL(MailtoUrl(receiverEmail, title, body));
}

ui::ValueRoutine<std::string> Email::SendFromGoogleSMTPServer(const std::string& receiverEmail, const std::string& title,
                                                              const std::string& body, const std::string& senderGMail,
                                                              const std::string& senderGMailPass) {
  return SendFromGoogleSMTPServer(receiverEmail, title, body, senderGMail, senderGMailPass, {});
}

ui::ValueRoutine<std::string> Email::SendFromGoogleSMTPServer(const std::string& receiverEmail, const std::string& title,
                                                              const std::string& body, const std::string& senderGMail,
                                                              const std::string& senderGMailPass,
                                                              std::vector<MailAttachment> attachments) {
  // A send that never ends (its loop stopped) must not read as a success.
  auto result = std::make_shared<std::string>(kSendError);
  return {SendRoutine(result, receiverEmail, title, body, senderGMail, SecretString(senderGMailPass), std::move(attachments)),
          result};
}

}  // namespace CorvaneTools::services
