/*
 * Checks the mail code from its text helpers up to sends that get stuck. The first tests call
 * functions for titles, addresses, headers and bodies directly; the later ones use the MailTest
 * fixture, whose engine runs a send as a routine while SmtpTransport holds the pending transfer. A
 * silent listener keeps a transfer open, so that ending the engine, a process reset or a quit has
 * something to cut off. The last tests follow the password from file or environment to Load.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "CorvaneTools/services/email/EmailToDevs.h"
#include "CorvaneTools/services/email/MailMessage.h"
#include "CorvaneTools/services/email/SmtpTransport.h"
#include "platform/core/ProcessState.h"
#include "tests/CorvaneTools/services/email/MailTestFixture.h"

namespace {

using namespace CorvaneTools::services;
using mail_test::kPassword;
using mail_test::kReceiver;
using mail_test::kSender;

class EmailTest : public mail_test::MailTest {};

// n counts copies, not bytes: forty copies of the two-byte "ж" give 80 bytes. Zero or a negative n
// gives an empty string.
std::string Repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

TEST(EmailTitles, FromTheBodyAndForTheDevelopers) {
  // 45 characters whose first line has 12.
  EXPECT_EQ(EmailToDevs::GetTitleFromBody("Twelve chars\nand then more text up to 45 ch"), "Twelve chars");
  EXPECT_EQ(EmailToDevs::GetTitleFromBody(std::string(29, 'a')), std::string(29, 'a'));
  // The limit is 30: the 29 characters above pass whole, these 40 are cut to 30.
  EXPECT_EQ(EmailToDevs::GetTitleFromBody(std::string(40, 'b')), std::string(30, 'b'));
  // The title stops before the CR as well as the LF.
  EXPECT_EQ(EmailToDevs::GetTitleFromBody("crlf line\r\n" + std::string(30, 'c')), "crlf line");
  // Thirty UTF-16 units: a ship (two units) at the cut is dropped whole, Cyrillic counts one each.
  EXPECT_EQ(EmailToDevs::GetTitleFromBody(std::string(29, 'd') + "🚢 and more"), std::string(29, 'd'));
  // One unit for "ж" and 29 for the letters make 30 units, though the result is 31 bytes long.
  EXPECT_EQ(EmailToDevs::GetTitleFromBody("ж" + std::string(40, 'e')), "ж" + std::string(29, 'e'));

  const std::string t = EmailToDevs::GetEmailTitle("Logs");
  // A search with rfind from position 0 can match only at the start, so this tests the prefix and
  // leaves the text after it open.
  EXPECT_EQ(t.rfind("Logs from Keelhart Desktop ", 0), 0u) << t;
  EXPECT_NE(t.find(" build "), std::string::npos) << t;
}

TEST(MailMessageText, AddressesThatCouldBreakOutOfTheirPlaceAreRefused) {
  // Among the refused forms are line breaks that would start a new header, blanks, angle brackets,
  // a comma that would split the address in two, an empty side of the "@" and a letter outside
  // ASCII.
  for (const char* bad : {"", "devs@test.local\r\nBcc: x@y.z", "devs@test.local\n", "de\tvs@test.local",
                          "devs @test.local", "<devs@test.local>", "a@b@c", "devs", "@test.local", "devs@",
                          "devs@test..local", "dévs@test.local", "a,b@test.local", "devs@test.local\x7f"})
    EXPECT_FALSE(MailMessage::AddressProblem(bad).empty()) << ::testing::PrintToString(std::string(bad));
  for (const char* good : {"devs@test.local", "first.last+tag@sub.example.com", "x@127.0.0.1"})
    EXPECT_EQ(MailMessage::AddressProblem(good), "") << good;
}

TEST(MailMessageText, TheSubjectBecomesFoldedEncodedWordsWithoutControlCharacters) {
  // CR and LF become a space each, and so do U+0085 (C2 85) and the line separator U+2028 (E2 80
  // A8): one space per character, not per byte. The literals are split because a "d", "e" or "f"
  // right after a hex escape would be read as part of it.
  EXPECT_EQ(MailMessage::CleanHeaderText("a\r\nb\tc\x7f" "d\xc2\x85" "e\xe2\x80\xa8" "f"), "a  b c d e f");
  EXPECT_EQ(MailMessage::SubjectHeader("Hi"), "Subject: =?UTF-8?B?SGk=?=");
  const std::string h = MailMessage::SubjectHeader(std::string(60, 'x') + "\r\nBcc: evil@test.local " + Repeat("ж", 40));
  size_t start = 0, lines = 0;
  // Walks the folded lines; end + 2 steps over the CR LF. The break on the last line skips
  // ++lines, so lines ends one below the real number.
  for (size_t end = 0; start <= h.size(); start = end + 2, ++lines) {
    end = h.find("\r\n", start);
    if (end == std::string::npos) end = h.size();
    const std::string line = h.substr(start, end - start);
    EXPECT_LE(line.size(), 78u);
    EXPECT_TRUE(lines == 0 ? line.rfind("Subject: =?UTF-8?B?", 0) == 0 : line.rfind(" =?UTF-8?B?", 0) == 0) << line;
    EXPECT_EQ(line.substr(line.size() - 2), "?=");
    if (end == h.size()) break;
  }
  // Hence 3 means at least four lines. The cleaned text has 163 bytes; within 78 columns the first
  // line has room for 56 Base64 characters (42 bytes) and a later one for 64 (48 bytes), so three
  // lines hold at most 138.
  EXPECT_GE(lines, 3u);
  EXPECT_EQ(h.find("Bcc"), std::string::npos);
}

TEST(MailMessageText, QuotedPrintableKeepsLinesShortAndEscapesWhatMailWouldChange) {
  // "=" is escaped because it opens an escape, a dot at a line start because a lone dot ends an
  // SMTP message, and a blank before a line break because mail may strip it.
  EXPECT_EQ(MailMessage::QuotedPrintable("a=b\n.dot\ntrail \nü"), "a=3Db\r\n=2Edot\r\ntrail=20\r\n=C3=BC");
  const std::string qp = MailMessage::QuotedPrintable(std::string(200, 'y'));
  // 75 letters and the "=" of the soft break fill the 76 columns that quoted-printable allows a
  // line.
  EXPECT_EQ(qp.substr(75, 3), "=\r\n");
  // An escape is never split by a soft break.
  const std::string escapes = MailMessage::QuotedPrintable(std::string(74, 'y') + "é");
  // After 74 letters "=C3" would end in column 77, so the soft break takes column 75 and the
  // escape moves down whole.
  EXPECT_EQ(escapes, std::string(74, 'y') + "=\r\n=C3=A9");
}

TEST(EmailDefaultApplication, OpensAnEscapedMailtoAddressAndRefusesABadReceiver) {
  std::vector<std::string> opened;
  platform::Application::SetOpenUrlHandler([&](const std::string& url) { opened.push_back(url); });
  Email::SendFromDefaultApplication("devs@test.local", "Hi there+1", "Line 1\nÄ & ?=");
  // Captured from here on, so the error count covers just the two refused receivers.
  test_support::LogCapture log;
  // In a mailto address "?" starts the header fields, so this receiver would add a copy to a
  // second address.
  Email::SendFromDefaultApplication("devs@test.local?cc=x@y.z", "t", "b");
  Email::SendFromDefaultApplication("devs@test.local\r\nX: y", "t", "b");
  // Removes the handler before opened, which it holds by reference, goes out of scope.
  platform::Application::SetOpenUrlHandler({});
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0], "mailto:devs@test.local?subject=Hi%20there%2B1&body=Line%201%0A%C3%84%20%26%20%3F%3D");
  EXPECT_EQ(log.Count(platform::LogType::Error), 2u);
}

TEST_F(EmailTest, WithoutConfigurationOneLineNamesWhatIsMissing) {
  // SetUp filled in the host, so it is emptied to join the other missing settings.
  EmailSettings::instance().smtpHost.clear();
  EXPECT_EQ(Run(EmailToDevs::Send("Broken save", "AAAA")), "Error - can't send a message");
  const auto errors = log->Errors();
  ASSERT_EQ(errors.size(), 1u) << ::testing::PrintToString(errors);
  for (const char* part : {"receiver", "senderAddress", "smtpHost", SmtpPassword::kEnvironmentVariable, "smtp_password"})
    EXPECT_NE(errors[0].find(part), std::string::npos) << part << " in " << errors[0];

  // Only the password missing: only it is named.
  auto& s = EmailSettings::instance();
  s.receiver = kReceiver;
  s.senderAddress = kSender;
  s.smtpHost = "localhost";
  // Emptied so that the count below sees the second send alone.
  log->messages.clear();
  EXPECT_EQ(Run(EmailToDevs::Send("body")), "Error - can't send a message");
  ASSERT_EQ(log->Errors().size(), 1u);
  EXPECT_NE(log->Errors()[0].find("app password"), std::string::npos);
  EXPECT_EQ(log->Errors()[0].find("receiver address"), std::string::npos);
  EXPECT_EQ(SmtpTransport::pendingCount(), 0u);
}

TEST_F(EmailTest, AReceiverOrSenderWithALineBreakNeverReachesTheServer) {
  // Gives the refused sends a port they could connect to, so a failed connection cannot pass for
  // the refusal.
  test_support::SilentListener listener;
  EmailSettings::instance().smtpPort = listener.port();
  EXPECT_EQ(Run(Email::SendFromGoogleSMTPServer("devs@test.local\r\nRCPT TO:<evil@test.local>", "t", "b", kSender, kPassword)),
            "Error - can't send a message");
  EXPECT_EQ(Run(Email::SendFromGoogleSMTPServer(kReceiver, "t", "b", "bot@test.local\nX: y", kPassword)),
            "Error - can't send a message");
  EXPECT_TRUE(log->Has({"receiver address is refused", "control character"}));
  EXPECT_TRUE(log->Has({"sender address is refused", "control character"}));
  EXPECT_EQ(SmtpTransport::pendingCount(), 0u);
  ExpectPasswordNeverLogged(kPassword);
}

TEST_F(EmailTest, ASendCutOffByTheEndOfItsLoopIsCancelledAndNeverReadsAsSuccess) {
  test_support::SilentListener listener;
  EmailSettings::instance().smtpPort = listener.port();
  {
    auto op = Email::SendFromGoogleSMTPServer(kReceiver, "t", "b", kSender, kPassword);
    // Taken before the routine moves into the engine, and still readable after engine.reset() has
    // destroyed that engine.
    const auto value = op.value();
    engine->RunRoutine(std::move(op.routine()));
    engine->Frame();
    EXPECT_EQ(SmtpTransport::pendingCount(), 1u);
    engine.reset();
    EXPECT_EQ(SmtpTransport::pendingCount(), 0u);
    // An empty result means success, so a send that was cut off must leave the error text here.
    EXPECT_EQ(*value, "Error - can't send a message");
  }
  EXPECT_TRUE(log->Has({"sending cancelled"}));
}

// A send started outside an engine does not reach into the next test or the restarted game.
TEST_F(EmailTest, AProcessResetCancelsAMessageStillGoing) {
  test_support::SilentListener listener;
  SmtpRequest request;
  request.host = "localhost";
  request.port = listener.port();
  request.from = kSender;
  request.to = kReceiver;
  request.password = SecretString(kPassword);
  request.message = "Subject: t\r\n\r\nb\r\n";
  request.subject = "t";
  // Started without a routine to drive it, so the reset is what ends it. Holding transfer keeps
  // the outcome readable after the transport has dropped it from its pending ones.
  const auto transfer = SmtpTransport::Start(request);
  ASSERT_EQ(SmtpTransport::pendingCount(), 1u);
  platform::ProcessState::ResetAll();
  EXPECT_EQ(SmtpTransport::pendingCount(), 0u);
  EXPECT_TRUE(transfer->done());
  EXPECT_EQ(transfer->error(), "sending cancelled");
}

TEST_F(EmailTest, AQuitWaitsOnlyItsGraceForAServerThatWentSilent) {
  test_support::SilentListener listener;
  auto& s = EmailSettings::instance();
  s.smtpPort = listener.port();
  // An hour rules out the send's own timeout, which leaves the 0.5 seconds given to FinishPending
  // as the limit that ends it.
  s.timeoutSeconds = 3600;
  auto op = Email::SendFromGoogleSMTPServer(kReceiver, "t", "b", kSender, kPassword);
  const auto value = op.value();
  engine->RunRoutine(std::move(op.routine()));
  for (int i = 0; i < 3; ++i) {
    SmtpTransport::WaitForActivity(20);
    engine->Frame();
  }
  ASSERT_EQ(SmtpTransport::pendingCount(), 1u);
  const auto start = std::chrono::steady_clock::now();
  SmtpTransport::FinishPending(0.5);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  // A bound on a hang, not a speed: libcurl's goodbye to a silent server waits minutes.
  EXPECT_LT(seconds, 5.0);
  EXPECT_EQ(SmtpTransport::pendingCount(), 0u);
  // Gives the routine a turn to pick up the ended transfer before its value is read.
  engine->Frame();
  EXPECT_EQ(*value, "Error - can't send a message");
  EXPECT_TRUE(log->Has({"sending cancelled"}));
}

TEST_F(EmailTest, ThePasswordFileIsUsedOnlyWhenItsOwnerAloneMayReadIt) {
  const std::filesystem::path file = SmtpPassword::filePath();
  // The bits for group and others decide: 0640 and 0604 let someone else read, 0620 lets the group
  // write, and all of these refuse the file.
  const struct {
    mode_t mode;
    bool used;
  } cases[] = {{0600, true}, {0400, true}, {0640, false}, {0604, false}, {0620, false}, {0666, false}};
  for (const auto& c : cases) {
    {
      std::ofstream f(file, std::ios::trunc);
      f << kPassword << "\n";
    }
    // Truncating an existing file keeps its old mode, so the mode has to be set in every round.
    ASSERT_EQ(chmod(file.c_str(), c.mode), 0);
    std::string problem;
    const auto password = SmtpPassword::Load(problem);
    EXPECT_EQ(password.has_value(), c.used) << std::oct << c.mode;
    if (c.used) {
      // The newline written after the password is not part of what Load returns.
      EXPECT_EQ(password->reveal(), kPassword);
      EXPECT_EQ(problem, "");
    } else {
      EXPECT_NE(problem.find("chmod 600"), std::string::npos) << problem;
      EXPECT_NE(problem.find(file.string()), std::string::npos) << problem;
      EXPECT_EQ(problem.find(kPassword), std::string::npos);
    }
    // Owner write is put back because after 0400 the next round could not open the file for
    // writing.
    chmod(file.c_str(), 0600);
  }
  // A link in its place is not followed; the environment wins over the file.
  std::filesystem::remove(file);
  std::filesystem::create_symlink(data.path() / "elsewhere", file);
  std::string problem;
  EXPECT_FALSE(SmtpPassword::Load(problem).has_value());
  EXPECT_NE(problem, "");
  // The link is still in place, so a password can now come from the environment alone.
  setenv(SmtpPassword::kEnvironmentVariable, "fromtheenvironment", 1);
  const auto fromEnv = SmtpPassword::Load(problem);
  ASSERT_TRUE(fromEnv.has_value());
  EXPECT_EQ(fromEnv->reveal(), "fromtheenvironment");
}

TEST_F(EmailTest, ThePasswordLeavesTheEnvironmentSoThatNoProgramTheGameStartsInheritsIt) {
  // A stand-in for the desktop's link opener that writes down the environment it was given.
  const std::filesystem::path seen = data.path() / "opener-env.txt";
  const std::filesystem::path opener = data.path() / "bin" / "xdg-open";
  std::filesystem::create_directories(opener.parent_path());
  {
    std::ofstream f(opener);
    // The script writes a .part file and renames it, so seen is complete as soon as it exists.
    f << "#!/bin/sh\nenv > '" << seen.string() << ".part' && mv '" << seen.string() << ".part' '" << seen.string()
      << "'\n";
  }
  std::filesystem::permissions(opener, std::filesystem::perms::owner_all);
  // Copied, because the setenv below may invalidate what getenv points to; the copy also restores
  // PATH later.
  const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
  // This folder goes first so that a search for xdg-open finds the script before the system's own.
  setenv("PATH", (opener.parent_path().string() + ":" + path).c_str(), 1);

  setenv(SmtpPassword::kEnvironmentVariable, kPassword, 1);
  SmtpPassword::TakeFromEnvironment();
  EXPECT_EQ(std::getenv(SmtpPassword::kEnvironmentVariable), nullptr);
  std::string problem;
  const auto password = SmtpPassword::Load(problem);
  ASSERT_TRUE(password.has_value()) << "kept for the mail";
  EXPECT_EQ(password->reveal(), kPassword);

  platform::Application::OpenURL("https://example.com/store");
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  // The opener runs as its own process, so its file is polled for, up to 20 seconds.
  while (!std::filesystem::exists(seen) && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  setenv("PATH", path.c_str(), 1);
  std::ifstream in(seen);
  const std::string env((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // An empty or missing file would pass the two checks below; PATH= proves that an environment was
  // recorded.
  ASSERT_NE(env.find("PATH="), std::string::npos) << "the opener did not run";
  EXPECT_EQ(env.find(SmtpPassword::kEnvironmentVariable), std::string::npos);
  EXPECT_EQ(env.find(kPassword), std::string::npos);
}

}  // namespace
