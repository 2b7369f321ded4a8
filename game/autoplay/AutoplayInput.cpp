/*
 * Runs one input frame: device events or a fresh frame first, then the bot's touches, which are
 * either injected as finger events or written out as text.
 */
#include "game/autoplay/AutoplayInput.h"

#include <cmath>

#include "game/autoplay/AutoplayBot.h"
#include "platform/ui/Input.h"

namespace Keelhart {

void AutoplayInput::PollEvents(platform::Engine& engine) {
  if (inner_)
    inner_->PollEvents(engine);
  else
    platform::Input::BeginFrame();
  for (const BotTouch& t : bot_.Frame(engine)) {
    if (advice_) {
      const char* kind = t.kind == BotTouch::Kind::Down ? "down" : t.kind == BotTouch::Kind::Move ? "move" : "up";
      // Touch positions count y up from the bottom, while advice counts down from the top: on a
      // 1000-pixel-high screen, y 300 is written as 700.
      const float height = static_cast<float>(platform::Screen::height());
      *advice_ << "advice " << kind << ' ' << std::lround(t.position.x) << ' ' << std::lround(height - t.position.y)
               << std::endl;
      continue;
    }
    switch (t.kind) {
      case BotTouch::Kind::Down: platform::Input::TouchDown(AutoplayBot::kFingerId, t.position); break;
      case BotTouch::Kind::Move: platform::Input::TouchMove(AutoplayBot::kFingerId, t.position); break;
      case BotTouch::Kind::Up: platform::Input::TouchUp(AutoplayBot::kFingerId, t.position); break;
    }
  }
}

}  // namespace Keelhart
