#pragma once
#include <boost/describe.hpp>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/core/Settings.h"

namespace CorvaneTools::services {

/// What is known of this build: set when the build is made, completed from the cloud-build
/// manifest at run time.
class BuildInfo : public platform::SettingsScriptable<BuildInfo> {
 public:
  static constexpr const char* kSettingsName = "BuildInfo";
  std::string branch;
  std::string commitHash;
  std::string buildVersion;
  std::string builtFrom;
  std::string cloudBuildTargetName;
  bool isCloud = false;
  std::string cloudBuildNumber;
  bool readyToRelease = false;
  std::string dateString;

  [[nodiscard]] static std::string platform();
  /// `commitHash` cut to at most 10 characters; a mark after the hash ("+dirty") is kept.
  [[nodiscard]] std::string commitHashShort() const;
  /// The save-data version index as decimal text.
  [[nodiscard]] static std::string dataVersion();
  [[nodiscard]] std::string readyToReleaseString() const { return readyToRelease ? "RTR" : "NFR"; }
  /// Today's local date as dd.mm.yy.
  [[nodiscard]] static std::string CreateDateStringNow();

  BOOST_DESCRIBE_CLASS(BuildInfo, (),
                       (branch, commitHash, buildVersion, builtFrom, cloudBuildTargetName, isCloud, cloudBuildNumber,
                        readyToRelease, dateString),
                       (), ())
};

/// The build-information line, made once at first use.
class BuildInfoManager {
 public:
  /// The manifest text, or none.
  [[nodiscard]] static const std::optional<std::string>& cloudManifest();
  [[nodiscard]] static const nlohmann::json& manifestDict();
  [[nodiscard]] static const std::string& buildInfo();
  /// Where the manifest is looked for: <assets>/build_manifest.json.
  [[nodiscard]] static std::filesystem::path manifestPath();
  /// Forgets the line so that the next use makes it again (after the settings changed).
  static void Reset();
};

}  // namespace CorvaneTools::services
