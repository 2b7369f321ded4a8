#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "CorvaneTools/services/email/MailMessage.h"

#include "CorvaneTools/ui/ValueRoutine.h"

namespace CorvaneTools::services {

/// Sending a text by e-mail: through the platform's mail program, or straight through an SMTP
/// submission server (STARTTLS on the port of EmailSettings, certificate verified).
class Email {
 public:
  /// The result of every send that failed; the cause is logged.
  static constexpr const char* kSendError = "Error - can't send a message";

  /// Opens "mailto:" + receiver with the escaped title as subject and the escaped body. A
  /// receiver that is not one plain address is refused (logged) and nothing opens.
  static void SendFromDefaultApplication(const std::string& receiverEmail, const std::string& title,
                                         const std::string& body);
  /// A routine yielding the empty text once the server took the message, kSendError otherwise.
  /// The host, port, timeout and trusted authorities come from EmailSettings::Effective().
  static ui::ValueRoutine<std::string> SendFromGoogleSMTPServer(const std::string& receiverEmail, const std::string& title,
                                                                const std::string& body, const std::string& senderGMail,
                                                                const std::string& senderGMailPass);
  /// The same with files attached.
  static ui::ValueRoutine<std::string> SendFromGoogleSMTPServer(const std::string& receiverEmail, const std::string& title,
                                                                const std::string& body, const std::string& senderGMail,
                                                                const std::string& senderGMailPass,
                                                                std::vector<MailAttachment> attachments);

  /// Percent-encoding of everything but ASCII letters, digits and "-_.~" (a space is "%20").
  [[nodiscard]] static std::string EscapeUrl(std::string_view text);
  /// The address SendFromDefaultApplication opens (the receiver escaped too, but for its "@").
  [[nodiscard]] static std::string MailtoUrl(const std::string& receiverEmail, const std::string& title,
                                             const std::string& body);
};

}  // namespace CorvaneTools::services
