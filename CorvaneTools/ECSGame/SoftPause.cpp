#include "CorvaneTools/ECSGame/SoftPause.h"

#include "CorvaneTools/ECSGame/GameTime.h"
#include "platform/core/Engine.h"

namespace CorvaneTools::ECSGame {

struct SoftPause::State {
  float seconds = kDefaultSeconds;
  bool wanted = false;
  /// The routine that stops the clock and gives it back runs.
  bool holding = false;
};

SoftPause::SoftPause(float seconds) : state_(std::make_shared<State>()) { state_->seconds = seconds; }

// The routine holds the state itself: it eases the clock back even when its owner has gone.
SoftPause::~SoftPause() { state_->wanted = false; }

bool SoftPause::taken() const { return state_->wanted; }
bool SoftPause::holding() const { return state_->holding; }

void SoftPause::Take() {
  state_->wanted = true;
  if (state_->holding) return;
  if (GameTime::paused() || GameTime::IsChangingSoft) return;
  state_->holding = true;
  platform::Engine::Current().RunRoutine(Run(state_));
}

void SoftPause::Give() { state_->wanted = false; }

platform::Routine SoftPause::Run(std::shared_ptr<State> s) {
  struct Done {
    State& s;
    ~Done() { s.holding = false; }
  } done{*s};
  for (;;) {
    co_await GameTime::PauseSoft(s->seconds);
    // Set going by someone else meanwhile: a stop after that is theirs, not ours to give back.
    bool ours = true;
    while (s->wanted) {
      if (!GameTime::paused()) ours = false;
      co_await platform::NextFrame{};
    }
    if (!ours || !GameTime::paused() || GameTime::IsChangingSoft) co_return;
    co_await GameTime::UnpauseSoft(s->seconds);
    if (!s->wanted) co_return;
  }
}

}  // namespace CorvaneTools::ECSGame
