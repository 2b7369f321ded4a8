#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Input.h"
#include "platform/ui/ScriptedInput.h"
#include "platform/ui/UIImage.h"

namespace ui_test {

/// A headless engine with a fixed frame, a 1080x1920 screen, scripted input, an event dispatcher and
/// one overlay canvas at the reference resolution (one canvas unit is one pixel).
class UiFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::Screen::SetSize(1080, 1920);
    engine = std::make_unique<platform::Engine>(platform::EngineDef{1.0 / 60.0});
    engine->SetInputBackend(&input);
    eventSystem = engine->CreateObject("EventSystem")->AddComponent<platform::EventSystem>();
    canvasObject = engine->CreateObject("Canvas");
    canvas = canvasObject->AddComponent<platform::Canvas>();
    canvas->UpdateLayout();
  }
  void TearDown() override {
    engine.reset();
  }

  /// A rectangle under `parent` (the canvas when null) with point anchors at the centre.
  platform::RectTransform& Rect(const std::string& name, glm::vec2 pos, glm::vec2 size,
                                platform::SceneObject* parent = nullptr) {
    platform::SceneObject* o = engine->CreateObject(name, parent ? parent : canvasObject);
    auto& rt = platform::EnsureRectTransform(*o);
    rt.SetAnchoredPosition(pos);
    rt.SetSizeDelta(size);
    return rt;
  }
  platform::UIImage* Image(const std::string& name, glm::vec2 pos, glm::vec2 size, platform::SceneObject* parent = nullptr) {
    return Rect(name, pos, size, parent).sceneObject().AddComponent<platform::UIImage>();
  }
  /// Runs frames until the script is done (and one more).
  void RunScript() {
    while (engine->frameCount() <= input.lastFrame()) engine->Frame();
  }
  /// Screen point of a canvas position (the canvas centre is the screen centre).
  static glm::vec2 Screen(glm::vec2 canvasPos) { return canvasPos + glm::vec2(540.0f, 960.0f); }
  [[nodiscard]] long long next() const { return engine->frameCount() + 1; }

  std::unique_ptr<platform::Engine> engine;
  platform::ScriptedInput input;
  platform::EventSystem* eventSystem = nullptr;
  platform::SceneObject* canvasObject = nullptr;
  platform::Canvas* canvas = nullptr;
};

}  // namespace ui_test
