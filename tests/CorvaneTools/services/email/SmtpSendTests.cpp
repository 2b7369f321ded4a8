/*
 * Sends mail through a local SMTP test server and compares what arrives with what was sent. Run
 * drives a send through the engine; the server then reports the messages as parsed fields and as
 * raw bytes. SmtpRefusal repeats one test over several bad set-ups and checks the error text, the
 * logged cause and that the password stays out of the log. The last tests go through EmailToDevs,
 * once called directly and once set off by a broken save. EmailSettings is shared state, so the
 * server's port has to be stored there before a send.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "CorvaneTools/ECSGame/Save/Serialization.h"
#include "CorvaneTools/settings/BuildMode.h"
#include "CorvaneTools/services/email/EmailToDevs.h"
#include "platform/net/CurlLibrary.h"
#include "tests/CorvaneTools/services/email/MailTestFixture.h"

namespace {

using namespace CorvaneTools::services;
using mail_test::kPassword;
using mail_test::kReceiver;
using mail_test::kSender;
using test_support::SmtpTestServer;

// Drops the CRs so that a body that travelled with CR LF compares equal to its source: "a\r\nb"
// becomes "a\nb". The remove call only shifts the kept characters forward; erase cuts off the
// leftover tail.
std::string Unix(std::string text) {
  text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
  return text;
}

class SmtpSend : public mail_test::MailTest {};

TEST_F(SmtpSend, AMessageArrivesWholeOverStartTlsWithItsTitleKeptToOneHeader) {
  SmtpTestServer server(maildir.path(), {true, kSender, kPassword});
  // The port is known only once the server object exists, so the setting follows its construction.
  EmailSettings::instance().smtpPort = server.port();
  // A title that tries to add a header, and a body with text outside ASCII, a line far longer
  // than a mail line, a leading dot, trailing blanks and "=" signs.
  const std::string title = "Отчёт: сохранение сломано 🚢 — a title long enough to need folding\r\nBcc: evil@test.local";
  const std::string longLine(900, 'x');
  const std::string body = "Привет, разработчики! ß ü 🚢\n" + longLine + "\n.a line with a leading dot\n" +
                           "trailing blanks   \nkey=value==\n\nlast line";
  const std::string result = Run(Email::SendFromGoogleSMTPServer(kReceiver, title, body, kSender, kPassword));
  EXPECT_EQ(result, "");

  const auto messages = server.Messages();
  ASSERT_EQ(messages.size(), 1u);
  const auto& m = messages[0];
  EXPECT_TRUE(m["tls"].get<bool>());
  EXPECT_EQ(m["login"], kSender);
  EXPECT_EQ(m["mail_from"], kSender);
  EXPECT_EQ(m["rcpt_tos"], nlohmann::json::array({kReceiver}));
  // CR and LF turn into one space each, so "folding" and "Bcc:" end up two spaces apart in a
  // single subject.
  std::string expectedTitle = title;
  std::replace(expectedTitle.begin(), expectedTitle.end(), '\r', ' ');
  std::replace(expectedTitle.begin(), expectedTitle.end(), '\n', ' ');
  EXPECT_EQ(m["subject"], expectedTitle);
  // The message ends with a line break that the body lacks, hence the added "\n".
  EXPECT_EQ(Unix(m["body"].get<std::string>()), body + "\n");
  EXPECT_EQ(m["charset"], "utf-8");
  EXPECT_EQ(m["defects"], nlohmann::json::array());
  const auto headers = m["headers"].get<std::vector<std::string>>();
  // The text "Bcc" lives on inside the subject but must not have become a header of its own.
  EXPECT_EQ(std::count(headers.begin(), headers.end(), "Bcc"), 0);
  EXPECT_EQ(std::count(headers.begin(), headers.end(), "Subject"), 1);
  // Every line of the message on the wire is short and plain ASCII.
  const std::string raw = server.Raw(1);
  size_t start = 0;
  // The CR LF is not counted in end - start, so 78 is the limit for the text alone; end + 2 steps
  // over the pair.
  for (size_t end; (end = raw.find("\r\n", start)) != std::string::npos; start = end + 2) {
    EXPECT_LE(end - start, 78u) << raw.substr(start, 80);
    // Without the cast a signed char would turn bytes from 0x80 up into negative numbers, and they
    // would pass the check.
    for (size_t i = start; i < end; ++i) EXPECT_LT(static_cast<unsigned char>(raw[i]), 0x80);
  }
  EXPECT_EQ(server.AuthAttempts().size(), 1u);
  EXPECT_TRUE(log->Has({"sent", kReceiver}));
  ExpectPasswordNeverLogged(kPassword);
}

// Files go as attachments beside the text: bytes of every value (and one holding text shaped like
// a part's boundary) arrive exactly, a name that tries to climb folders or break its header is
// made plain, and every line on the wire stays short ASCII.
TEST_F(SmtpSend, AttachmentsArriveByteForByteBesideTheText) {
  SmtpTestServer server(maildir.path(), {true, kSender, kPassword});
  EmailSettings::instance().smtpPort = server.port();
  std::string binary;
  // 768 bytes, each value from 0 to 255 three times, so zero bytes, line breaks and "=" are among
  // them.
  for (int i = 0; i < 3 * 256; ++i) binary += static_cast<char>(i % 256);
  // Also ends with a dot alone on its line, which is SMTP's end-of-message mark.
  const std::string boundaryLike = "line\r\n--=_keelhart_x\r\n--=_keelhart_x--\r\n.\r\n";
  // The third file is empty as well as badly named, so an attachment without bytes has to arrive
  // too.
  std::vector<MailAttachment> files = {{"run.khr", "application/octet-stream", binary},
                                       {"logs.txt", "text/plain; charset=UTF-8", "Error:broken \xc3\xa4\n" + boundaryLike},
                                       {"../x\r\nBcc: evil.dat", "application/octet-stream", ""}};
  const std::string body = "A bug report.\nSee the files.";
  EXPECT_EQ(Run(Email::SendFromGoogleSMTPServer(kReceiver, "report", body, kSender, kPassword, files)), "");

  const auto messages = server.Messages();
  ASSERT_EQ(messages.size(), 1u);
  const auto& m = messages[0];
  EXPECT_EQ(m["content_type"], "multipart/mixed");
  // Unlike the message without files, the text comes back with no line break added.
  EXPECT_EQ(Unix(m["body"].get<std::string>()), body);
  EXPECT_EQ(m["defects"], nlohmann::json::array());
  ASSERT_EQ(m["attachments"].size(), 3u);
  // In the third name "/", CR, LF, ":" and the blank become "_" one for one, while the dots stay.
  const char* names[] = {"run.khr", "logs.txt", ".._x__Bcc__evil.dat"};
  for (size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(names[i]);
    const auto& a = m["attachments"][i];
    EXPECT_EQ(a["filename"], names[i]);
    std::string decoded;
    const std::string hex = a["hex"].get<std::string>();
    // Two hex digits make a byte: "0d0a" gives CR LF. The test on at + 1 skips a lone last digit.
    for (size_t at = 0; at + 1 < hex.size(); at += 2) decoded += static_cast<char>(std::stoi(hex.substr(at, 2), nullptr, 16));
    EXPECT_EQ(decoded, files[i].bytes);
  }
  // The charset given with the file is a parameter, and the type is compared without it.
  EXPECT_EQ(m["attachments"][1]["content_type"], "text/plain");
  const auto headers = m["headers"].get<std::vector<std::string>>();
  EXPECT_EQ(std::count(headers.begin(), headers.end(), "Bcc"), 0);
  const std::string raw = server.Raw(1);
  size_t start = 0;
  for (size_t end; (end = raw.find("\r\n", start)) != std::string::npos; start = end + 2) {
    EXPECT_LE(end - start, 78u) << raw.substr(start, 80);
    for (size_t i = start; i < end; ++i) EXPECT_LT(static_cast<unsigned char>(raw[i]), 0x80);
  }
}

/// A server or a client set-up that must never carry the message.
struct Refusal {
  const char* name;
  // Tls and Plain run the test server with and without STARTTLS; Silent is a listener that does
  // not answer, and None is a closed port.
  enum class Server { Tls, Plain, Silent, None } server;
  const char* password;  ///< what the client sends; the server expects kPassword
  // Makes the client check the server's certificate against another authority than the fixture's.
  bool trustOtherCa;
  const char* cause;     ///< part of the logged cause
  // Whether the server should see a login attempt; checked only for Tls and Plain, since the other
  // two have no SmtpTestServer to ask.
  bool reachesAuth;
};

// Joins the mail fixture with a Refusal parameter. SetUp calls UseDefaults before each case, so a
// changed port, timeout or authority does not carry over.
class SmtpRefusal : public mail_test::MailTest, public ::testing::WithParamInterface<Refusal> {};

TEST_P(SmtpRefusal, FailsWithTheErrorTextAndLogsTheCauseButNeverThePassword) {
  const Refusal& r = GetParam();
  // Optional because a case needs at most one of the two, and declared outside the switch so that
  // it lives until the checks at the end.
  std::optional<SmtpTestServer> server;
  std::optional<test_support::SilentListener> silent;
  auto& settings = EmailSettings::instance();
  switch (r.server) {
    case Refusal::Server::Tls:
    case Refusal::Server::Plain:
      server.emplace(maildir.path(), SmtpTestServer::Options{r.server == Refusal::Server::Tls, kSender, kPassword});
      settings.smtpPort = server->port();
      break;
    case Refusal::Server::Silent:
      silent.emplace();
      settings.smtpPort = silent->port();
      // Replaces the fixture's 5 seconds, so the case ends soon and by the send's own timeout.
      settings.timeoutSeconds = 0.3f;
      break;
    case Refusal::Server::None:
      settings.smtpPort = test_support::ClosedPort();
      break;
  }
  if (r.trustOtherCa) settings.caFile = test_support::TestCertificates::Get().otherCa();

  const std::string result = Run(Email::SendFromGoogleSMTPServer(kReceiver, "Broken save", "body", kSender, r.password));
  EXPECT_EQ(result, "Error - can't send a message");
  EXPECT_TRUE(log->Has({"Cannot send the e-mail", r.cause})) << ::testing::PrintToString(log->Errors());
  if (server) {
    EXPECT_TRUE(server->Messages().empty());
    // Tells a send that stopped before the login from one the server turned down: WrongPassword is
    // the case that expects an attempt.
    EXPECT_EQ(!server->AuthAttempts().empty(), r.reachesAuth);
  }
  // Both are searched for because they differ in the WrongPassword case, and neither may show up.
  ExpectPasswordNeverLogged(r.password);
  ExpectPasswordNeverLogged(kPassword);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SmtpRefusal,
    ::testing::Values(
        // No STARTTLS offered: the password must not go out in the clear.
        Refusal{"PlainServer", Refusal::Server::Plain, kPassword, false, "SSL", false},
        Refusal{"UntrustedCertificate", Refusal::Server::Tls, kPassword, true, "certificate", false},
        Refusal{"WrongPassword", Refusal::Server::Tls, "wrongwrongwrongx", false, "Login denied", true},
        Refusal{"ServerDown", Refusal::Server::None, kPassword, false, "connect", false},
        Refusal{"Timeout", Refusal::Server::Silent, kPassword, false, "Timeout", false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SmtpSend, WithoutLibcurlTheSendFailsWithOneLineNamingItAndWorksOnceItIsBack) {
  SmtpTestServer server(maildir.path(), {true, kSender, kPassword});
  EmailSettings::instance().smtpPort = server.port();
  platform::CurlLibrary::UseLibraryForTesting("libcurl-missing.so.4");
  const std::string failed = Run(Email::SendFromGoogleSMTPServer(kReceiver, "Logs", "body", kSender, kPassword));
  // Put back before the assertions, because a failing ASSERT leaves the test at once and later
  // tests would still look for the missing library.
  platform::CurlLibrary::UseLibraryForTesting({});
  EXPECT_EQ(failed, Email::kSendError);
  ASSERT_EQ(log->Errors().size(), 1u);
  EXPECT_TRUE(log->Has({"Cannot send the e-mail", "libcurl-missing.so.4"}));
  EXPECT_TRUE(server.Messages().empty());

  // Sends again in the same process, so the failed load must not be remembered.
  EXPECT_EQ(Run(Email::SendFromGoogleSMTPServer(kReceiver, "Logs", "body", kSender, kPassword)), "");
  EXPECT_EQ(server.Messages().size(), 1u);
  ExpectPasswordNeverLogged(kPassword);
}

TEST_F(SmtpSend, EmailToDevsSendsFromTheConfiguredAccountWithThePasswordFromThePrivateFile) {
  SmtpTestServer server(maildir.path(), {true, kSender, kPassword});
  auto& s = EmailSettings::instance();
  s.smtpPort = server.port();
  s.receiver = kReceiver;
  s.senderAddress = kSender;
  {
    std::ofstream f(SmtpPassword::filePath());
    f << kPassword << "\n";
  }
  // Mode 0600: Load refuses a file that group or others may read.
  std::filesystem::permissions(SmtpPassword::filePath(), std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  // With a title given, the subject starts with that title and the game's name; with a body alone,
  // the body's first line serves, here 12 characters and so under the limit of 30.
  EXPECT_EQ(Run(EmailToDevs::Send("Logs", "line one\nline two")), "");
  EXPECT_EQ(Run(EmailToDevs::Send("A short body")), "");
  const auto messages = server.Messages();
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_EQ(messages[0]["subject"].get<std::string>().rfind("Logs from Keelhart ", 0), 0u) << messages[0]["subject"];
  EXPECT_EQ(messages[1]["subject"], "A short body");
  ExpectPasswordNeverLogged(kPassword);
}

TEST_F(SmtpSend, ABrokenSaveAtStartIsMailedToTheDevelopersInARelease) {
  SmtpTestServer server(maildir.path(), {true, kSender, kPassword});
  auto& s = EmailSettings::instance();
  s.smtpPort = server.port();
  s.receiver = kReceiver;
  s.senderAddress = kSender;
  setenv(SmtpPassword::kEnvironmentVariable, kPassword, 1);
  BuildModeSettings::instance()._mode = BuildModeType::Release;
  EmailToDevs::InstallAsDeveloperSender();
  // A header that passes its check, then the description lists cut off.
  const std::string save("\x01\x00\x00\x00\x01\x00\x00\x00\x05\x00", 10);
  {
    std::ofstream f(CorvaneTools::ECSGame::Serialization::path(), std::ios::binary);
    f << save;
  }
  // The failed load starts the mail by itself and hands back no routine to wait for. The loop
  // below watches pendingCount instead, so the transfer must already be pending here or the loop
  // would end at once.
  EXPECT_FALSE(CorvaneTools::ECSGame::Serialization::TryLoadWorld({}));
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (SmtpTransport::pendingCount() > 0 && std::chrono::steady_clock::now() < deadline) {
    SmtpTransport::WaitForActivity(50);
    engine->Frame();
  }
  // The sender and the build mode are global; both are put back before the assertions, so a
  // failing ASSERT cannot leave them to later tests.
  CorvaneTools::ECSGame::Serialization::SetDeveloperSender(nullptr);
  BuildModeSettings::Reload();

  const auto messages = server.Messages();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0]["subject"].get<std::string>().rfind("Broken save from Keelhart ", 0), 0u);
  // The save travels as Base64: 10 bytes give 16 characters, which fit on one line.
  EXPECT_EQ(Unix(messages[0]["body"].get<std::string>()), MailMessage::Base64(save) + "\n");
  ExpectPasswordNeverLogged(kPassword);
}

}  // namespace
