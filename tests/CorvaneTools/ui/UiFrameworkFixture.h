#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "CorvaneTools/ui/UI.h"
#include "CorvaneTools/ui/Windows.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Input.h"
#include "platform/ui/ScriptedInput.h"
#include "platform/ui/UIFactory.h"
#include "platform/ui/UIImage.h"

namespace ui_framework_test {

/// Records log messages while it lives and keeps them off the console.
class LogCapture {
 public:
  LogCapture() {
    platform::Log::SetConsoleEnabled(false);
    token_ = platform::Log::messageReceived().Subscribe(
        [this](const std::string& text, const std::string&, platform::LogType type) { messages.push_back({text, type}); });
  }
  ~LogCapture() {
    platform::Log::messageReceived().Unsubscribe(token_);
    platform::Log::SetConsoleEnabled(true);
  }
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;
  [[nodiscard]] bool Has(const std::string& part, platform::LogType type = platform::LogType::Error) const {
    for (auto& m : messages)
      if (m.second == type && m.first.find(part) != std::string::npos) return true;
    return false;
  }
  std::vector<std::pair<std::string, platform::LogType>> messages;

 private:
  uint64_t token_ = 0;
};

/// A headless engine at 60 frames a second on a 1080 x 1920 screen, with scripted input, an event
/// dispatcher and a canvas; the class-wide state of the window stack and the gate starts fresh.
class UiFrameworkFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::Input::Reset();
    platform::Screen::SetSize(1080, 1920);
    platform::Screen::SetSafeArea(std::nullopt);
    platform::Screen::SetOrientation(platform::ScreenOrientation::Unknown);
    CorvaneTools::ui::Windows::nothingShownAfterLoop = false;
    CorvaneTools::ui::UI::currFrame = 0;
    CorvaneTools::ui::UI::minPressingFrame = 0;
    CorvaneTools::ui::UI::_pressEnabled = true;
    engine = std::make_unique<platform::Engine>(platform::EngineDef{1.0 / 60.0});
    engine->SetInputBackend(&input);
    canvas = platform::UIFactory::CreateCanvas(*engine, "Canvas");
    canvasObject = &canvas->sceneObject();
  }
  void TearDown() override {
    engine.reset();
    platform::Input::Reset();
  }
  void RunScript() {
    while (engine->frameCount() <= input.lastFrame()) engine->Frame();
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) engine->Frame();
  }
  [[nodiscard]] long long next() const { return engine->frameCount() + 1; }
  /// Screen point of a canvas position (the canvas centre is the screen centre, one unit a pixel).
  static glm::vec2 Screen(glm::vec2 canvasPos) { return canvasPos + glm::vec2(540.0f, 960.0f); }

  std::unique_ptr<platform::Engine> engine;
  platform::ScriptedInput input;
  platform::Canvas* canvas = nullptr;
  platform::SceneObject* canvasObject = nullptr;
};

}  // namespace ui_framework_test
