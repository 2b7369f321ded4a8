/*
 * Sends each message to two places: stderr, subject to a switch and a severity threshold, and the
 * subscribers of one event, which hear it regardless of both. The level functions all end in
 * Write, which reads the shared LogState behind State(). Errors and exceptions also bring a stack
 * as text, taken when logged or, for StackError, when the object was built.
 */
#include "platform/core/Log.h"

#include <boost/stacktrace.hpp>
#include <cstdio>
#include <sstream>

#include "platform/core/ProcessState.h"

namespace platform {
namespace {

struct LogState {
  Event<const std::string&, const std::string&, LogType> received;
  int consoleLevel = static_cast<int>(LogType::Log);
  bool consoleEnabled = true;
};

// Built on first call, so code that logs during static initialization finds it ready.
LogState& State() {
  static LogState state;
  return state;
}
// Listeners of a finished test (captures, panels) must not hear the next one.
// Tokens keep counting, so a late unsubscribe cannot remove a newer listener.
const bool g_logReset = ProcessState::RegisterLastingReset("log", [] {
  auto& s = State();
  s.received.Clear();
  s.consoleLevel = static_cast<int>(LogType::Log);
  s.consoleEnabled = true;
});

// Lower is more severe, except Exception which ranks with Error.
int Severity(LogType t) {
  // The enum values cannot be compared directly: Exception is 4, above Log's 3, and would pass for
  // the least severe.
  switch (t) {
    case LogType::Error:
    case LogType::Exception:
    case LogType::Assert: return 0;
    case LogType::Warning: return 1;
    case LogType::Log: return 2;
  }
  return 2;
}

const char* Prefix(LogType t) {
  switch (t) {
    case LogType::Error: return "error";
    case LogType::Assert: return "assert";
    case LogType::Warning: return "warning";
    case LogType::Log: return "info";
    case LogType::Exception: return "exception";
  }
  return "info";
}

}  // namespace

// The skipped frame is this constructor; the stack is taken before the throw unwinds it.
StackError::StackError(const std::string& message)
    : std::runtime_error(message), stackTrace_(Log::CurrentStackTrace(1)) {}

void Log::Info(std::string_view message) { Write(LogType::Log, message); }
void Log::Warning(std::string_view message) { Write(LogType::Warning, message); }
// Resolving a stack costs milliseconds; only listeners read it for plain errors.
void Log::Error(std::string_view message) {
  Write(LogType::Error, message, State().received.ListenerCount() > 0 ? CurrentStackTrace(1) : std::string());
}

void Log::Exception(const std::exception& e) {
  // For other exception types the trace shows where they were logged, not where they were thrown.
  if (auto* se = dynamic_cast<const StackError*>(&e))
    Write(LogType::Exception, e.what(), se->stackTrace());
  else
    Write(LogType::Exception, e.what(), CurrentStackTrace(1));
}

void Log::Write(LogType type, std::string_view message, std::string_view stackTrace) {
  auto& s = State();
  // Listeners take std::string references, and a string_view need not end in the zero that %s
  // relies on.
  std::string text(message);
  std::string stack(stackTrace);
  // With the level at Warning (1), an Error (0 <= 1) is printed and a Log (2 <= 1 fails) is not.
  if (s.consoleEnabled && Severity(type) <= Severity(static_cast<LogType>(s.consoleLevel))) {
    std::fprintf(stderr, "[%s] %s\n", Prefix(type), text.c_str());
    if (type == LogType::Exception && !stack.empty()) std::fprintf(stderr, "%s", stack.c_str());
  }
  s.received.Invoke(text, stack, type);
}

std::string Log::CurrentStackTrace(int skipFrames) {
  std::ostringstream out;
  // The extra 1 leaves out this function's own frame; at most 64 frames are kept, and those
  // without a name are dropped below.
  boost::stacktrace::stacktrace trace(static_cast<size_t>(skipFrames + 1), 64);
  for (const auto& frame : trace) {
    std::string name = frame.name();
    if (name.empty()) continue;
    out << name;
    if (!frame.source_file().empty()) out << " (" << frame.source_file() << ':' << frame.source_line() << ')';
    out << '\n';
  }
  return out.str();
}

Event<const std::string&, const std::string&, LogType>& Log::messageReceived() { return State().received; }
void Log::SetConsoleLevel(LogType minimum) { State().consoleLevel = static_cast<int>(minimum); }
void Log::SetConsoleEnabled(bool enabled) { State().consoleEnabled = enabled; }

}  // namespace platform
