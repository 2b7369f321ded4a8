#pragma once
#include <string>
#include <vector>

#include "CorvaneTools/services/email/MailMessage.h"

#include "CorvaneTools/ui/ValueRoutine.h"

namespace CorvaneTools::services {

/// E-mail from the device to the developers' mailbox through the configured SMTP account
/// (EmailSettings for the addresses and the server, SmtpPassword for the app password).
class EmailToDevs {
 public:
  /// The developers' address (EmailSettings.receiver; empty when not configured).
  [[nodiscard]] static std::string EmailReceiver();

  /// Sends with the title GetTitleFromBody(body).
  static ui::ValueRoutine<std::string> Send(const std::string& body);
  /// Sends with the title GetEmailTitle(title). Yields the empty text on success and
  /// "Error - can't send a message" otherwise; without configuration one log line names what is
  /// missing.
  static ui::ValueRoutine<std::string> Send(const std::string& title, const std::string& body);
  /// The same with files attached.
  static ui::ValueRoutine<std::string> Send(const std::string& title, const std::string& body,
                                            std::vector<MailAttachment> attachments);

  /// title + " from " + product + " " + device model + " " + local time (HH:MM) + " build " +
  /// the build-information line.
  [[nodiscard]] static std::string GetEmailTitle(const std::string& title);
  /// The body itself below 30 characters (UTF-16 units); else its first 30, cut at the first line
  /// break.
  [[nodiscard]] static std::string GetTitleFromBody(const std::string& body);

  /// Makes the save module mail broken and requested saves through Send(reason, text) on the
  /// current engine's main loop; the outcome is only logged.
  static void InstallAsDeveloperSender();
};

}  // namespace CorvaneTools::services
