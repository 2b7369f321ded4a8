#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace CorvaneTools::services {

/// A file sent with a message.
struct MailAttachment {
  /// Shown to the receiver; anything but letters, digits, '.', '_' and '-' becomes '_'.
  std::string fileName;
  /// A MIME type such as "application/octet-stream" or "text/plain; charset=UTF-8".
  std::string contentType = "application/octet-stream";
  std::string bytes;
};

/// One plain-text e-mail as it goes over SMTP: headers that outside text cannot break out of, a
/// subject encoded for any language and a body that keeps non-ASCII text and long lines whole.
struct MailMessage {
  std::string from;
  std::string to;
  /// Control characters become spaces when the message is built.
  std::string subject;
  std::string body;
  /// When it was written, seconds since the Unix epoch (UTC).
  int64_t unixSeconds = 0;
  /// With any, the message is multipart/mixed: the body, then each file in Base64.
  std::vector<MailAttachment> attachments;

  /// Why `address` cannot go into an envelope or a header, or empty when it can: it must be one
  /// plain ASCII address (local@domain) with no spaces, control characters, brackets, quotes,
  /// commas or semicolons, of at most 254 characters.
  [[nodiscard]] static std::string AddressProblem(std::string_view address);
  /// The text with every control character (C0, DEL, C1, the line and paragraph separators)
  /// replaced by a space and every invalid UTF-8 sequence by U+FFFD.
  [[nodiscard]] static std::string CleanHeaderText(std::string_view text);
  /// "Subject: " and the subject as RFC 2047 encoded words (UTF-8, Base64), folded so that no
  /// line passes 78 characters; without the final line break.
  [[nodiscard]] static std::string SubjectHeader(std::string_view subject);
  /// The body as quoted-printable text with CRLF line ends, lines of at most 76 characters.
  [[nodiscard]] static std::string QuotedPrintable(std::string_view body);
  [[nodiscard]] static std::string Base64(std::string_view bytes);
  /// Base64 in lines of 76 characters, each ended by CRLF.
  [[nodiscard]] static std::string Base64Lines(std::string_view bytes);
  /// The file name as it goes into a header: plain characters only, at most 100, never empty.
  [[nodiscard]] static std::string PlainFileName(std::string_view name);
  /// An RFC 5322 date in UTC: "Thu, 24 Dec 2026 02:50:47 +0000".
  [[nodiscard]] static std::string Rfc5322Date(int64_t unixSeconds);

  /// The whole message (headers, blank line, body and attachments) with CRLF line ends. Both
  /// addresses must be free of problems (AddressProblem).
  [[nodiscard]] std::string Build(const std::string& messageId) const;
};

}  // namespace CorvaneTools::services
