/*
 * Connects settings toggles to live state, so neither view keeps its own copy.
 */
#include "CorvaneTools/ui/SettingsToggles.h"

#include "CorvaneTools/settings/FrameRate.h"
#include "CorvaneTools/settings/Haptic.h"
#include "platform/core/Engine.h"

namespace CorvaneTools::ui {

// Also false when vibration is unavailable, even if the stored choice is on.
bool HapticSettingsView::value() const { return services::Haptic::on(); }
void HapticSettingsView::SetValue(bool value) { services::Haptic::SetOn(value); }

bool HighFPSSettingsView::value() const {
  // Exact match: 30 or 120 both show as off.
  return sceneObject().engine().targetFrameRate() == services::FrameRate::HighFPS;
}
void HighFPSSettingsView::SetValue(bool value) {
  sceneObject().engine().SetTargetFrameRate(value ? services::FrameRate::HighFPS : services::FrameRate::LowFPS);
}

}  // namespace CorvaneTools::ui
