#pragma once
#include <ostream>

#include "platform/core/EngineHooks.h"

namespace Keelhart {

class AutoplayBot;

/// The input backend of an autoplayed run: the device's input as usual (the inner backend's, or
/// just a fresh input frame when headless), then the bot's finger through the same calls a real
/// finger's events make. With an `advice` stream the bot only says what its finger would do, one
/// line a touch ("advice down|move|up X Y", window points from the top left), and the device's
/// input is all the game gets: a script outside can carry the advice out as real mouse events.
class AutoplayInput : public platform::IInputBackend {
 public:
  AutoplayInput(platform::IInputBackend* inner, AutoplayBot& bot, std::ostream* advice = nullptr)
      : inner_(inner), bot_(bot), advice_(advice) {}
  void PollEvents(platform::Engine& engine) override;

 private:
  platform::IInputBackend* inner_;
  AutoplayBot& bot_;
  std::ostream* advice_;
};

}  // namespace Keelhart
