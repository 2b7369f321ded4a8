// Settings assets are read from files a developer or a tool may have broken: the reader must
// answer every text with defaults or a value, and never crash.
#include <cstddef>
#include <cstdint>
#include <string>

#include "CorvaneTools/devtools/DebugSettings.h"
#include "CorvaneTools/services/BuildInfo.h"
#include "CorvaneTools/settings/BuildMode.h"
#include "CorvaneTools/settings/FrameRate.h"
#include "CorvaneTools/settings/Haptic.h"
#include "CorvaneTools/services/analytics/AnalyticsSettings.h"
#include "platform/core/Json.h"

namespace {
template <class T>
void ReadInto(const nlohmann::json& j) {
  T value;
  std::string error;
  if (platform::json::FromJson(j, value, error)) {
    if constexpr (requires(const T& t, std::string& e) { t.Validate(e); }) (void)value.Validate(error);
    (void)platform::json::ToJson(value).dump();
  }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
  if (j.is_discarded()) return 0;
  ReadInto<CorvaneTools::services::BuildModeSettings>(j);
  ReadInto<CorvaneTools::services::BuildInfo>(j);
  ReadInto<CorvaneTools::services::FrameRateSettings>(j);
  ReadInto<CorvaneTools::services::HapticSettings>(j);
  ReadInto<CorvaneTools::services::DefinesSettings>(j);
  ReadInto<CorvaneTools::devtools::DebugSettings>(j);
  ReadInto<CorvaneTools::services::AnalyticsSettings>(j);
  return 0;
}
