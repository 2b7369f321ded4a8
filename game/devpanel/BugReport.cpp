/*
 * Puts a bug report together in a coroutine: it asks the registered source for the recording,
 * waits for the answer, adds the logs and the save, and mails the lot. A missing recording or save
 * does not stop the report but leaves a sentence in the body. The outcome goes into a string
 * shared with the caller's ValueRoutine.
 */
#include "game/devpanel/BugReport.h"

#include <fstream>
#include <memory>
#include <sstream>
#include <vector>

#include "CorvaneTools/ECSGame/Save/Serialization.h"
#include "CorvaneTools/devtools/LogsCapturer.h"
#include "CorvaneTools/services/email/Email.h"
#include "CorvaneTools/services/email/EmailToDevs.h"
#include "platform/core/Log.h"
#include "platform/core/ProcessState.h"

namespace Keelhart {
namespace {

BugReport::RecordingSource g_source;
// The registered callback empties the source, so whatever the source captured is let go at the
// reset.
const bool g_sourceReset = platform::ProcessState::RegisterLastingReset("bug report recording", [] { g_source = nullptr; });

BugReport::RecordingSource& Source() { return g_source; }

// Gives nothing only when the file cannot be opened; an empty file gives an empty string. Binary
// mode keeps the bytes as they are on disk.
std::optional<std::string> ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

struct Gathered {
  bool done = false;
  std::optional<std::string> bytes;
  std::string error;
};

platform::Routine SendRoutine(std::shared_ptr<std::string> result) {
  using CorvaneTools::services::MailAttachment;
  std::string body = "A bug report from the developer panel.\n";
  // Shared with the source's callback, which may run on a later frame; its copy of the pointer
  // keeps the fields alive until then. The callback sets `done` last, when the bytes and the error
  // are already in place.
  auto gathered = std::make_shared<Gathered>();
  if (const BugReport::RecordingSource& source = Source()) {
    source([gathered](std::optional<std::string> bytes, const std::string& error) {
      gathered->bytes = std::move(bytes);
      gathered->error = error;
      gathered->done = true;
    });
    // A named awaitable: GCC 12 frees a temporary one's captures twice.
    platform::WaitUntil composed{[gathered] { return gathered->done; }};
    co_await composed;
  } else {
    gathered->error = "this run keeps no recording";
  }
  std::vector<MailAttachment> files;
  if (gathered->bytes) {
    files.push_back({"recording.khr", "application/octet-stream", std::move(*gathered->bytes)});
    body += "recording.khr: the run's latest minutes (keelhart --replay recording.khr).\n";
  } else {
    body += "No recording: " + gathered->error + ".\n";
  }
  CorvaneTools::devtools::LogsCapturer* logs = CorvaneTools::devtools::LogsCapturer::existing();
  // logs.txt is attached even without a capturer; the title then says that no logs were captured.
  const auto [title, text] = logs ? logs->GetAllLogsString() : std::pair<std::string, std::string>{"no logs captured", ""};
  files.push_back({"logs.txt", "text/plain; charset=UTF-8", title + "\n\n" + text});
  if (std::optional<std::string> save = ReadFile(CorvaneTools::ECSGame::Serialization::path())) {
    files.push_back({"SaveWorld.dat", "application/octet-stream", std::move(*save)});
  } else {
    body += "No save file yet.\n";
  }
  CorvaneTools::ui::ValueRoutine<std::string> send = CorvaneTools::services::EmailToDevs::Send("bug report", body, std::move(files));
  *result = co_await send;
  platform::Log::Info(result->empty() ? "The bug report was sent" : "The bug report was not sent: " + *result);
}

}  // namespace

void BugReport::SetRecordingSource(RecordingSource source) { Source() = std::move(source); }
bool BugReport::hasRecordingSource() { return static_cast<bool>(Source()); }

CorvaneTools::ui::ValueRoutine<std::string> BugReport::Send() {
  // Preset to kSendError, which is what a caller reads until the routine stores the send's own
  // result.
  auto result = std::make_shared<std::string>(CorvaneTools::services::Email::kSendError);
  return {SendRoutine(result), result};
}

}  // namespace Keelhart
