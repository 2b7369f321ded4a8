#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"

namespace core_test {

/// Records every log message while it lives and keeps expected errors off the console.
class LogCapture {
 public:
  struct Message {
    std::string text;
    std::string stack;
    platform::LogType type;
  };

  LogCapture() {
    platform::Log::SetConsoleEnabled(false);
    token_ = platform::Log::messageReceived().Subscribe(
        [this](const std::string& text, const std::string& stack, platform::LogType type) {
          messages.push_back({text, stack, type});
        });
  }
  ~LogCapture() {
    platform::Log::messageReceived().Unsubscribe(token_);
    platform::Log::SetConsoleEnabled(true);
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
  [[nodiscard]] size_t Count(platform::LogType type) const {
    size_t n = 0;
    for (const Message& m : messages) n += m.type == type;
    return n;
  }

  std::vector<Message> messages;

 private:
  platform::Event<const std::string&, const std::string&, platform::LogType>::Token token_ = 0;
};

/// A fresh folder under the system's temporary folder, removed with its contents afterwards.
class TempDir {
 public:
  TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "core-test-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot create a temporary folder");
    path_ = pattern;
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  [[nodiscard]] const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

/// An engine with a fixed frame delta, so that time moves only by frames and nothing sleeps.
inline platform::EngineDef FixedDelta(double seconds = 0.05) {
  platform::EngineDef def;
  def.fixedFrameDelta = seconds;
  return def;
}

/// Writes "<name>.<hook>" into a shared trace for every lifecycle hook.
class Tracer : public platform::Component {
 public:
  Tracer(std::vector<std::string>& trace, std::string name) : trace_(&trace), name_(std::move(name)) {}

  void Awake() override { Note("Awake"); }
  void OnEnable() override { Note("OnEnable"); }
  void Start() override { Note("Start"); }
  void FixedUpdate() override { Note("FixedUpdate"); }
  void Update() override { Note("Update"); }
  void LateUpdate() override { Note("LateUpdate"); }
  void OnDisable() override { Note("OnDisable"); }
  void OnDestroy() override { Note("OnDestroy"); }

  void Note(const std::string& what) { trace_->push_back(name_ + "." + what); }

 private:
  std::vector<std::string>* trace_;
  std::string name_;
};

}  // namespace core_test
