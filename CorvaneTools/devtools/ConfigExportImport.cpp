/*
 * Carries the values of the balance components to and from text, in blocks made of a "TypeName:"
 * line, a JSON object and a blank line. Export writes the blocks for Save and Copy; Load, Paste
 * and AutoImport all end in ImportFrom, which checks the whole text before changing a value and
 * restores the old values if reading fails. Save and ClearSave raise fileVersion_, which tells
 * AutoImport that the text its caller has kept is stale. AutoImport is reached through a hook set
 * during static initialization.
 */
#include "CorvaneTools/devtools/ConfigExportImport.h"

#include <map>
#include <system_error>

#include "CorvaneTools/views/Locations/LocationView.h"
#include "CorvaneTools/devtools/ConfigDebugView.h"
#include "CorvaneTools/ECSGame/Save/AtomicFile.h"
#include "CorvaneTools/settings/BuildMode.h"
#include "platform/core/Application.h"
#include "platform/core/Clipboard.h"
#include "platform/core/Log.h"
#include "platform/core/RegularFile.h"
#include "platform/core/ProcessState.h"

namespace CorvaneTools::devtools {
namespace {
// The constant exists so that its initializer registers the reset, which turns automatic import on
// again.
const bool g_balance_auto_importReset = platform::ProcessState::RegisterLastingReset("balance auto import", [] {
  ConfigExportImport::autoImportEnabled = true;
});
}  // namespace

namespace {

// Turns "\r\n" and a lone "\r" into "\n". Without this, "A\r\n\r\nB" would hold no "\n\n" and its
// two blocks would read as one.
std::string PlainLineEnds(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r') {
      out += '\n';
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}

// A key the component does not have would be dropped without a word: a typo in a tuned value
// must be reported instead. Lists are checked element by element against the current first one.
bool FindUnknownField(const nlohmann::json& given, const nlohmann::json& known, const std::string& path,
                      std::string& field) {
  if (given.is_object() && known.is_object()) {
    for (auto it = given.begin(); it != given.end(); ++it) {
      // The path grows on the way down, so a misspelt key inside a list is reported as, say,
      // "waves[2].sped".
      const std::string at = path.empty() ? it.key() : path + "." + it.key();
      auto k = known.find(it.key());
      if (k == known.end()) return field = at, true;
      if (FindUnknownField(*it, *k, at, field)) return true;
    }
  } else if (given.is_array() && known.is_array() && !known.empty()) {
    for (size_t i = 0; i < given.size(); ++i)
      if (FindUnknownField(given[i], known[0], path + "[" + std::to_string(i) + "]", field)) return true;
  }
  // Values of differing kinds, and lists whose current counterpart is empty, cannot be compared by
  // key and pass here; FromJson still has to read them.
  return false;
}

struct Block {
  std::string type;
  nlohmann::json values;
};

// Splits the text into blocks; false with `error` naming the block at fault.
bool ParseBlocks(std::string text, std::vector<Block>& blocks, std::string& error) {
  text = PlainLineEnds(text);
  // With a blank line sure to follow the last block, the search for "\n\n" below cannot fail, and
  // end needs no check.
  if (text.size() < 2 || text.compare(text.size() - 2, 2, "\n\n") != 0) text += "\n\n";
  size_t pos = 0;
  for (int index = 1;; ++index) {
    while (pos < text.size() && (text[pos] == '\n' || text[pos] == ' ' || text[pos] == '\t')) ++pos;
    // Text with nothing but blanks ends here with no blocks, which counts as success.
    if (pos >= text.size()) return true;
    // The first blank line ends the block, so JSON spread over several lines is accepted as long
    // as it has no blank line inside.
    const size_t end = text.find("\n\n", pos);
    const std::string block = text.substr(pos, end - pos);
    pos = end + 2;
    const std::string where = "block " + std::to_string(index);
    const size_t colon = block.find(":\n");
    if (colon == std::string::npos) {
      error = where + " has no \"TypeName:\" line";
      return false;
    }
    Block b;
    b.type = block.substr(0, colon);
    // The last argument turns exceptions off; bad JSON comes back as a discarded value instead.
    b.values = nlohmann::json::parse(block.substr(colon + 2), nullptr, false);
    if (b.values.is_discarded()) {
      error = where + " (" + b.type + ") is not valid JSON";
      return false;
    }
    if (!b.values.is_object()) {
      error = where + " (" + b.type + ") is not a JSON object";
      return false;
    }
    blocks.push_back(std::move(b));
  }
}

}  // namespace

namespace {
// Every balance component made from here on takes the saved balance, outside release builds.
const bool g_balanceAutoImportHook = (BalanceSettingsBase::autoImport = [](std::optional<std::string>& text, uint64_t& readVersion) {
  if (services::BuildMode::release()) return;
  ConfigExportImport::AutoImport(text, readVersion);
}, true);
}  // namespace

std::filesystem::path ConfigExportImport::path() { return platform::Application::persistentDataPath() / kFileName; }

std::vector<BalanceSettingsBase*> ConfigExportImport::GetBalanceSettings() {
  std::vector<BalanceSettingsBase*> list;
  for (BalanceSettingsBase* b : BalanceSettingsBase::instances())
    if (!dynamic_cast<ECSGame::Locations::ILocationBalanceSettings*>(b)) list.push_back(b);
  // The sort must be stable: components of one type keep their order from instances(), and that
  // order pairs the blocks with the components on both export and import.
  std::stable_sort(list.begin(), list.end(), [](const BalanceSettingsBase* a, const BalanceSettingsBase* b) {
    return a->balanceTypeName() < b->balanceTypeName();
  });
  return list;
}

std::string ConfigExportImport::Export() {
  std::string text;
  for (const BalanceSettingsBase* b : GetBalanceSettings()) text += b->balanceTypeName() + ":\n" + b->ToJson().dump() + "\n\n";
  return text;
}

// Counts separators, not blocks: Export ends every block with one, so three components give 3,
// while two blocks without a closing blank line give 1. Empty text gives -1, which no number of
// components can equal.
int ConfigExportImport::GetConfigsCount(const std::string& text) {
  if (text.empty()) return -1;
  const std::string plain = PlainLineEnds(text);
  int count = 0;
  for (size_t at = plain.find("\n\n"); at != std::string::npos; at = plain.find("\n\n", at + 2)) ++count;
  return count;
}

ConfigExportImport::ImportResult ConfigExportImport::Import(const std::string& text) { return ImportFrom(text, ""); }

ConfigExportImport::ImportResult ConfigExportImport::ImportFrom(const std::string& text, const std::string& source) {
  ImportResult result;
  if (text.empty()) return result;
  auto fail = [&](std::string error) {
    result = ImportResult{false, 0, std::move(error)};
    platform::Log::Error("Balance import" + (source.empty() ? std::string() : " from " + source) +
                         " refused, nothing changed: " + result.error);
    return result;
  };

  std::vector<Block> blocks;
  std::string error;
  if (!ParseBlocks(text, blocks, error)) return fail(error);

  // The k-th block of a type goes to the k-th component of that type.
  const std::vector<BalanceSettingsBase*> components = GetBalanceSettings();
  std::map<std::string, std::vector<BalanceSettingsBase*>> byType;
  for (BalanceSettingsBase* c : components) byType[c->balanceTypeName()].push_back(c);
  std::map<std::string, size_t> used;
  std::vector<std::pair<BalanceSettingsBase*, const Block*>> plan;
  for (size_t i = 0; i < blocks.size(); ++i) {
    const std::string where = "block " + std::to_string(i + 1) + " (" + blocks[i].type + ")";
    auto it = byType.find(blocks[i].type);
    // Counts the blocks of this type seen so far: the first gets k = 0, the second k = 1, and with
    // two such components a third block is refused.
    const size_t k = used[blocks[i].type]++;
    if (it == byType.end()) return fail(where + ": no balance component of that type");
    if (k >= it->second.size()) return fail(where + ": more blocks of that type than components");
    std::string field;
    if (FindUnknownField(blocks[i].values, it->second[k]->ToJson(), "", field))
      return fail(where + ": unknown field '" + field + "'");
    // The plan points into blocks, which must not grow or move from here on. The error message
    // further down also relies on this to work out a block's number.
    plan.emplace_back(it->second[k], &blocks[i]);
  }

  // Reading stops at the first wrong value, leaving the fields before it set: every component
  // gets its old values back unless all blocks read.
  std::vector<nlohmann::json> before;
  before.reserve(plan.size());
  for (auto& [component, block] : plan) before.push_back(component->ToJson());
  for (size_t i = 0; i < plan.size(); ++i) {
    if (plan[i].first->FromJson(plan[i].second->values, error)) continue;
    std::string ignored;
    // The range includes i itself, because the failed component may already have taken some of its
    // new values. Those after it have not been touched.
    for (size_t j = 0; j <= i; ++j) plan[j].first->FromJson(before[j], ignored);
    return fail("block " + std::to_string((plan[i].second - blocks.data()) + 1) + " (" +
                plan[i].second->type + "): " + error);
  }
  result.applied = static_cast<int>(plan.size());
  // An open Config tab would otherwise go on showing the old numbers.
  ConfigDebugView::UpdateConfigValuesView();
  return result;
}

std::optional<std::string> ConfigExportImport::TryReadFile() {
  std::string text, error;
  // A missing file is an ordinary case and passes silently, while a failed read is logged. Callers
  // get no text either way.
  switch (platform::ReadRegularFile(path(), text, error, kMaxTextBytes)) {
    case platform::ReadFileStatus::Ok:
      return text;
    case platform::ReadFileStatus::Missing:
      return std::nullopt;
    case platform::ReadFileStatus::Failed:
      platform::Log::Error("Balance file not read: " + error);
      return std::nullopt;
  }
  return std::nullopt;
}

bool ConfigExportImport::Save() {
  const std::string text = Export();
  std::string error;
  std::error_code ec;
  std::filesystem::create_directories(path().parent_path(), ec);
  // Raised before the write, so even after a failed one AutoImport reads again what is really on
  // the disk.
  ++fileVersion_;
  if (ECSGame::AtomicFile::Replace(path(), {reinterpret_cast<const uint8_t*>(text.data()), text.size()}, error))
    return true;
  platform::Log::Error("Balance not saved: " + error);
  return false;
}

ConfigExportImport::ImportResult ConfigExportImport::Load() {
  const std::optional<std::string> text = TryReadFile();
  if (!text) return {};
  return ImportFrom(*text, path().string());
}

void ConfigExportImport::Copy() { platform::Clipboard::SetText(Export()); }

ConfigExportImport::ImportResult ConfigExportImport::Paste() {
  const std::optional<std::string> text = platform::Clipboard::GetText();
  return text ? ImportFrom(*text, "the clipboard") : ImportResult{};
}

void ConfigExportImport::ClearSave() {
  ++fileVersion_;
  std::error_code ec;
  std::filesystem::remove(path(), ec);
}

bool ConfigExportImport::saveExists() {
  // With the error code overload a failing query does not throw and simply counts as no save.
  std::error_code ec;
  return std::filesystem::is_regular_file(path(), ec);
}

void ConfigExportImport::AutoImport(std::optional<std::string>& loadedText, uint64_t& readVersion) {
  if (!autoImportEnabled) return;
  // The caller keeps the text and its version, so the file is read once per version rather than
  // for each new component. A missing file is remembered in the same way.
  if (readVersion != fileVersion_) {
    readVersion = fileVersion_;
    loadedText = TryReadFile();
  }
  if (!loadedText) return;
  // Components appear one after another, so a save of three blocks is passed over while two
  // components are live and applied once the count is three.
  if (GetConfigsCount(*loadedText) != static_cast<int>(GetBalanceSettings().size())) return;
  ImportFrom(*loadedText, path().string());
}

}  // namespace CorvaneTools::devtools
