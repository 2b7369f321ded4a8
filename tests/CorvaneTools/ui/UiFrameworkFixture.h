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
#include "tests/support/LogCapture.h"

namespace ui_framework_test {

using test_support::LogCapture;

/// A headless engine at 60 frames a second on a 1080 x 1920 screen, with scripted input, an event
/// dispatcher and a canvas; the class-wide state of the window stack and the gate starts fresh.
class UiFrameworkFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::Screen::SetSize(1080, 1920);
    engine = std::make_unique<platform::Engine>(platform::EngineDef{1.0 / 60.0});
    engine->SetInputBackend(&input);
    canvas = platform::UIFactory::CreateCanvas(*engine, "Canvas");
    canvasObject = &canvas->sceneObject();
  }
  void TearDown() override {
    engine.reset();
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
