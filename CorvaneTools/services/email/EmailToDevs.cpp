/*
 * Sends mail to the configured developers' address on a coroutine, with a title built either from
 * a given title plus product, device, time and build, or from the start of the body. Each send
 * shares one result string between the coroutine and the returned routine: it starts as the error
 * text and is overwritten when the coroutine ends. Settings and password are loaded inside the
 * coroutine, for each message anew. The save module can be given the same path as its sender,
 * which needs a current engine to run the coroutine.
 */
#include "CorvaneTools/services/email/EmailToDevs.h"

#include <ctime>
#include <optional>
#include <memory>
#include <vector>

#include "CorvaneTools/ECSGame/Save/Serialization.h"
#include "CorvaneTools/services/BuildInfo.h"
#include "CorvaneTools/services/email/Email.h"
#include "CorvaneTools/services/email/EmailSettings.h"
#include "platform/core/Application.h"
#include "platform/core/Clock.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Utf.h"
#include "platform/ui/Input.h"

namespace CorvaneTools::services {
namespace {

// Prefers the engine's clock over the system's when an engine exists. Its ticks become Unix
// seconds by taking off the epoch first and then dividing, and localtime_r applies the device's
// time zone.
std::string LocalShortTime() {
  std::time_t t = std::time(nullptr);
  if (platform::Engine* e = platform::Engine::CurrentOrNull())
    t = static_cast<std::time_t>((e->UtcNowTicks() - platform::kUnixEpochTicks) / platform::kTicksPerSecond);
  std::tm tm{};
  localtime_r(&t, &tm);
  char buf[16];
  std::strftime(buf, sizeof buf, "%H:%M", &tm);
  return buf;
}

// The parameters are taken by value because a coroutine may outlive the caller's arguments; its
// frame keeps its own copies across the co_await.
platform::Routine SendToDevs(std::shared_ptr<std::string> result, std::string title, std::string body,
                             std::vector<MailAttachment> attachments) {
  const EmailSettings settings = EmailSettings::Effective();
  std::string passwordProblem;
  std::optional<SecretString> password = SmtpPassword::Load(passwordProblem);
  if (!passwordProblem.empty()) platform::Log::Error(passwordProblem);
  // Gathers all gaps before giving up, so that one log line names everything still to be
  // configured instead of one item per attempt.
  std::vector<std::string> missing;
  const std::string asset = " in " + EmailSettings::path().string() + " or " + EmailSettings::localPath().string();
  if (settings.receiver.empty()) missing.push_back("the receiver address (receiver" + asset + ")");
  if (settings.senderAddress.empty()) missing.push_back("the sender address (senderAddress" + asset + ")");
  if (settings.smtpHost.empty()) missing.push_back("the SMTP host (smtpHost" + asset + ")");
  if (!password)
    missing.push_back(std::string("the sender's app password (environment variable ") +
                      SmtpPassword::kEnvironmentVariable + " or the file " + SmtpPassword::filePath().string() +
                      " readable by its owner only)");
  if (!missing.empty()) {
    std::string line = "E-mail to the developers is not configured; missing ";
    for (size_t i = 0; i < missing.size(); ++i) line += (i ? ", " : "") + missing[i];
    platform::Log::Error(line);
    *result = Email::kSendError;
    co_return;
  }
  // Named: GCC 12 mishandles a temporary awaitable that owns state.
  ui::ValueRoutine<std::string> send =
      Email::SendFromGoogleSMTPServer(settings.receiver, title, body, settings.senderAddress, password->reveal(),
                                      std::move(attachments));
  // Emptied before the suspension below, so that this frame does not hold the password for the
  // whole length of the exchange.
  password.reset();
  *result = co_await send;
}

}  // namespace

std::string EmailToDevs::EmailReceiver() { return EmailSettings::Effective().receiver; }

ui::ValueRoutine<std::string> EmailToDevs::Send(const std::string& body) {
  // Starting as the error text matters because an empty result means success: a routine that is
  // stopped before its end still reads as a failure.
  auto result = std::make_shared<std::string>(Email::kSendError);
  return {SendToDevs(result, GetTitleFromBody(body), body, {}), result};
}

ui::ValueRoutine<std::string> EmailToDevs::Send(const std::string& title, const std::string& body) {
  auto result = std::make_shared<std::string>(Email::kSendError);
  return {SendToDevs(result, GetEmailTitle(title), body, {}), result};
}

ui::ValueRoutine<std::string> EmailToDevs::Send(const std::string& title, const std::string& body,
                                                std::vector<MailAttachment> attachments) {
  auto result = std::make_shared<std::string>(Email::kSendError);
  return {SendToDevs(result, GetEmailTitle(title), body, std::move(attachments)), result};
}

std::string EmailToDevs::GetEmailTitle(const std::string& title) {
  return title + " from " + platform::Application::productName() + " " + platform::SystemInfo::deviceModel() + " " +
         LocalShortTime() + " build " + BuildInfoManager::buildInfo();
}

// The length is tested before any cut, so a short body comes back whole, line breaks included. A
// 40-unit body with a break at index 12 gives its first 12 units; a break at index 0 gives an
// empty title.
std::string EmailToDevs::GetTitleFromBody(const std::string& body) {
  std::u16string units = platform::Utf8ToUtf16(body);
  if (units.size() < 30) return body;
  units.resize(30);
  // A character outside the basic plane is two units; half of one is no character.
  if ((units.back() & 0xFC00) == 0xD800) units.pop_back();
  if (const size_t lineBreak = units.find_first_of(u"\r\n"); lineBreak != std::u16string::npos)
    units.resize(lineBreak);
  return platform::Utf16ToUtf8(units);
}

void EmailToDevs::InstallAsDeveloperSender() {
  ECSGame::Serialization::SetDeveloperSender([](const std::string& reason, const std::string& base64) {
    // Looked up at each call, not at installation, so the sender follows whichever engine is
    // current when a save is to be mailed.
    platform::Engine* engine = platform::Engine::CurrentOrNull();
    if (!engine) {
      platform::Log::Error("Cannot send the save (" + reason + ") to the developers: no main loop is running");
      return;
    }
    ui::ValueRoutine<std::string> send = Send(reason, base64);
    // Only the routine is handed over. The result string outlives `send` because the coroutine
    // holds its own shared pointer to it.
    engine->RunRoutine(std::move(send.routine()));
  });
}

}  // namespace CorvaneTools::services
