/*
 * Turns device events into input state that game code polls each frame, and keeps the screen and
 * device settings next to it. HandleSdlEvent converts SDL events to bottom-left screen pixels and
 * small finger ids, then calls the same report functions (TouchDown, KeyUp and so on) that a
 * script can call directly. Those show the event to the tap first, then change the one State
 * behind S(), which the getters read. BeginFrame must run before a frame's events: it drops ended
 * touches and one-frame flags, and delivers releases held over from the frame of their press.
 */
#include "platform/ui/Input.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <stdexcept>
#include <utility>

#include "platform/core/ProcessState.h"
#include "platform/render/Camera.h"

namespace platform {
namespace {

// A touch and the end it may still be owed. A finger that goes down and is lifted or cancelled
// within one frame stays Began, so that frame's readers see the press; BeginFrame then ends it, as
// Canceled if `canceled` is set.
struct TouchSlot {
  Touch touch;
  bool endNextFrame = false;  // lifted in the frame it began
  bool canceled = false;
};

struct MouseButtonState {
  bool held = false, down = false, up = false;
  bool releaseNextFrame = false;  // pressed and released in one frame
};

struct State {
  std::vector<TouchSlot> slots;
  std::vector<Touch> touches;  // the public view of `slots`
  bool touchSupported = false;
  glm::vec2 mouse{0.0f};
  bool mousePresent = false;
  MouseButtonState buttons[3];
  glm::vec2 wheel{0.0f};
  // Keys by SDL key code. A key in releaseNextFrame is still in held, until the next BeginFrame
  // takes it out of both.
  std::set<int32_t> held, down, up, releaseNextFrame;
  std::string text;
  bool textInput = false;
  std::map<SDL_FingerID, int> fingerIds;  // SDL's ids to small ones, as phones number fingers
};

// A function-local static is built on first use, so the state is ready even if other static
// initializers call in before this file's own have run.
State& S() {
  static State s;
  return s;
}

// Has to follow any change to `slots`, since game code reads only this copy.
void Publish() {
  State& s = S();
  s.touches.clear();
  for (auto& slot : s.slots) s.touches.push_back(slot.touch);
}

// The pointer goes into the vector, so adding or erasing slots invalidates it.
TouchSlot* FindSlot(int id) {
  for (auto& slot : S().slots)
    if (slot.touch.fingerId == id) return &slot;
  return nullptr;
}

IInputTap* g_tap = nullptr;

// Fills only the common fields; callers set `down`, `key` or `text` themselves.
InputEvent MakeEvent(InputEvent::Kind kind, int id = 0, glm::vec2 position = glm::vec2(0.0f)) {
  InputEvent e;
  e.kind = kind;
  e.id = id;
  e.position = position;
  return e;
}

/// Shows the event to the tap and returns the position it leaves.
glm::vec2 Tap(InputEvent e) {
  // The tap gets this function's own copy, so of its changes only the position reaches the caller.
  if (g_tap) g_tap->OnInput(e);
  return e.position;
}

std::optional<Rect> g_safeArea;
glm::vec2 g_pixelScale{1.0f};
ScreenOrientation g_orientation = ScreenOrientation::Unknown;
std::string g_deviceModel = "Desktop";
// The initializer runs at program start and registers the reset. It stands below the variables the
// lambda writes because statics in one file are initialized in order of definition.
const bool g_inputReset = ProcessState::RegisterLastingReset("input and screen", [] {
  S() = State{};
  g_safeArea.reset();
  g_pixelScale = glm::vec2(1.0f);
  g_orientation = ScreenOrientation::Unknown;
  g_deviceModel = "Desktop";
});

// SDL reports window points with the origin at the top left; the screen is the pixels drawn (the
// drawable size, or the resolution chosen in its place) with the origin at the bottom left.
glm::vec2 FromWindowPoint(uint32_t windowId, int x, int y) {
  glm::vec2 scale(1.0f);
  if (SDL_WasInit(SDL_INIT_VIDEO)) {
    if (SDL_Window* w = SDL_GetWindowFromID(windowId)) {
      int ww = 0, wh = 0, dw = 0, dh = 0;
      SDL_GetWindowSize(w, &ww, &wh);
      SDL_GL_GetDrawableSize(w, &dw, &dh);
      if (const auto drawn = Camera::renderResolution()) {
        dw = drawn->x;
        dh = drawn->y;
      }
      // Sizes that are zero leave the scale at 1, which avoids a division by zero. Example: an
      // 800x600 window drawn at 1600x1200 gives a scale of 2, so window point (100, 50) becomes
      // (200, 1100) on a screen 1200 high.
      if (ww > 0 && wh > 0 && dw > 0 && dh > 0) scale = {static_cast<float>(dw) / ww, static_cast<float>(dh) / wh};
    }
  }
  return {static_cast<float>(x) * scale.x, static_cast<float>(Screen::height()) - static_cast<float>(y) * scale.y};
}

// SDL gives finger positions as fractions of the window with y down: (0.25, 0.25) on an 800x600
// screen becomes (200, 450).
glm::vec2 FromNormalized(float x, float y) {
  return {x * static_cast<float>(Screen::width()), (1.0f - y) * static_cast<float>(Screen::height())};
}

int FingerIndex(SDL_FingerID id, bool create) {
  State& s = S();
  auto it = s.fingerIds.find(id);
  if (it != s.fingerIds.end()) return it->second;
  // Negative so that callers can tell an unknown finger from a real index, which starts at 0.
  if (!create) return -2;
  auto taken = [&](int n) {
    for (auto& entry : s.fingerIds)
      if (entry.second == n) return true;
    return false;
  };
  // Takes the lowest free number: with 0, 1 and 2 down, lifting 1 makes the next new finger 1
  // again.
  int next = 0;
  while (taken(next)) ++next;
  s.fingerIds[id] = next;
  return next;
}

int ButtonIndex(uint8_t sdlButton) {
  switch (sdlButton) {
    case SDL_BUTTON_LEFT: return 0;
    case SDL_BUTTON_RIGHT: return 1;
    case SDL_BUTTON_MIDDLE: return 2;
    default: return -1;
  }
}

}  // namespace

int Input::touchCount() { return static_cast<int>(S().touches.size()); }

const Touch& Input::GetTouch(int index) {
  const auto& t = S().touches;
  if (index < 0 || index >= static_cast<int>(t.size()))
    throw std::out_of_range("Input::GetTouch: index " + std::to_string(index) + " of " + std::to_string(t.size()));
  return t[static_cast<size_t>(index)];
}

// A reference to the live list, which the next BeginFrame or touch event rebuilds; copy it to keep
// a frame's touches.
const std::vector<Touch>& Input::touches() { return S().touches; }
bool Input::touchSupported() { return S().touchSupported; }
void Input::SetTouchSupported(bool supported) { S().touchSupported = supported; }
glm::vec2 Input::mousePosition() { return S().mouse; }
bool Input::mousePresent() { return S().mousePresent; }

bool Input::GetMouseButton(int button) { return button >= 0 && button < 3 && S().buttons[button].held; }
bool Input::GetMouseButtonDown(int button) { return button >= 0 && button < 3 && S().buttons[button].down; }
bool Input::GetMouseButtonUp(int button) { return button >= 0 && button < 3 && S().buttons[button].up; }
glm::vec2 Input::mouseScrollDelta() { return S().wheel; }

bool Input::GetKey(KeyCode key) { return S().held.count(static_cast<int32_t>(key)) > 0; }
bool Input::GetKeyDown(KeyCode key) { return S().down.count(static_cast<int32_t>(key)) > 0; }
bool Input::GetKeyUp(KeyCode key) { return S().up.count(static_cast<int32_t>(key)) > 0; }
bool Input::anyKey() {
  const State& s = S();
  return !s.held.empty() || s.buttons[0].held || s.buttons[1].held || s.buttons[2].held;
}
const std::string& Input::inputString() { return S().text; }

void Input::StartTextInput() {
  S().textInput = true;
  // The flag is kept even without SDL video, so textInputActive also answers in a run with no
  // window.
  if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_StartTextInput();
}

void Input::StopTextInput() {
  S().textInput = false;
  if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_StopTextInput();
}

bool Input::textInputActive() { return S().textInput; }

void Input::BeginFrame() {
  State& s = S();
  std::vector<TouchSlot> kept;
  for (auto& slot : s.slots) {
    Touch& t = slot.touch;
    // An ended touch has been visible for its frame, so it is dropped here. That is also why
    // endNextFrame needs no clearing: the slot goes one frame after it takes effect.
    if (t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled) continue;
    t.deltaPosition = glm::vec2(0.0f);
    if (slot.endNextFrame) {
      t.phase = slot.canceled ? TouchPhase::Canceled : TouchPhase::Ended;
    } else {
      t.phase = TouchPhase::Stationary;
    }
    kept.push_back(slot);
  }
  s.slots = std::move(kept);
  for (auto& b : s.buttons) {
    // Cleared before the held-over release is applied; the other way round, the `up` set below
    // would be lost at once.
    b.down = b.up = false;
    if (b.releaseNextFrame) {
      b.held = false;
      b.up = true;
      b.releaseNextFrame = false;
    }
  }
  s.down.clear();
  s.up.clear();
  for (int32_t key : s.releaseNextFrame) {
    s.held.erase(key);
    s.up.insert(key);
  }
  s.releaseNextFrame.clear();
  s.wheel = glm::vec2(0.0f);
  s.text.clear();
  Publish();
}

void Input::TouchDown(int fingerId, glm::vec2 position) {
  position = Tap(MakeEvent(InputEvent::Kind::TouchDown, fingerId, position));
  State& s = S();
  s.touchSupported = true;
  if (TouchSlot* slot = FindSlot(fingerId)) {
    // The same finger again before its release was seen: it moves.
    if (slot->touch.phase != TouchPhase::Ended && slot->touch.phase != TouchPhase::Canceled && !slot->endNextFrame) {
      // One event for the tap: a replay's TouchDown moves the finger the same way.
      IInputTap* tap = std::exchange(g_tap, nullptr);
      TouchMove(fingerId, position);
      g_tap = tap;
      return;
    }
    // The earlier touch with this id has ended or is about to, so the new one takes its place and
    // ids stay unique in `slots`. This can happen within one frame, as FingerIndex reuses a lifted
    // finger's number.
    std::erase_if(s.slots, [&](const TouchSlot& t) { return t.touch.fingerId == fingerId; });
  }
  TouchSlot slot;
  slot.touch = {fingerId, position, glm::vec2(0.0f), TouchPhase::Began};
  s.slots.push_back(slot);
  Publish();
}

void Input::TouchMove(int fingerId, glm::vec2 position) {
  position = Tap(MakeEvent(InputEvent::Kind::TouchMove, fingerId, position));
  TouchSlot* slot = FindSlot(fingerId);
  if (!slot || slot->endNextFrame) return;
  Touch& t = slot->touch;
  if (t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled) return;
  // Several moves in one frame add up: from x 10 to 13 and then 18 gives a delta of 8, measured
  // from where the frame began.
  t.deltaPosition += position - t.position;
  t.position = position;
  // A touch that moves in its first frame stays Began, or readers would miss the press.
  if (t.phase != TouchPhase::Began) t.phase = TouchPhase::Moved;
  Publish();
}

void Input::TouchUp(int fingerId, glm::vec2 position) {
  position = Tap(MakeEvent(InputEvent::Kind::TouchUp, fingerId, position));
  TouchSlot* slot = FindSlot(fingerId);
  if (!slot) return;
  Touch& t = slot->touch;
  if (t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled) return;
  t.deltaPosition += position - t.position;
  t.position = position;
  // Setting Ended now would overwrite a Began nobody has read yet, so the end waits for
  // BeginFrame. A tap inside frame 1 reads Began in frame 1, Ended in frame 2, and is gone in
  // frame 3.
  if (t.phase == TouchPhase::Began)
    slot->endNextFrame = true;
  else
    t.phase = TouchPhase::Ended;
  Publish();
}

void Input::TouchCancel(int fingerId) {
  Tap(MakeEvent(InputEvent::Kind::TouchCancel, fingerId));
  TouchSlot* slot = FindSlot(fingerId);
  if (!slot) return;
  if (slot->touch.phase == TouchPhase::Began) {
    slot->endNextFrame = true;
    slot->canceled = true;
  } else {
    slot->touch.phase = TouchPhase::Canceled;
  }
  Publish();
}

void Input::MouseMove(glm::vec2 position) {
  position = Tap(MakeEvent(InputEvent::Kind::MouseMove, 0, position));
  S().mouse = position;
  S().mousePresent = true;
}

// A click inside one frame reads held and down in that frame, then only up in the next. The tap
// sees the event before the range check, so it also gets buttons that are ignored here, such as
// the -1 ButtonIndex returns for extra buttons.
void Input::MouseButton(int button, bool down) {
  if (g_tap) {
    InputEvent e = MakeEvent(InputEvent::Kind::MouseButton, button);
    e.down = down;
    g_tap->OnInput(e);
  }
  if (button < 0 || button >= 3) return;
  MouseButtonState& b = S().buttons[button];
  S().mousePresent = true;
  if (down) {
    if (b.held) return;
    b.held = true;
    b.down = true;
    b.releaseNextFrame = false;
  } else {
    if (!b.held || b.releaseNextFrame) return;
    if (b.down) {
      b.releaseNextFrame = true;
    } else {
      b.held = false;
      b.up = true;
    }
  }
}

// The delta travels in the event's position field, so a tap can change it too. Wheel events within
// a frame add up.
void Input::MouseWheel(glm::vec2 delta) { S().wheel += Tap(MakeEvent(InputEvent::Kind::MouseWheel, 0, delta)); }

void Input::MouseLeave() {
  Tap(MakeEvent(InputEvent::Kind::MouseLeave));
  S().mousePresent = false;
}

void Input::KeyDown(KeyCode key) {
  if (g_tap) {
    InputEvent e = MakeEvent(InputEvent::Kind::KeyDown);
    e.key = key;
    g_tap->OnInput(e);
  }
  State& s = S();
  const auto k = static_cast<int32_t>(key);
  // Repeated downs of a held key are dropped, so GetKeyDown is true only in the frame of the
  // press.
  if (s.held.count(k)) return;
  s.held.insert(k);
  s.down.insert(k);
  s.releaseNextFrame.erase(k);
}

void Input::KeyUp(KeyCode key) {
  if (g_tap) {
    InputEvent e = MakeEvent(InputEvent::Kind::KeyUp);
    e.key = key;
    g_tap->OnInput(e);
  }
  State& s = S();
  const auto k = static_cast<int32_t>(key);
  // A release without a known press, for instance after Reset, gives no GetKeyUp.
  if (!s.held.count(k)) return;
  if (s.down.count(k)) {
    s.releaseNextFrame.insert(k);
  } else {
    s.held.erase(k);
    s.up.insert(k);
  }
}

void Input::TextInput(std::string_view utf8) {
  if (g_tap) {
    InputEvent e = MakeEvent(InputEvent::Kind::Text);
    // A view of the caller's buffer: a tap that keeps the text must copy it.
    e.text = utf8;
    g_tap->OnInput(e);
  }
  S().text.append(utf8);
}

void Input::HandleSdlEvent(const SDL_Event& e) {
  switch (e.type) {
    case SDL_MOUSEMOTION:
      if (e.motion.which == SDL_TOUCH_MOUSEID) return;  // a touch already reported as one
      MouseMove(FromWindowPoint(e.motion.windowID, e.motion.x, e.motion.y));
      return;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      if (e.button.which == SDL_TOUCH_MOUSEID) return;
      // Moves the mouse first, so the position is already the click's when the button changes. The
      // tap sees two events.
      MouseMove(FromWindowPoint(e.button.windowID, e.button.x, e.button.y));
      MouseButton(ButtonIndex(e.button.button), e.type == SDL_MOUSEBUTTONDOWN);
      return;
    case SDL_MOUSEWHEEL:
      if (e.wheel.which == SDL_TOUCH_MOUSEID) return;
      MouseWheel({static_cast<float>(e.wheel.x), static_cast<float>(e.wheel.y)});
      return;
    case SDL_FINGERDOWN:
      TouchDown(FingerIndex(e.tfinger.fingerId, true), FromNormalized(e.tfinger.x, e.tfinger.y));
      return;
    case SDL_FINGERMOTION: {
      int id = FingerIndex(e.tfinger.fingerId, false);
      // Motion of a finger whose press was not recorded is ignored instead of starting a touch.
      if (id >= 0) TouchMove(id, FromNormalized(e.tfinger.x, e.tfinger.y));
      return;
    }
    case SDL_FINGERUP: {
      int id = FingerIndex(e.tfinger.fingerId, false);
      if (id < 0) return;
      TouchUp(id, FromNormalized(e.tfinger.x, e.tfinger.y));
      // Frees the number only after TouchUp has used it.
      S().fingerIds.erase(e.tfinger.fingerId);
      return;
    }
    case SDL_KEYDOWN:
      // KeyDown would ignore auto-repeats of a held key, but only after showing them to the tap.
      if (!e.key.repeat) KeyDown(static_cast<KeyCode>(e.key.keysym.sym));
      return;
    case SDL_KEYUP:
      KeyUp(static_cast<KeyCode>(e.key.keysym.sym));
      return;
    case SDL_TEXTINPUT:
      TextInput(e.text.text);
      return;
    case SDL_WINDOWEVENT:
      if (e.window.event == SDL_WINDOWEVENT_LEAVE) MouseLeave();
      return;
    default:
      return;
  }
}

// Touch support is a fact about the device, not about the current input, so it survives.
void Input::Reset() {
  State& s = S();
  const bool supported = s.touchSupported;
  s = State{};
  s.touchSupported = supported;
}

void Input::SetTap(IInputTap* tap) { g_tap = tap; }
glm::vec2 Input::pixelScale() { return g_pixelScale; }
void Input::SetPixelScale(glm::vec2 scale) {
  // One bad axis resets both: (2, 0) gives (1, 1). A NaN fails the comparison with 0 and ends up
  // there too.
  g_pixelScale = scale.x > 0 && scale.y > 0 && std::isfinite(scale.x) && std::isfinite(scale.y) ? scale : glm::vec2(1.0f);
}

int Screen::width() { return Camera::screenSize().x; }
int Screen::height() { return Camera::screenSize().y; }
void Screen::SetSize(int width, int height) { Camera::SetScreenSize({width, height}); }

Rect Screen::safeArea() {
  if (g_safeArea) return *g_safeArea;
  // Computed on each call, so the default follows later size changes.
  return {0.0f, 0.0f, static_cast<float>(width()), static_cast<float>(height())};
}

void Screen::SetSafeArea(std::optional<Rect> area) { g_safeArea = area; }

ScreenOrientation Screen::orientation() {
  if (g_orientation != ScreenOrientation::Unknown) return g_orientation;
  // A square screen counts as landscape.
  return height() > width() ? ScreenOrientation::Portrait : ScreenOrientation::LandscapeLeft;
}

void Screen::SetOrientation(ScreenOrientation orientation) { g_orientation = orientation; }

float Screen::dpi() {
  float dpi = 0;
  // Asks for the diagonal DPI of the first display; without video, on failure or for a value not
  // above 0, the answer is 96.
  if (SDL_WasInit(SDL_INIT_VIDEO) && SDL_GetDisplayDPI(0, &dpi, nullptr, nullptr) == 0 && dpi > 0) return dpi;
  return 96.0f;
}

const std::string& SystemInfo::deviceModel() { return g_deviceModel; }
void SystemInfo::SetDeviceModel(std::string model) { g_deviceModel = std::move(model); }

}  // namespace platform
