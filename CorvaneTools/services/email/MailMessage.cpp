/*
 * Turns the fields of a message into the exact text that goes over SMTP. Build writes the headers,
 * then the body as quoted-printable and, if there are attachments, wraps everything in a multipart
 * message with each file in Base64. The static helpers each make one kind of value fit for its
 * place: subject, file name and content type are cleaned or encoded on the way, while the two
 * addresses are inserted as they are and must have passed AddressProblem beforehand.
 */
#include "CorvaneTools/services/email/MailMessage.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <ctime>

#include "platform/core/Utf.h"

namespace CorvaneTools::services {
namespace {

constexpr char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr char kHex[] = "0123456789ABCDEF";

}  // namespace

// Every three bytes become four characters of six bits each. A rest of one or two bytes is padded
// with zero bits and '=': "M" (0x4D) gives indexes 19 and 16, so "TQ==", and "Ma" gives "TWE=".
std::string MailMessage::Base64(std::string_view bytes) {
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  size_t i = 0;
  for (; i + 2 < bytes.size(); i += 3) {
    // The uint8_t casts matter where char is signed: a byte from 0x80 up would otherwise be
    // sign-extended and overwrite the bits of its neighbours.
    const uint32_t v = uint8_t(bytes[i]) << 16 | uint8_t(bytes[i + 1]) << 8 | uint8_t(bytes[i + 2]);
    for (int s = 18; s >= 0; s -= 6) out += kBase64[(v >> s) & 63];
  }
  if (const size_t rest = bytes.size() - i; rest > 0) {
    const uint32_t v = uint8_t(bytes[i]) << 16 | (rest == 2 ? uint8_t(bytes[i + 1]) << 8 : 0);
    out += kBase64[(v >> 18) & 63];
    out += kBase64[(v >> 12) & 63];
    out += rest == 2 ? kBase64[(v >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

// A full line carries 57 bytes (57 / 3 * 4 = 76). Empty input gives no line at all.
std::string MailMessage::Base64Lines(std::string_view bytes) {
  const std::string flat = Base64(bytes);
  std::string out;
  out.reserve(flat.size() + flat.size() / 76 * 2 + 2);
  for (size_t at = 0; at < flat.size(); at += 76) out += flat.substr(at, 76) + "\r\n";
  return out;
}

// Works byte by byte, so a character of two UTF-8 bytes becomes two underscores: "é.txt" turns
// into "__.txt". The explicit ranges keep the result independent of the locale.
std::string MailMessage::PlainFileName(std::string_view name) {
  std::string out;
  for (char c : name.substr(0, 100)) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                       c == '_' || c == '-';
    out += plain ? c : '_';
  }
  return out.empty() ? "attachment" : out;
}

namespace {

// Expects decoded code points. On raw UTF-8 the range 0x80 to 0x9F would also hit the continuation
// bytes of ordinary letters, such as the 0x89 in "É".
bool IsControl(char32_t c) {
  return c < 0x20 || c == 0x7F || (c >= 0x80 && c <= 0x9F) || c == 0x2028 || c == 0x2029;
}

}  // namespace

// Reports the first problem found. The strictness is needed because Build puts the address into a
// header unescaped, where a line break would start a new header and a comma a second address.
std::string MailMessage::AddressProblem(std::string_view address) {
  if (address.empty()) return "the address is empty";
  if (address.size() > 254) return "the address is longer than 254 characters";
  size_t at = std::string_view::npos;
  for (size_t i = 0; i < address.size(); ++i) {
    const auto c = static_cast<unsigned char>(address[i]);
    if (c < 0x20 || c == 0x7F) return "the address contains a control character (a line break or the like)";
    if (c == ' ') return "the address contains a space";
    if (c > 0x7F) return "the address contains a character outside ASCII";
    if (std::string_view("<>()[],;:\\\"").find(char(c)) != std::string_view::npos)
      return std::string("the address contains '") + char(c) + "'";
    if (c == '@') {
      if (at != std::string_view::npos) return "the address contains more than one '@'";
      at = i;
    }
  }
  if (at == std::string_view::npos) return "the address has no '@'";
  if (at == 0) return "the address has nothing before its '@'";
  // A dot is not required, so "a@b" passes, but empty labels are refused: "a@.b", "a@b." and
  // "a@b..c" all fail.
  const std::string_view domain = address.substr(at + 1);
  if (domain.empty() || domain.front() == '.' || domain.back() == '.' || domain.find("..") != std::string_view::npos)
    return "the address has no valid domain after its '@'";
  return {};
}

// Replaces one character by one space, so a CRLF becomes two spaces and the text stays on a single
// line.
std::string MailMessage::CleanHeaderText(std::string_view text) {
  std::u32string points = platform::DecodeUtf8(text);
  for (char32_t& c : points)
    if (IsControl(c)) c = U' ';
  return platform::EncodeUtf8(points);
}

std::string MailMessage::SubjectHeader(std::string_view subject) {
  const std::string clean = CleanHeaderText(subject);
  std::string out = "Subject:";
  // 42 bytes make 56 Base64 characters: "Subject: " and one encoded word stay within 78.
  constexpr size_t kChunk = 42;
  size_t pos = 0;
  bool first = true;
  while (pos < clean.size()) {
    // If a two-byte character sits at bytes 41 and 42, the end moves from 42 back to 41 and the
    // next word starts with the whole character. The bound pos + 1 makes sure that each round
    // consumes at least one byte.
    size_t end = std::min(clean.size(), pos + kChunk);
    // A character's bytes must stay in one word: step back over continuation bytes.
    while (end < clean.size() && end > pos + 1 && (uint8_t(clean[end]) & 0xC0) == 0x80) --end;
    out += first ? " " : "\r\n ";
    out += "=?UTF-8?B?" + Base64(std::string_view(clean).substr(pos, end - pos)) + "?=";
    first = false;
    pos = end;
  }
  // An empty subject produces no encoded word; the header is then just its name, the colon and a
  // space.
  if (first) out += ' ';
  return out;
}

// Splits the body at CRLF, a lone CR or a lone LF and writes each break as CRLF. Within a line,
// bytes that may not stand as they are become '=' and two hex digits: "é" gives "=C3=A9" and "="
// gives "=3D".
std::string MailMessage::QuotedPrintable(std::string_view body) {
  std::string out;
  out.reserve(body.size() + body.size() / 8 + 16);
  size_t lineStart = 0;
  while (lineStart <= body.size()) {
    size_t lineEnd = body.find_first_of("\r\n", lineStart);
    if (lineEnd == std::string_view::npos) lineEnd = body.size();
    const std::string_view line = body.substr(lineStart, lineEnd - lineStart);
    size_t width = 0;
    for (size_t i = 0; i < line.size(); ++i) {
      const auto c = static_cast<unsigned char>(line[i]);
      const bool last = i + 1 == line.size();
      // Trailing blanks are dropped by mail servers, and a leading dot is special to SMTP.
      const bool literal = (c >= 33 && c <= 126 && c != '=' && !(c == '.' && i == 0)) ||
                           ((c == ' ' || c == '\t') && !last);
      const size_t len = literal ? 1 : 3;
      // The limit of 75 leaves room for the '=' of a soft break, which makes 76. An escape is
      // counted as a whole and so never split: at width 73 its three characters no longer fit and
      // go to the next line.
      if (width + len > 75) {
        out += "=\r\n";
        width = 0;
      }
      if (literal) {
        out += char(c);
      } else {
        out += '=';
        out += kHex[c >> 4];
        out += kHex[c & 15];
      }
      width += len;
    }
    if (lineEnd == body.size()) break;
    out += "\r\n";
    // A CRLF pair is skipped as one break, otherwise the '\n' would count as a second one and
    // double every line.
    lineStart = lineEnd + (body.compare(lineEnd, 2, "\r\n") == 0 ? 2 : 1);
  }
  return out;
}

// Uses its own English names, since those of strftime follow the locale while the mail format does
// not. Zero gives "Thu, 01 Jan 1970 00:00:00 +0000".
std::string MailMessage::Rfc5322Date(int64_t unixSeconds) {
  static constexpr const char* kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                            "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  const auto t = static_cast<std::time_t>(unixSeconds);
  std::tm tm{};
  gmtime_r(&t, &tm);
  char buf[64];
  std::snprintf(buf, sizeof buf, "%s, %02d %s %04d %02d:%02d:%02d +0000", kDays[tm.tm_wday % 7], tm.tm_mday,
                kMonths[tm.tm_mon % 12], tm.tm_year + 1900, tm.tm_hour, tm.tm_min, tm.tm_sec);
  return buf;
}

std::string MailMessage::Build(const std::string& messageId) const {
  std::string m;
  m += "Date: " + Rfc5322Date(unixSeconds) + "\r\n";
  m += "From: " + from + "\r\n";
  m += "To: " + to + "\r\n";
  m += SubjectHeader(subject) + "\r\n";
  m += "Message-ID: <" + CleanHeaderText(messageId) + ">\r\n";
  m += "MIME-Version: 1.0\r\n";
  const std::string text = "Content-Type: text/plain; charset=UTF-8\r\nContent-Transfer-Encoding: quoted-printable\r\n";
  if (attachments.empty()) {
    // `text` already ends its last header with CRLF, so the extra one forms the empty line that
    // separates headers from body.
    m += text + "\r\n" + QuotedPrintable(body) + "\r\n";
    return m;
  }
  // Neither quoted-printable nor Base64 text can hold "=_", so no part can contain the boundary.
  std::string safeBoundary = "=_keelhart_";
  // Only letters and digits of the id are taken, which need no escaping inside the quoted
  // parameter. The cap of 60 stays below the 70 characters MIME allows for a boundary.
  for (char c : messageId)
    if (std::isalnum(static_cast<unsigned char>(c)) && safeBoundary.size() < 60) safeBoundary += c;
  m += "Content-Type: multipart/mixed;\r\n boundary=\"" + safeBoundary + "\"\r\n\r\n";
  m += "--" + safeBoundary + "\r\n" + text + "\r\n" + QuotedPrintable(body) + "\r\n";
  for (const MailAttachment& a : attachments) {
    const std::string name = PlainFileName(a.fileName);
    std::string type = CleanHeaderText(a.contentType);
    if (type.empty() || type.find_first_of("\r\n") != std::string::npos) type = "application/octet-stream";
    m += "--" + safeBoundary + "\r\n";
    m += "Content-Type: " + type + ";\r\n name=\"" + name + "\"\r\n";
    m += "Content-Disposition: attachment;\r\n filename=\"" + name + "\"\r\n";
    m += "Content-Transfer-Encoding: base64\r\n\r\n";
    // Each Base64 line brings its own CRLF, so the next boundary starts on a fresh line without
    // another one.
    m += Base64Lines(a.bytes);
  }
  // The two dashes after the boundary mark the end of the last part.
  m += "--" + safeBoundary + "--\r\n";
  return m;
}

}  // namespace CorvaneTools::services
