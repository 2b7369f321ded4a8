#pragma once
#include <SDL_keycode.h>

#include <cstdint>
#include <glm/glm.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/RectTransform.h"

union SDL_Event;

namespace platform {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

/// One finger on the screen. Positions are screen pixels, origin bottom-left, y up.
struct Touch {
  int fingerId = 0;
  glm::vec2 position{0.0f};
  glm::vec2 deltaPosition{0.0f};
  TouchPhase phase = TouchPhase::Began;
};

/// Keys by their SDL key codes, named as game code reads them.
enum class KeyCode : int32_t {
  None = 0,
  Backspace = SDLK_BACKSPACE,
  Tab = SDLK_TAB,
  Return = SDLK_RETURN,
  KeypadEnter = SDLK_KP_ENTER,
  Escape = SDLK_ESCAPE,
  /// A phone's Back key.
  AppBack = SDLK_AC_BACK,
  Space = SDLK_SPACE,
  Delete = SDLK_DELETE,
  UpArrow = SDLK_UP,
  DownArrow = SDLK_DOWN,
  LeftArrow = SDLK_LEFT,
  RightArrow = SDLK_RIGHT,
  Home = SDLK_HOME,
  End = SDLK_END,
  A = SDLK_a,
  C = SDLK_c,
  D = SDLK_d,
  S = SDLK_s,
  V = SDLK_v,
  W = SDLK_w,
  LeftShift = SDLK_LSHIFT,
  LeftControl = SDLK_LCTRL,
  RightControl = SDLK_RCTRL,
  F1 = SDLK_F1,
};

/// One event as a backend reports it to Input, before it takes effect.
struct InputEvent {
  enum class Kind : uint8_t { TouchDown, TouchMove, TouchUp, TouchCancel, MouseMove, MouseButton, MouseWheel, MouseLeave, KeyDown, KeyUp, Text };
  Kind kind = Kind::TouchDown;
  int id = 0;                    ///< finger or mouse button
  glm::vec2 position{0.0f};      ///< screen pixels; the wheel's delta for MouseWheel
  bool down = false;             ///< MouseButton
  KeyCode key = KeyCode::None;
  std::string_view text;
};

/// Sees every event a backend reports. It may change the position: a recorder rounds it to what
/// it stores, so that the run it records is the run its replay plays.
class IInputTap {
 public:
  virtual ~IInputTap() = default;
  virtual void OnInput(InputEvent& event) = 0;
};

/// The device input of the current frame: touches, the mouse, keys and typed text.
///
/// A backend (SDL, or a test's script) reports events between BeginFrame() calls. A press and a
/// release of the same finger or button inside one frame are both kept: the release shows in the
/// next frame, so that no tap is lost.
class Input {
 public:
  [[nodiscard]] static int touchCount();
  /// The touch at that index of the current list; throws std::out_of_range for a bad index.
  [[nodiscard]] static const Touch& GetTouch(int index);
  [[nodiscard]] static const std::vector<Touch>& touches();
  [[nodiscard]] static bool touchSupported();
  static void SetTouchSupported(bool supported);

  [[nodiscard]] static glm::vec2 mousePosition();
  [[nodiscard]] static bool mousePresent();
  /// Button 0 is the primary (left) button, 1 the right, 2 the middle.
  [[nodiscard]] static bool GetMouseButton(int button);
  [[nodiscard]] static bool GetMouseButtonDown(int button);
  [[nodiscard]] static bool GetMouseButtonUp(int button);
  [[nodiscard]] static glm::vec2 mouseScrollDelta();

  [[nodiscard]] static bool GetKey(KeyCode key);
  [[nodiscard]] static bool GetKeyDown(KeyCode key);
  [[nodiscard]] static bool GetKeyUp(KeyCode key);
  [[nodiscard]] static bool anyKey();
  /// Text typed this frame, UTF-8.
  [[nodiscard]] static const std::string& inputString();

  /// Asks the platform for text input (an on-screen keyboard on a phone).
  static void StartTextInput();
  static void StopTextInput();
  [[nodiscard]] static bool textInputActive();

  // What backends report.
  /// Starts a frame: ends lifted touches, turns new touches stationary, clears per-frame flags.
  static void BeginFrame();
  static void TouchDown(int fingerId, glm::vec2 position);
  static void TouchMove(int fingerId, glm::vec2 position);
  static void TouchUp(int fingerId, glm::vec2 position);
  static void TouchCancel(int fingerId);
  static void MouseMove(glm::vec2 position);
  static void MouseButton(int button, bool down);
  static void MouseWheel(glm::vec2 delta);
  static void KeyDown(KeyCode key);
  static void KeyUp(KeyCode key);
  static void TextInput(std::string_view utf8);
  /// The mouse left the window.
  static void MouseLeave();
  /// Reads one SDL event (mouse, touch, keyboard, text, window size) into the state above.
  static void HandleSdlEvent(const SDL_Event& event);
  /// Forgets everything: no touches, no buttons, no keys.
  static void Reset();
  /// At most one tap (null: none).
  static void SetTap(IInputTap* tap);
  /// How many of this screen's pixels one pixel of the screen the input was made on spans, per
  /// axis: (1, 1) for live input; a replay on another size sets it. Distances the UI measures in
  /// pixels (the drag threshold) are taken in the input's own pixels, so that a recorded drag
  /// begins on the same move at any size.
  [[nodiscard]] static glm::vec2 pixelScale();
  static void SetPixelScale(glm::vec2 scale);
};

enum class ScreenOrientation { Unknown = 0, Portrait = 1, PortraitUpsideDown = 2, LandscapeLeft = 3, LandscapeRight = 4 };

/// The screen: size in pixels, the safe area clear of notches, orientation.
class Screen {
 public:
  [[nodiscard]] static int width();
  [[nodiscard]] static int height();
  [[nodiscard]] static glm::vec2 size() { return {static_cast<float>(width()), static_cast<float>(height())}; }
  static void SetSize(int width, int height);
  /// The area clear of notches and rounded corners, in pixels; the whole screen unless set.
  [[nodiscard]] static Rect safeArea();
  static void SetSafeArea(std::optional<Rect> area);
  /// The set orientation, or portrait when the screen is taller than wide and landscape otherwise.
  [[nodiscard]] static ScreenOrientation orientation();
  static void SetOrientation(ScreenOrientation orientation);
  [[nodiscard]] static float dpi();
};

/// Facts about the device.
class SystemInfo {
 public:
  [[nodiscard]] static const std::string& deviceModel();
  static void SetDeviceModel(std::string model);
};

}  // namespace platform
