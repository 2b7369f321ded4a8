/*
 * Feeds hand-built SDL events to Input and checks what its queries answer, frame by frame.
 * Input::BeginFrame starts each simulated frame: it ends the one-frame answers, such as a button
 * release or typed text, while held keys and fingers carry over. The events come from the
 * fixture's two builders or are filled in by hand, so no window or device is needed. Screen must
 * have its size before any pointer event, because positions are worked out from it.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstring>

#include "platform/ui/Input.h"
#include "platform/ui/ScriptedInput.h"

namespace {

using namespace platform;

class InputTest : public ::testing::Test {
 protected:
  // Runs before each test, which also undoes the 800 x 800 size that the last test sets. The
  // expected positions below depend on 400 x 800.
  void SetUp() override {
    Screen::SetSize(400, 800);
  }
  // SDL_Event is a union, so the type decides whether the motion or the button member is filled.
  // Zeroing it first leaves the source field at 0, which is not SDL_TOUCH_MOUSEID.
  static SDL_Event Mouse(uint32_t type, int x, int y, uint8_t button = SDL_BUTTON_LEFT) {
    SDL_Event e;
    std::memset(&e, 0, sizeof e);
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
      e.motion.x = x;
      e.motion.y = y;
    } else {
      e.button.x = x;
      e.button.y = y;
      e.button.button = button;
    }
    return e;
  }
  // SDL gives finger positions as fractions of the window with y down, not as pixels.
  static SDL_Event Finger(uint32_t type, SDL_FingerID id, float x, float y) {
    SDL_Event e;
    std::memset(&e, 0, sizeof e);
    e.type = type;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
  }
};

TEST_F(InputTest, SdlMouseEventsBecomeButtonsAtScreenPointsWithYUp) {
  Input::BeginFrame();
  Input::HandleSdlEvent(Mouse(SDL_MOUSEBUTTONDOWN, 100, 200));
  EXPECT_EQ(Input::mousePosition(), glm::vec2(100, 600));  // 800 - 200: the origin is at the bottom
  EXPECT_TRUE(Input::GetMouseButtonDown(0));
  EXPECT_TRUE(Input::GetMouseButton(0));
  // A release in the same frame shows in the next one, so that the press is not lost.
  Input::HandleSdlEvent(Mouse(SDL_MOUSEBUTTONUP, 100, 200));
  EXPECT_TRUE(Input::GetMouseButton(0));
  EXPECT_FALSE(Input::GetMouseButtonUp(0));
  Input::BeginFrame();
  EXPECT_FALSE(Input::GetMouseButton(0));
  EXPECT_TRUE(Input::GetMouseButtonUp(0));
  Input::BeginFrame();
  EXPECT_FALSE(Input::GetMouseButtonUp(0));

  // Mouse events that SDL makes up from touches are left to the touch events.
  SDL_Event fake = Mouse(SDL_MOUSEBUTTONDOWN, 5, 5);
  fake.button.which = SDL_TOUCH_MOUSEID;
  Input::HandleSdlEvent(fake);
  EXPECT_FALSE(Input::GetMouseButton(0));
}

TEST_F(InputTest, FingersGetSmallIdsAndPhasesAcrossFrames) {
  Input::BeginFrame();
  Input::HandleSdlEvent(Finger(SDL_FINGERDOWN, 987654321, 0.25f, 0.25f));
  Input::HandleSdlEvent(Finger(SDL_FINGERDOWN, 42, 0.5f, 0.5f));
  ASSERT_EQ(Input::touchCount(), 2);
  EXPECT_EQ(Input::GetTouch(0).fingerId, 0);
  EXPECT_EQ(Input::GetTouch(1).fingerId, 1);
  // 0.25 * 400 = 100 across, and 800 - 0.25 * 800 = 600 up.
  EXPECT_EQ(Input::GetTouch(0).position, glm::vec2(100, 600));
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
  EXPECT_THROW((void)Input::GetTouch(2), std::out_of_range);

  Input::BeginFrame();
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Stationary);
  Input::HandleSdlEvent(Finger(SDL_FINGERMOTION, 987654321, 0.5f, 0.25f));
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Moved);
  // Only x changed: (0.5 - 0.25) * 400 = 100.
  EXPECT_EQ(Input::GetTouch(0).deltaPosition, glm::vec2(100, 0));
  Input::HandleSdlEvent(Finger(SDL_FINGERUP, 987654321, 0.5f, 0.25f));
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
  // The ended touch stays listed for the rest of its frame and goes here. The other finger then
  // moves to index 0 but keeps fingerId 1, so an index is not an id.
  Input::BeginFrame();
  ASSERT_EQ(Input::touchCount(), 1);
  EXPECT_EQ(Input::GetTouch(0).fingerId, 1);
  // The freed id is given to the next finger.
  Input::HandleSdlEvent(Finger(SDL_FINGERDOWN, 7, 0.1f, 0.1f));
  EXPECT_EQ(Input::GetTouch(1).fingerId, 0);
  // A motion of an unknown finger is ignored.
  Input::HandleSdlEvent(Finger(SDL_FINGERMOTION, 555, 0.9f, 0.9f));
  EXPECT_EQ(Input::touchCount(), 2);
}

TEST_F(InputTest, KeysAndTextAndTheScreen) {
  SDL_Event e;
  std::memset(&e, 0, sizeof e);
  e.type = SDL_KEYDOWN;
  e.key.keysym.sym = SDLK_w;
  Input::BeginFrame();
  Input::HandleSdlEvent(e);
  EXPECT_TRUE(Input::GetKeyDown(KeyCode::W));
  e.key.repeat = 1;  // held: no new press
  // Without a new frame, the first press would still answer GetKeyDown.
  Input::BeginFrame();
  Input::HandleSdlEvent(e);
  EXPECT_FALSE(Input::GetKeyDown(KeyCode::W));
  EXPECT_TRUE(Input::GetKey(KeyCode::W));
  // The repeat flag is still 1 in this event, and the release counts all the same.
  e.type = SDL_KEYUP;
  Input::HandleSdlEvent(e);
  EXPECT_TRUE(Input::GetKeyUp(KeyCode::W));
  EXPECT_FALSE(Input::GetKey(KeyCode::W));

  std::memset(&e, 0, sizeof e);
  e.type = SDL_TEXTINPUT;
  std::strcpy(e.text.text, "é!");
  Input::HandleSdlEvent(e);
  EXPECT_EQ(Input::inputString(), "é!");
  Input::BeginFrame();
  EXPECT_EQ(Input::inputString(), "");

  EXPECT_EQ(Screen::orientation(), ScreenOrientation::Portrait);
  EXPECT_EQ(Screen::safeArea(), (Rect{0, 0, 400, 800}));
  Screen::SetSize(800, 800);
  EXPECT_EQ(Screen::orientation(), ScreenOrientation::LandscapeLeft);  // not taller than wide
}

}  // namespace
