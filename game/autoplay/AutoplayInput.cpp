/*
 * Lets the device input or a bare input frame go first, then feeds the bot's touches for this
 * frame into the platform input in the order the bot returned them.
 */
#include "game/autoplay/AutoplayInput.h"

#include "game/autoplay/AutoplayBot.h"
#include "platform/ui/Input.h"

namespace Keelhart {

void AutoplayInput::PollEvents(platform::Engine& engine) {
  if (inner_)
    inner_->PollEvents(engine);
  else
    platform::Input::BeginFrame();
  for (const BotTouch& t : bot_.Frame(engine)) {
    switch (t.kind) {
      case BotTouch::Kind::Down: platform::Input::TouchDown(AutoplayBot::kFingerId, t.position); break;
      case BotTouch::Kind::Move: platform::Input::TouchMove(AutoplayBot::kFingerId, t.position); break;
      case BotTouch::Kind::Up: platform::Input::TouchUp(AutoplayBot::kFingerId, t.position); break;
    }
  }
}

}  // namespace Keelhart
