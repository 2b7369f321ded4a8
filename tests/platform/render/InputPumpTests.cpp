/*
 * Pushes synthetic SDL events, runs engine frames with an InputPump as the input backend, and
 * checks three results: pause calls on a component, raw events at a subscriber, and the engine's
 * quit flag. The event queue is shared by the whole process, so it is flushed before the first
 * push.
 */
#include <gtest/gtest.h>

#include "RenderTestSupport.h"
#include "platform/core/SceneObject.h"
#include "platform/render/InputPump.h"

using namespace platform;

namespace {

class PauseRecorder : public Component {
 public:
  void OnApplicationPause(bool paused) override { calls.push_back(paused); }
  std::vector<bool> calls;
};

SDL_Event WindowEvent(Uint8 what) {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = what;
  return e;
}

}  // namespace

TEST(InputPump, WindowEventsReachTheEngineAndEveryEventIsRaised) {
  Engine engine(render_test::FixedDelta());
  auto* rec = engine.CreateObject("rec")->AddComponent<PauseRecorder>();
  InputPump pump;
  std::vector<Uint32> seen;
  pump.events().Subscribe([&](const SDL_Event& e) { seen.push_back(e.type); });
  engine.SetInputBackend(&pump);
  // Events an earlier test's window left in SDL's queue are not this test's.
  SDL_PumpEvents();
  SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);

  SDL_Event key{};
  key.type = SDL_KEYDOWN;
  key.key.keysym.sym = SDLK_SPACE;
  for (SDL_Event e : {WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST), WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST), key,
                      WindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED)})
    ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
  engine.Frame();
  EXPECT_EQ(rec->calls, (std::vector<bool>{true, false})) << "a repeated focus loss pauses once";
  // The subscriber gets the repeated focus loss too: four events in, four seen, though they make
  // just two pause calls.
  EXPECT_EQ(seen.size(), 4u);
  EXPECT_FALSE(engine.quitRequested());

  SDL_Event close = WindowEvent(SDL_WINDOWEVENT_CLOSE);
  SDL_PushEvent(&close);
  engine.Frame();
  EXPECT_TRUE(engine.quitRequested()) << "closing the window runs the quit path";
  // Locals die in reverse order, the pump before the engine, so it is detached while both exist.
  engine.SetInputBackend(nullptr);
}
