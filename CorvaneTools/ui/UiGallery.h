#pragma once
#include <cstdint>

#include "platform/core/Ref.h"

namespace platform {
class Engine;
class SceneObject;
class Button;
class UIText;
class UIImage;
class ScrollRect;
}  // namespace platform

namespace CorvaneTools::ui {

class Windows;
class MessageWindow;
class YesNoWindow;

/// A screen with every widget of the kit, a message window and a yes/no question over a dimmed
/// background: for looking at the style and for drawing tests.
struct UiGallery {
  struct Options {
    /// Opens the message window and the question in the first frame.
    bool showWindows = true;
  };
  /// What tests and tools look at.
  struct Parts {
    platform::Ref<platform::Button> playButton;
    platform::Ref<platform::UIText> title;
    platform::Ref<platform::ScrollRect> scroll;
    platform::Ref<Windows> windows;
    platform::Ref<platform::SceneObject> dim;
    platform::Ref<platform::UIImage> background;
  };
  /// Time spent laying out and dispatching pointer events, per frame.
  struct FrameStats {
    int64_t frames = 0;
    double totalMs = 0, maxMs = 0;
    [[nodiscard]] double meanMs() const { return frames ? totalMs / static_cast<double>(frames) : 0.0; }
  };

  static Parts Build(platform::Engine& engine, const Options& options);
  static Parts Build(platform::Engine& engine) { return Build(engine, Options{}); }
  /// Layout and event cost of the gallery's frames so far.
  [[nodiscard]] static const FrameStats& frameStats();
};

}  // namespace CorvaneTools::ui
