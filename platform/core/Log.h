#pragma once
#include <exception>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/core/Event.h"

namespace platform {

enum class LogType { Error = 0, Assert = 1, Warning = 2, Log = 3, Exception = 4 };

/// An error that remembers the stack where it was raised, so that the log can show it.
class StackError : public std::runtime_error {
 public:
  explicit StackError(const std::string& message);
  [[nodiscard]] const std::string& stackTrace() const { return stackTrace_; }

 private:
  std::string stackTrace_;
};

/// The engine's log: levels, a message subscription (text, stack trace, type) and console output.
class Log {
 public:
  static void Info(std::string_view message);
  static void Warning(std::string_view message);
  static void Error(std::string_view message);
  /// Logs an exception's message with the stack where it was raised (or the current one).
  static void Exception(const std::exception& e);
  static void Write(LogType type, std::string_view message, std::string_view stackTrace = {});

  /// The current call stack, one frame a line.
  static std::string CurrentStackTrace(int skipFrames = 0);

  /// Raised for every message: text, stack trace (may be empty), type.
  static Event<const std::string&, const std::string&, LogType>& messageReceived();

  /// Messages less severe than this are not printed to the console (they are still raised).
  static void SetConsoleLevel(LogType minimum);
  static void SetConsoleEnabled(bool enabled);
};

}  // namespace platform
