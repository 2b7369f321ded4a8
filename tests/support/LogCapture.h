#pragma once
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Log.h"

namespace test_support {

/// Records every log message while it lives; by default it also keeps expected errors off the
/// console.
class LogCapture {
 public:
  struct Message {
    std::string text;
    std::string stack;
    platform::LogType type;
  };

  explicit LogCapture(bool quiet = true) : quiet_(quiet) {
    if (quiet_) platform::Log::SetConsoleEnabled(false);
    token_ = platform::Log::messageReceived().Subscribe(
        [this](const std::string& text, const std::string& stack, platform::LogType type) {
          messages.push_back({text, stack, type});
        });
  }
  ~LogCapture() {
    platform::Log::messageReceived().Unsubscribe(token_);
    if (quiet_) platform::Log::SetConsoleEnabled(true);
  }
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  /// The first message containing every part (of that type, when given), or null.
  [[nodiscard]] const Message* Find(std::initializer_list<std::string_view> parts,
                                    std::optional<platform::LogType> type = {}) const {
    for (const Message& m : messages) {
      if (type && m.type != *type) continue;
      bool all = true;
      for (std::string_view p : parts) all = all && m.text.find(p) != std::string::npos;
      if (all) return &m;
    }
    return nullptr;
  }
  /// Whether one message contains every part.
  [[nodiscard]] bool Has(std::initializer_list<std::string_view> parts) const { return Find(parts) != nullptr; }
  /// Whether a message of that type contains the part.
  [[nodiscard]] bool Has(const std::string& part, platform::LogType type = platform::LogType::Error) const {
    return Find({part}, type) != nullptr;
  }
  [[nodiscard]] size_t Count(platform::LogType type) const {
    size_t n = 0;
    for (const Message& m : messages) n += m.type == type;
    return n;
  }
  /// The texts of the errors and exceptions, in order.
  [[nodiscard]] std::vector<std::string> Errors() const {
    std::vector<std::string> out;
    for (const Message& m : messages)
      if (m.type == platform::LogType::Error || m.type == platform::LogType::Exception) out.push_back(m.text);
    return out;
  }
  [[nodiscard]] bool AnyErrorContains(const std::string& part) const {
    for (const std::string& e : Errors())
      if (e.find(part) != std::string::npos) return true;
    return false;
  }

  std::vector<Message> messages;

 private:
  bool quiet_;
  platform::Event<const std::string&, const std::string&, platform::LogType>::Token token_ = 0;
};

}  // namespace test_support
