#pragma once

namespace platform {

/// The device's vibrator: none on desktop; a phone's browser offers `navigator.vibrate`.
class Vibrator {
 public:
  [[nodiscard]] static bool available();
  /// Vibrates for `milliseconds`; nothing where there is no vibrator.
  static void Vibrate(int milliseconds);
};

}  // namespace platform
