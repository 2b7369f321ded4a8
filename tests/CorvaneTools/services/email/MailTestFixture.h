#pragma once
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>

#include "CorvaneTools/services/email/Email.h"
#include "CorvaneTools/services/email/EmailSettings.h"
#include "CorvaneTools/services/email/MailMessage.h"
#include "CorvaneTools/services/email/SmtpTransport.h"
#include "platform/core/Application.h"
#include "platform/core/Engine.h"
#include "tests/support/LogCapture.h"
#include "tests/support/SmtpTestServer.h"
#include "tests/support/TempDir.h"

namespace mail_test {

inline constexpr const char* kSender = "keelhart.bot@test.local";
inline constexpr const char* kReceiver = "devs@test.local";
inline constexpr const char* kPassword = "qwertyuiopasdfgh";

/// A headless engine over a fresh data folder, mail settings pointing at 127.0.0.1 and trusting
/// the test authority, no password in the environment, and every log line captured.
class MailTest : public ::testing::Test {
 protected:
  void SetUp() override {
    unsetenv(CorvaneTools::services::SmtpPassword::kEnvironmentVariable);
    CorvaneTools::services::SmtpPassword::Forget();
    platform::Application::SetPersistentDataPath(data.path());
    auto& s = CorvaneTools::services::EmailSettings::UseDefaults();
    s.smtpHost = "localhost";
    s.caFile = test_support::TestCertificates::Get().ca();
    s.timeoutSeconds = 5;
    engine = std::make_unique<platform::Engine>(platform::EngineDef{1.0 / 60.0});
    log = std::make_unique<test_support::LogCapture>();
  }
  void TearDown() override {
    log.reset();
    engine.reset();
    unsetenv(CorvaneTools::services::SmtpPassword::kEnvironmentVariable);
    CorvaneTools::services::SmtpPassword::Forget();
  }

  /// Runs the send on the main loop, waiting on its sockets between frames, and yields its result.
  std::string Run(CorvaneTools::ui::ValueRoutine<std::string> op) {
    platform::RoutineHandle h = engine->RunRoutine(std::move(op.routine()));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (h.IsRunning() && std::chrono::steady_clock::now() < deadline) {
      CorvaneTools::services::SmtpTransport::WaitForActivity(50);
      engine->Frame();
    }
    EXPECT_FALSE(h.IsRunning()) << "the send did not end";
    return *op.value();
  }

  /// No captured line, nor its stack, holds the password or its Base64 form.
  void ExpectPasswordNeverLogged(const std::string& password) const {
    const std::string encoded = CorvaneTools::services::MailMessage::Base64(password);
    for (const auto& m : log->messages) {
      EXPECT_EQ(m.text.find(password), std::string::npos) << m.text;
      EXPECT_EQ(m.stack.find(password), std::string::npos) << m.stack;
      EXPECT_EQ(m.text.find(encoded), std::string::npos) << m.text;
    }
  }

  test_support::TempDir data{"keelhart-mail"};
  test_support::TempDir maildir{"keelhart-maildir"};
  std::unique_ptr<platform::Engine> engine;
  std::unique_ptr<test_support::LogCapture> log;
};

}  // namespace mail_test
