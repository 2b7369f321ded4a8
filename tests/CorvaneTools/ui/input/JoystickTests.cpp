/*
 * Drives an on-screen joystick with scripted mouse, finger and key input and checks its direction,
 * angle, visibility and events. The fixture builds a stretched area with a base and a knob, hooks
 * two counters to the events and runs one frame. Each test then queues input at frame numbers
 * counted from next() and steps the engine by hand, so a check sees the state after exactly the
 * frames run so far. Adding or removing a Frame() call shifts which input has been handled by the
 * time of the checks after it.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "CorvaneTools/ui/input/Joystick.h"
#include "platform/ui/UIImage.h"
#include "tests/CorvaneTools/ui/UiFrameworkFixture.h"

using namespace CorvaneTools;
using platform::KeyCode;

namespace {

/// A full-screen joystick (one canvas unit a pixel) with a base and a knob, and its events.
class JoystickTest : public ui_framework_test::UiFrameworkFixture {
 protected:
  void SetUp() override {
    UiFrameworkFixture::SetUp();
    platform::SceneObject* area = engine->CreateObject("Joystick", canvasObject);
    platform::EnsureRectTransform(*area).Stretch();
    area->AddComponent<platform::UIImage>()->color = glm::vec4(0.0f);  // takes the hits, draws nothing
    base = &platform::EnsureRectTransform(*engine->CreateObject("Base", area));
    knob = &platform::EnsureRectTransform(*engine->CreateObject("Knob", area));
    joystick = area->AddComponent<Joystick>();
    // The expected values below rest on this reach: 50 pixels give a deflection of 0.5, 100 or
    // more give 1.
    joystick->maxDistance = 100;
    joystick->originView = base;
    joystick->pointerView = knob;
    events = engine->CreateObject("Events")->AddComponent<JoystickEvents>();
    // The counters tell an event that comes with each steered frame from one that comes once when
    // the stick is let go.
    events->eDragged.Subscribe([this] { ++dragged; });
    events->eReleased.Subscribe([this] { ++released; });
    engine->Frame();
  }
  /// The knob's offset from the base in canvas units.
  [[nodiscard]] glm::vec2 KnobOffset() const { return glm::vec2(knob->position() - base->position()); }

  platform::RectTransform* base = nullptr;
  platform::RectTransform* knob = nullptr;
  Joystick* joystick = nullptr;
  JoystickEvents* events = nullptr;
  int dragged = 0, released = 0;
};

TEST_F(JoystickTest, ADragBeyondTheReachGivesAFullDeflectionInItsDirection) {
  EXPECT_EQ(Joystick::instance, joystick);
  EXPECT_EQ(JoystickEvents::instance, events);
  EXPECT_FALSE(knob->sceneObject().activeSelf()) << "idle: no knob";
  EXPECT_FALSE(base->sceneObject().activeSelf()) << "idle and not fixed: no base";
  struct Case {
    glm::vec2 dir;
    float angle;
  };
  const glm::vec2 press = Screen({-200, -300});
  // The angle is in degrees from straight up, growing counter-clockwise, so right is -90 and left
  // is 90. Straight down comes out as -180, not 180.
  for (const Case& c : {Case{{0, 1}, 0.0f}, Case{{1, 0}, -90.0f}, Case{{-1, 0}, 90.0f}, Case{{0, -1}, -180.0f}}) {
    SCOPED_TRACE(::testing::Message() << "direction " << c.dir.x << "," << c.dir.y);
    // The drag begins 12 pixels out (past the dispatcher's threshold): the base jumps there, then
    // the finger goes twice the reach further.
    const glm::vec2 begin = press + c.dir * 12.0f;
    const long long f = next();
    // The release is queued for the fourth frame, so the three frames run below stop with the
    // button still down and the stick fully deflected.
    input.Press(f, press).Move(f + 1, begin).Move(f + 2, begin + c.dir * 200.0f).Release(f + 3, begin + c.dir * 200.0f);
    for (int i = 0; i < 3; ++i) engine->Frame();
    EXPECT_EQ(joystick->touchId(), -1) << "the mouse drives it";
    EXPECT_TRUE(joystick->isDragging());
    // An overlay canvas: world positions are screen pixels.
    EXPECT_NEAR(base->position().x, begin.x, 0.01f);
    EXPECT_NEAR(base->position().y, begin.y, 0.01f);
    EXPECT_NEAR(joystick->dragDir.x, c.dir.x, 1e-5f);
    EXPECT_NEAR(joystick->dragDir.y, c.dir.y, 1e-5f);
    EXPECT_NEAR(glm::length(KnobOffset()), 100.0f, 0.01f) << "the knob stops at the reach";
    EXPECT_NEAR(joystick->angle, c.angle, 1e-3f);
    // For straight down the transform gives its rotation back as 180 while the joystick says -180.
    // Both are the same orientation, so only this case needs the other sign.
    EXPECT_NEAR(base->localRotationZ(), c.angle < -179.0f ? 180.0f : c.angle, 1e-3f);
    EXPECT_TRUE(knob->sceneObject().activeSelf());
    // This fourth frame handles the queued release.
    engine->Frame();
    EXPECT_FALSE(joystick->isMoving());
    EXPECT_EQ(joystick->dragDir, glm::vec2(0.0f));
    EXPECT_EQ(joystick->angle, c.angle) << "the angle of the last deflection stays";
    EXPECT_FALSE(knob->sceneObject().activeSelf());
  }
  // Half the reach is half a deflection.
  const long long f = next();
  // The deflection counts from where the drag began, not from the press: 62 - 12 = 50 pixels of a
  // reach of 100 give 0.5.
  input.Press(f, press).Move(f + 1, press + glm::vec2(12, 0)).Move(f + 2, press + glm::vec2(62, 0));
  for (int i = 0; i < 3; ++i) engine->Frame();
  EXPECT_NEAR(joystick->dragDir.x, 0.5f, 1e-5f);
  EXPECT_NEAR(joystick->dragDir.y, 0.0f, 1e-5f);
}

TEST_F(JoystickTest, KeysSteerAsAFallbackAndFingersDoNotTakeOverFromThemOrFromEachOther) {
  long long f = next();
  // An arrow and a letter key add up to (1, 1), which is scaled to length 1: 0.7071 on each axis,
  // halfway between up and right, hence -45 degrees.
  input.Key(f, KeyCode::UpArrow, true).Key(f, KeyCode::D, true);
  engine->Frame();
  EXPECT_EQ(joystick->touchId(), Joystick::keyboardTouchId);
  EXPECT_FALSE(joystick->isDragging());
  EXPECT_NEAR(joystick->dragDir.x, 0.7071f, 1e-4f);
  EXPECT_NEAR(joystick->dragDir.y, 0.7071f, 1e-4f);
  EXPECT_NEAR(joystick->angle, -45.0f, 1e-3f);

  // A finger dragging while the keys are held changes nothing.
  f = next();
  // This drag goes 150 pixels left, so if it had any say, x would leave 0.7071.
  input.Press(f, Screen({0, 0}), 0).Move(f + 1, Screen({0, -20}), 0).Move(f + 2, Screen({-150, -20}), 0);
  for (int i = 0; i < 3; ++i) engine->Frame();
  EXPECT_EQ(joystick->touchId(), Joystick::keyboardTouchId);
  EXPECT_NEAR(joystick->dragDir.x, 0.7071f, 1e-4f);
  // One frame with the keys alone and three with the finger as well make four.
  EXPECT_EQ(dragged, 4) << "one dragged event a frame";
  EXPECT_EQ(released, 0);

  // Releasing the keys releases the stick once, even with the finger still down.
  f = next();
  input.Key(f, KeyCode::UpArrow, false).Key(f, KeyCode::D, false);
  // Three idle frames run, so a count of one shows that the release event marks the change and
  // does not repeat while the stick rests.
  for (int i = 0; i < 3; ++i) engine->Frame();
  EXPECT_EQ(joystick->dragDir, glm::vec2(0.0f));
  EXPECT_FALSE(joystick->isMoving());
  EXPECT_EQ(released, 1);
  EXPECT_EQ(dragged, 4);
  // Finger 0 has to lift here, because the next part presses it again as a new touch.
  input.Release(next(), Screen({-150, -20}), 0);
  engine->Frame();

  // The first finger drives; a second finger's drag neither takes over nor pulls the stick.
  f = next();
  input.Press(f, Screen({0, 0}), 0).Move(f + 1, Screen({0, 12}), 0).Move(f + 2, Screen({0, 62}), 0);
  // Finger 1 goes far down while finger 0 goes 62 - 12 = 50 up. Any mixing of the two would pull y
  // away from 0.5.
  input.Press(f, Screen({300, 0}), 1).Move(f + 1, Screen({300, 12}), 1).Move(f + 2, Screen({300, -300}), 1);
  for (int i = 0; i < 3; ++i) engine->Frame();
  EXPECT_EQ(joystick->touchId(), 0);
  EXPECT_NEAR(joystick->dragDir.x, 0.0f, 1e-5f);
  EXPECT_NEAR(joystick->dragDir.y, 0.5f, 1e-5f);
  // Keys are not read while a finger drives.
  input.Key(next(), KeyCode::LeftArrow, true);
  engine->Frame();
  EXPECT_EQ(joystick->touchId(), 0);
  EXPECT_NEAR(joystick->dragDir.y, 0.5f, 1e-5f);
}

TEST_F(JoystickTest, AFixedBaseStaysShownAndInPlaceAndDisablingReleases) {
  joystick->isFixed = true;
  // SetUp's frame has already hidden the base as not fixed. Switching the component off and on
  // applies the idle look again with the new flag.
  joystick->SetEnabled(false);
  joystick->SetEnabled(true);
  EXPECT_TRUE(base->sceneObject().activeSelf()) << "a fixed base shows while idle";
  base->SetPosition(glm::vec3(Screen({0, 0}), 0.0f));
  const long long f = next();
  // With a fixed base the deflection counts from the base: the finger ends 50 above it, which
  // gives 0.5. Counted from the start of the drag at -10 it would be 0.6.
  input.Press(f, Screen({0, -30})).Move(f + 1, Screen({0, -10})).Move(f + 2, Screen({0, 50}));
  for (int i = 0; i < 3; ++i) engine->Frame();
  EXPECT_EQ(glm::vec2(base->position()), Screen({0, 0}));
  EXPECT_NEAR(joystick->dragDir.x, 0.0f, 1e-5f);
  EXPECT_NEAR(joystick->dragDir.y, 0.5f, 1e-5f);
  // The finger is still down here. Disabling clears the direction at once, before another frame
  // runs, and the frame after it leaves the count at a single release.
  joystick->SetEnabled(false);
  EXPECT_FALSE(joystick->isMoving());
  EXPECT_EQ(joystick->dragDir, glm::vec2(0.0f));
  engine->Frame();
  EXPECT_EQ(released, 1);
}

}  // namespace
