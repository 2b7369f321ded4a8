/*
 * Puts two checks, the device's ability and the player's stored choice, in front of the platform
 * vibrator. The choice is read from the key-value store on each request, so a SetOn applies from
 * the next vibration. Requests that pass are counted for the whole process.
 */
#include "CorvaneTools/settings/Haptic.h"

#include <boost/describe/enum_to_string.hpp>
#include <string>

#include "CorvaneTools/settings/BuildMode.h"
#include "CorvaneTools/settings/InPrefs.h"
#include "platform/core/Application.h"
#include "platform/core/Vibrator.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/ProcessState.h"

namespace CorvaneTools::services {
namespace {
const BoolInPrefs& VibroOn() {
  static const BoolInPrefs pref("VibroOn", true);
  return pref;
}
int g_played = 0;
// This constant exists for its initialiser, which registers the reset; g_played is
// constant-initialised, so it is valid by then.
const bool g_playedReset = platform::ProcessState::RegisterLastingReset("vibrations played", [] { g_played = 0; });
}  // namespace

bool Haptic::available() {
  if (platform::Application::isEditor()) return settings().availableInEditor;
  // Neither a vibrator nor impact feedback exists on a desktop; a phone's browser may have one.
  return platform::Vibrator::available();
}

bool Haptic::on() { return available() && VibroOn().value(); }
void Haptic::SetOn(bool value) { VibroOn().SetValue(value); }

void Haptic::Vibrate() { Vibrate(settings().defaultType); }

void Haptic::Vibrate(HapticType type) {
  // Read once so the log and the decision agree; logging precedes the early return, so refused
  // calls are logged too.
  const bool enabled = on();
  if (settings().log)
    platform::Log::Info(std::string("Haptic.Vibrate(") + boost::describe::enum_to_string(type, "?") +
                        ") called (enabled=" + (enabled ? "True" : "False") + ")");
  if (!enabled) return;
  ++g_played;
  platform::Vibrator::Vibrate(GetAndroidMS(type));
}

int Haptic::GetAndroidMS(HapticType type) {
  switch (type) {
    case HapticType::Light: return 40;
    case HapticType::Medium: return 50;
    case HapticType::Heavy: return 60;
  }
  // Reached only by a value outside the enumeration, which gets the Medium length.
  return 50;
}

int Haptic::vibrationsPlayed() { return g_played; }

}  // namespace CorvaneTools::services
