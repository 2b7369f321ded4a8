/*
 * Answers questions about the build from its settings assets: which platforms are enabled, how a
 * mode is written and read as text, and which defines are present.
 */
#include "CorvaneTools/settings/BuildMode.h"

#include <algorithm>
#include <cctype>

namespace CorvaneTools::services {

bool BuildMode::PlatformEnabled(TargetPlatform platform) {
  auto& s = BuildModeSettings::instance();
  // Any value other than IOS is answered with the Android switch.
  return platform == TargetPlatform::IOS ? s.IOSEnabled : s.AndroidEnabled;
}

std::string BuildMode::Name(BuildModeType type) {
  switch (type) {
    case BuildModeType::Develop: return "Develop";
    case BuildModeType::Test: return "Test";
    case BuildModeType::Release: return "Release";
  }
  // A number cast to the enum may match no case; 7 gives "7".
  return std::to_string(static_cast<int>(type));
}

std::optional<BuildModeType> BuildMode::Parse(const std::string& text) {
  std::string lower = text;
  // Taking unsigned char matters: std::tolower is undefined for negative char values.
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  if (lower == "develop") return BuildModeType::Develop;
  if (lower == "test") return BuildModeType::Test;
  if (lower == "release") return BuildModeType::Release;
  return std::nullopt;
}

bool DefinesSettings::Exists(const std::string& define) {
  const auto& d = instance().defines;
  // The match is exact, including case.
  return std::find(d.begin(), d.end(), define) != d.end();
}

}  // namespace CorvaneTools::services
