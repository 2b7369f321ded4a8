/*
 * Assembles a one-line description of the build from the settings asset, an optional JSON manifest
 * and the platform's build stamp. The manager's accessors for the manifest and the line go through
 * Make, which works once and keeps its results in a shared state until Reset. Make also writes
 * what it learns into the BuildInfo settings instance, so the fields there are complete only after
 * one of those accessors has run.
 */
#include "CorvaneTools/services/BuildInfo.h"

#include <ctime>
#include <fstream>
#include <sstream>

#include "CorvaneTools/ECSGame/Save/DataVersion.h"
#include "CorvaneTools/settings/BuildMode.h"
#include "platform/core/Application.h"
#include "platform/core/BuildStamp.h"
#include "platform/core/Log.h"
#include "platform/core/ProcessState.h"
#include "platform/core/RegularFile.h"

namespace CorvaneTools::services {

std::string BuildInfo::platform() { return platform::Application::isEditor() ? "Editor" : platform::Application::platform(); }

std::string BuildInfo::commitHashShort() const {
  const size_t mark = commitHash.find('+');
  // Only the part before '+' is cut: "0123456789abcdef+dirty" becomes "0123456789+dirty". Without
  // a '+', mark is npos and substr takes the whole text.
  const std::string hash = commitHash.substr(0, mark);
  return hash.substr(0, 10) + (mark == std::string::npos ? "" : commitHash.substr(mark));
}

std::string BuildInfo::dataVersion() { return std::to_string(ECSGame::DataVersion::instance().versionInd()); }

std::string BuildInfo::CreateDateStringNow() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char buf[32];
  // tm_mon starts at 0 and tm_year counts from 1900: 124 becomes "2024", of which substr(2) keeps
  // "24".
  std::snprintf(buf, sizeof buf, "%02d.%02d.%s", local.tm_mday, local.tm_mon + 1,
                std::to_string(local.tm_year + 1900).substr(2).c_str());
  return buf;
}

namespace {

struct ManagerState {
  bool made = false;
  std::optional<std::string> manifest;
  nlohmann::json dict = nlohmann::json::object();
  std::string line;
};

ManagerState& State() {
  static ManagerState s;
  return s;
}

// A missing or null key gives an empty string. A value that is not a string is written as JSON, so
// the number 42 reads "42".
std::string Text(const nlohmann::json& dict, const char* key) {
  auto it = dict.find(key);
  if (it == dict.end() || it->is_null()) return "";
  return it->is_string() ? it->get<std::string>() : it->dump();
}

void Make() {
  auto& s = State();
  if (s.made) return;
  s.made = true;
  // Made from the settings assets, which a reset forgets too.
  platform::ProcessState::RegisterReset("build info line", [] { BuildInfoManager::Reset(); });
  BuildInfo& info = BuildInfo::instance();

  const auto path = BuildInfoManager::manifestPath();
  std::string text, error;
  const platform::ReadFileStatus read = platform::ReadRegularFile(path, text, error);
  if (read == platform::ReadFileStatus::Failed)
    platform::Log::Error("Build manifest: " + error + "; the build counts as local");
  if (read == platform::ReadFileStatus::Ok) {
    s.manifest = std::move(text);
    // With exceptions turned off, malformed text yields a discarded value, which fails the
    // is_object test below instead of throwing.
    auto parsed = nlohmann::json::parse(*s.manifest, nullptr, false);
    if (parsed.is_object())
      s.dict = parsed;
    else
      platform::Log::Error("Build manifest " + path.string() + " is not a JSON object; its values are left empty");
  }
  // Reading the file is what makes a cloud build, not its content: after a parse error the
  // manifest text is still set, and the fields below become empty strings.
  info.isCloud = s.manifest.has_value();
  if (info.isCloud) {
    info.commitHash = Text(s.dict, "scmCommitId");
    info.branch = Text(s.dict, "scmBranch");
    info.cloudBuildNumber = Text(s.dict, "buildNumber");
    info.builtFrom = "Cloud#" + info.cloudBuildNumber;
    info.cloudBuildTargetName = Text(s.dict, "cloudBuildTargetName");
    // Only a version of exactly "0" gives way to the manifest's build number.
    if (info.buildVersion == "0") info.buildVersion = info.cloudBuildNumber;
  } else {
    info.cloudBuildNumber = "-1";
    info.cloudBuildTargetName = "";
    // What the asset leaves open, the build's own stamp tells: a bug report names its build.
    if (info.buildVersion.empty()) info.buildVersion = platform::BuildStamp::buildNumber;
    if (info.commitHash.empty()) info.commitHash = platform::BuildStamp::commit;
    if (info.builtFrom.empty()) info.builtFrom = "Local";
  }
  if (info.dateString.empty()) info.dateString = platform::BuildStamp::date;
  s.line = platform::Application::version() + "(" + info.buildVersion + ")-" + BuildInfo::dataVersion() + "-" +
           BuildMode::Name(BuildMode::type()) + "-" + info.readyToReleaseString() + "-" + BuildInfo::platform() + "-" +
           info.commitHashShort() + "-" + info.builtFrom + "-" + info.dateString;
  if (BuildMode::release() && !info.readyToRelease)
    platform::Log::Error("Release check errors exist:\n" + BuildModeSettings::instance().releaseErrors);
}

}  // namespace

const std::optional<std::string>& BuildInfoManager::cloudManifest() {
  Make();
  return State().manifest;
}
const nlohmann::json& BuildInfoManager::manifestDict() {
  Make();
  return State().dict;
}
const std::string& BuildInfoManager::buildInfo() {
  Make();
  return State().line;
}
std::filesystem::path BuildInfoManager::manifestPath() { return platform::Application::assetsPath() / "build_manifest.json"; }
// Clears the derived state but not the fields Make wrote into BuildInfo; unless the settings are
// reset too, the next Make finds them filled. References handed out earlier stay valid but then
// show the emptied values.
void BuildInfoManager::Reset() { State() = ManagerState{}; }

}  // namespace CorvaneTools::services
