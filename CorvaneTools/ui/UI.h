#pragma once
#include <cstdint>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/ui/EventSystem.h"

namespace CorvaneTools::ui {

/// The UI input gate: switches the platform's event dispatcher off while presses are not allowed,
/// so that every UI press is ignored during a delay. Presses are allowed when `_pressEnabled` is
/// set and currFrame >= minPressingFrame.
///
/// The gate counts frames at the end of each frame and sets the dispatcher for the next one.
/// DelayPressing(n) ignores exactly the next n frames wherever in a frame it is called: before the
/// gate has counted the current frame (a click handler) or after it.
class UI : public platform::Component {
 public:
  static constexpr int32_t FramesDelay = 3;
  static inline int32_t currFrame = 0;
  static inline int32_t minPressingFrame = 0;
  static inline bool _pressEnabled = true;
  /// The dispatcher it switches (the current one when unset).
  platform::Ref<platform::EventSystem> eventSystem;

  [[nodiscard]] static UI* instance() { return instance_; }
  [[nodiscard]] static bool pressEnabled() { return _pressEnabled && currFrame >= minPressingFrame; }
  /// Creates the gate first when there is none.
  static void SetPressEnabled(bool enabled);
  static void DelayPressing(int32_t frames);
  /// Creates a scene object named "UI" with the gate when none exists.
  static UI* EnsureInited();

  void Awake() override;
  void OnDestroy() override;
  void LateUpdate() override;

 private:
  void Apply();
  static inline UI* instance_ = nullptr;
  long long countedFrame_ = 0;  // the engine frame whose end the gate counted last
};

}  // namespace CorvaneTools::ui
