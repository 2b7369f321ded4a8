#pragma once
#include "CorvaneTools/ui/detail/ToggleView.h"

namespace CorvaneTools::ui {

/// The player's vibration choice (Haptic::on).
class HapticSettingsView : public ToggleView {
 public:
  [[nodiscard]] bool value() const override;
  void SetValue(bool value) override;
};

/// On when the target frame rate is 60; switching sets 60 or 30 without storing the choice.
class HighFPSSettingsView : public ToggleView {
 public:
  [[nodiscard]] bool value() const override;
  void SetValue(bool value) override;
};

/// Sound is not part of this build: always off, switching does nothing.
class AudioSettingsView : public ToggleView {
 public:
  [[nodiscard]] bool value() const override { return false; }
  void SetValue(bool) override {}
};
class MusicSettingsView : public AudioSettingsView {};
class SoundSettingsView : public AudioSettingsView {};

}  // namespace CorvaneTools::ui
