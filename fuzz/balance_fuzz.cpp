// Balance texts come from a file on the device and from the clipboard: an import must either set
// every block it names or leave the whole balance as it was, and never crash.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "CorvaneTools/devtools/ConfigExportImport.h"
#include "game/boats/ShipConfig.h"
#include "game/boats/TugboatConfig.h"
#include "game/floating/FloatingConfig.h"
#include "game/levels/view/KeelhartGeneralConfig.h"
#include "game/money/KeelhartMoneyConfig.h"
#include "game/water/GameConfig.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"

namespace {

struct Balance {
  platform::Engine engine;
  std::string original;
  Balance() {
    platform::Log::SetConsoleEnabled(false);
    CorvaneTools::devtools::ConfigExportImport::autoImportEnabled = false;
    platform::Engine::BuildScope scope(engine);
    engine.CreateObject("ship")->AddComponent<Keelhart::ShipConfig>();
    engine.CreateObject("tug")->AddComponent<Keelhart::TugboatConfig>();
    engine.CreateObject("floating")->AddComponent<Keelhart::FloatingConfig>();
    engine.CreateObject("general")->AddComponent<Keelhart::KeelhartGeneralConfig>();
    engine.CreateObject("money")->AddComponent<Keelhart::KeelhartMoneyConfig>();
    engine.CreateObject("water")->AddComponent<Keelhart::GameConfig>();
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using CorvaneTools::devtools::ConfigExportImport;
  static Balance balance;
  if (balance.original.empty()) {
    balance.original = ConfigExportImport::Export();
    // Writes the seed of the corpus: the game's whole balance as exported.
    if (const char* seed = std::getenv("KEELHART_BALANCE_SEED")) {
      if (FILE* f = std::fopen(seed, "wb")) {
        std::fwrite(balance.original.data(), 1, balance.original.size(), f);
        std::fclose(f);
      }
    }
  }
  const std::string text(reinterpret_cast<const char*>(data), size);
  (void)ConfigExportImport::GetConfigsCount(text);
  const std::string before = ConfigExportImport::Export();
  const auto result = ConfigExportImport::Import(text);
  if (!result.ok && ConfigExportImport::Export() != before) std::abort();  // a refused text changed values
  // What an import leaves must always export and read back.
  const std::string after = ConfigExportImport::Export();
  if (!ConfigExportImport::Import(after).ok || ConfigExportImport::Export() != after) std::abort();
  if (!ConfigExportImport::Import(balance.original).ok) std::abort();
  return 0;
}
