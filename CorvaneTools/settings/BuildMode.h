#pragma once
#include <boost/describe.hpp>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Settings.h"

namespace CorvaneTools::services {

enum class BuildModeType { Develop = 0, Test = 1, Release = 2 };
BOOST_DESCRIBE_ENUM(BuildModeType, Develop, Test, Release)

enum class TargetPlatform { IOS = 0, Android = 1 };
BOOST_DESCRIBE_ENUM(TargetPlatform, IOS, Android)

/// One project setting the build tooling applies.
struct BuildConfigEntry {
  std::string name;
  std::string value;
};
BOOST_DESCRIBE_STRUCT(BuildConfigEntry, (), (name, value))

class BuildModeSettings : public platform::SettingsScriptable<BuildModeSettings> {
 public:
  static constexpr const char* kSettingsName = "BuildModeSettings";
  static constexpr const char* kSettingsFolder = "BuildMode";
  BuildModeType _mode = BuildModeType::Develop;
  bool IOSEnabled = true;
  bool AndroidEnabled = true;
  bool IOSSetNoEncryptionUsed = false;
  /// Set outside the code; logged when a release build is not ready.
  std::string releaseErrors;
  std::vector<BuildConfigEntry> configs;

  [[nodiscard]] BuildModeType mode() const { return _mode; }
  BOOST_DESCRIBE_CLASS(BuildModeSettings, (),
                       (_mode, IOSEnabled, AndroidEnabled, IOSSetNoEncryptionUsed, releaseErrors, configs), (), ())
};

/// The build's mode, read from the build-mode settings (Develop when the asset is missing).
struct BuildMode {
  [[nodiscard]] static BuildModeType type() { return BuildModeSettings::instance().mode(); }
  [[nodiscard]] static bool develop() { return type() == BuildModeType::Develop; }
  [[nodiscard]] static bool test() { return type() == BuildModeType::Test; }
  [[nodiscard]] static bool release() { return type() == BuildModeType::Release; }
  [[nodiscard]] static bool PlatformEnabled(TargetPlatform platform);
  /// The mode's name as written in texts ("Develop", "Test", "Release").
  [[nodiscard]] static std::string Name(BuildModeType type);
  /// Parses "develop", "test" or "release" (any case).
  [[nodiscard]] static std::optional<BuildModeType> Parse(const std::string& text);
};

struct TargetPlatformUtils {
  /// Android when running on Android, otherwise IOS.
  [[nodiscard]] static TargetPlatform current() { return TargetPlatform::IOS; }
  /// The platform's runtime identifier ("Android" or "IPhonePlayer").
  [[nodiscard]] static std::string ToRuntimePlatform(TargetPlatform type) {
    return type == TargetPlatform::Android ? "Android" : "IPhonePlayer";
  }
};

/// The names of the framework modules compiled into this build.
class DefinesSettings : public platform::SettingsScriptable<DefinesSettings> {
 public:
  static constexpr const char* kSettingsName = "DefinesSettings";
  std::vector<std::string> defines;
  [[nodiscard]] static bool Exists(const std::string& define);
  BOOST_DESCRIBE_CLASS(DefinesSettings, (), (defines), (), ())
};

}  // namespace CorvaneTools::services
