#pragma once
#include "platform/core/EngineHooks.h"

namespace Keelhart {

class AutoplayBot;

/// The input backend of an autoplayed run: the device's input as usual (the inner backend's, or
/// just a fresh input frame when headless), then the bot's finger through the same calls a real
/// finger's events make.
class AutoplayInput : public platform::IInputBackend {
 public:
  AutoplayInput(platform::IInputBackend* inner, AutoplayBot& bot) : inner_(inner), bot_(bot) {}
  void PollEvents(platform::Engine& engine) override;

 private:
  platform::IInputBackend* inner_;
  AutoplayBot& bot_;
};

}  // namespace Keelhart
