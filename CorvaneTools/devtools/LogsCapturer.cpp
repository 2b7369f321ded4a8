/*
 * Collects the platform's log messages into a bounded in-memory list and hands them out as one
 * text for the clipboard or an e-mail. Awake subscribes Capture to the platform log, Capture
 * appends a line and trims the list, and OnDestroy unsubscribes. The copy and e-mail paths both
 * read the list through GetAllLogsString.
 */
#include "CorvaneTools/devtools/LogsCapturer.h"

#include <algorithm>

#include "CorvaneTools/services/email/EmailToDevs.h"
#include "platform/core/Clipboard.h"
#include "platform/core/Engine.h"

namespace CorvaneTools::devtools {

std::string LogEntry::ToString() const {
  return std::string(LogsCapturer::TypeName(type)) + ":" + logString + "\n" + stackTrace;
}

const char* LogsCapturer::TypeName(platform::LogType type) {
  switch (type) {
    case platform::LogType::Error:
      return "Error";
    case platform::LogType::Assert:
      return "Assert";
    case platform::LogType::Warning:
      return "Warning";
    case platform::LogType::Log:
      return "Log";
    case platform::LogType::Exception:
      return "Exception";
  }
  return "Log";
}

LogsCapturer* LogsCapturer::instance() {
  if (instance_) return instance_;
  platform::SceneObject* o = platform::Engine::Current().CreateObject(kObjectName);
  o->DontDestroyOnLoad();
  auto* made = o->AddComponent<LogsCapturer>();
  // Inside a build scope it wakes later; capturing starts at once either way.
  instance_ = made;
  // The platform may call Awake again after this direct call; subscribed_ stops a second
  // subscription, which would store every line twice.
  made->Awake();
  return made;
}

void LogsCapturer::Awake() {
  // A second capturer gives up its object before it subscribes, so the first keeps its list and
  // its place.
  if (instance_ && instance_ != this) {
    platform::SceneObject::Destroy(&sceneObject());
    return;
  }
  instance_ = this;
  if (subscribed_) return;
  subscribed_ = true;
  token_ = platform::Log::messageReceived().Subscribe(
      [this](const std::string& text, const std::string& stack, platform::LogType type) { Capture(text, stack, type); });
  platform::SceneObject* root = &sceneObject();
  while (root->parent()) root = root->parent();
  root->DontDestroyOnLoad();
}

void LogsCapturer::OnDestroy() {
  if (subscribed_) platform::Log::messageReceived().Unsubscribe(token_);
  subscribed_ = false;
  if (instance_ == this) instance_ = nullptr;
}

void LogsCapturer::Capture(const std::string& text, const std::string& stack, platform::LogType type) {
  if (std::find(capturedTypes.begin(), capturedTypes.end(), type) == capturedTypes.end()) return;
  LogEntry entry{text, stack, type, ++lastId_};
  const bool error = entry.isError();
  // Asserts count with the plain lines here, since isError covers just Error and Exception. A
  // bound of zero or less stores nothing for that class, though the id is already used up.
  const int32_t bound = std::max(0, error ? lastErrorsCount : lastLogsCount);
  if (bound == 0) return;
  capturedLogs.push_back(std::move(entry));
  // With the default error limits the bound is 10 and kept is min(10, 10 / 2) = 5, so the eleventh
  // error removes the sixth one held and the first five stay.
  const int32_t kept = std::clamp(error ? firstErrorsCount : firstLogsCount, 0, bound / 2);
  int32_t count = 0;
  for (const LogEntry& e : capturedLogs) count += e.isError() == error;
  if (count <= bound) return;
  // Drop the oldest of the class that is not one of the run's first.
  int32_t seen = 0;
  for (auto it = capturedLogs.begin(); it != capturedLogs.end(); ++it) {
    if (it->isError() != error) continue;
    if (seen++ == kept) {
      capturedLogs.erase(it);
      return;
    }
  }
}

std::pair<std::string, std::string> LogsCapturer::GetAllLogsString() const {
  std::string text;
  for (const LogEntry& e : capturedLogs) text += std::string(TypeName(e.type)) + ":" + e.logString + "\n" + e.stackTrace + "\n\n";
  return {std::to_string(capturedLogs.size()) + " Logs", text};
}

void LogsCapturer::CopyAllLogs() const {
  const auto [title, text] = GetAllLogsString();
  platform::Clipboard::SetText(services::EmailToDevs::GetEmailTitle(title) + "\n" + text);
}

ui::ValueRoutine<std::string> LogsCapturer::EmailLogs() const {
  const auto [title, text] = GetAllLogsString();
  return services::EmailToDevs::Send(title, text);
}

}  // namespace CorvaneTools::devtools
