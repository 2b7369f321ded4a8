// keelhart-save: looks into save files without running the game.
//   dump FILE [--json]   the header version, the type descriptions and every entity's values
//   check FILE [--json]  converts the file into a fresh world of this program and prints it, or
//                        prints every mismatch (a missing singleton of a controller too) and exits 1
#include <CLI/CLI.hpp>
#include <exception>
#include <filesystem>
#include <iostream>
#include <string>
#include <typeindex>
#include <vector>

#include "CorvaneTools/ECSGame/Save/Serialization.h"
#include "CorvaneTools/ECSGame/Save/UnversionedJson.h"
#include "CorvaneTools/ECSGame/Save/UnversionedWorldData.h"
#include "CorvaneTools/ECSGame/Save/UnversioningConverter.h"
#include "game/save/KeelhartSavedTypes.h"
#include "platform/core/Log.h"
#include "platform/ecs/World.h"

namespace {

using namespace CorvaneTools::ECSGame;

// Shared by Dump, for the image read from the file, and by Check, for the live world converted
// back. The printed number is the position in the list, not an id taken from the entity.
void PrintEntities(const std::vector<UnversionedEntity>& entities) {
  std::cout << "entities (" << entities.size() << "):\n";
  for (size_t i = 0; i < entities.size(); ++i) {
    std::cout << "entity " << i << "\n";
    for (const auto& [name, value] : entities[i].components)
      std::cout << "  " << name << "\n" << UnversioningConverter::ToString(value, 1) << "\n";
    // A buffer without elements still prints its name with [0], which tells it apart from an
    // entity that has no such buffer.
    for (const auto& [name, elements] : entities[i].buffers) {
      std::cout << "  buffer " << name << " [" << elements.size() << "]\n";
      for (const UnversionedMap& element : elements) std::cout << UnversioningConverter::ToString(element, 2) << "\n";
    }
  }
}

template <class T>
void PrintDescriptions(const char* title, const std::vector<T>& list) {
  std::cout << title << " (" << list.size() << "):\n";
  for (const T& item : list) std::cout << "  " << item.ToString() << "\n";
}

// Starts from an explicit array, so an empty list prints as [] and not as null.
template <class T>
nlohmann::json DescriptionTexts(const std::vector<T>& list) {
  nlohmann::json texts = nlohmann::json::array();
  for (const T& item : list) texts.push_back(item.ToString());
  return texts;
}

// Joins the messages of a chain of nested exceptions, outermost first: A holding B holding C gives
// "A: B: C". The recursion ends where nothing is nested; a nested object that is not a
// std::exception ends it too and adds no text.
std::string Describe(const std::exception& e) {
  std::string text = e.what();
  try {
    std::rethrow_if_nested(e);
  } catch (const std::exception& inner) {
    text += ": " + Describe(inner);
  } catch (...) {
  }
  return text;
}

/// Whether something is at the path; prints why not, or why it cannot be told (a loop of links,
/// a folder it may not enter), and answers false then.
bool Present(const std::filesystem::path& file, std::string& why) {
  // The error_code overload reports failure without throwing, so both callers can handle it as an
  // ordinary message.
  std::error_code ec;
  const std::filesystem::file_status status = std::filesystem::status(file, ec);
  // Tested before `ec`, because a missing file may set `ec` as well and would then get the vaguer
  // "cannot be looked up" message.
  if (status.type() == std::filesystem::file_type::not_found) {
    why = file.string() + ": no such file";
    return false;
  }
  if (ec) {
    why = file.string() + ": cannot be looked up: " + ec.message();
    return false;
  }
  return true;
}

// Unlike Check, sets up no World and does not listen to the log. Loading can fail in two ways, by
// an exception or by an empty image, and both end on stderr with exit code 1.
int Dump(const std::filesystem::path& file, bool json) {
  std::string why;
  if (!Present(file, why)) {
    std::cerr << why << "\n";
    return 1;
  }
  std::optional<UnversionedWorldData> image;
  try {
    image = UnversionedWorldData::LoadVersionIndependant(file);
  } catch (const std::exception& e) {
    std::cerr << Describe(e) << "\n";
    return 1;
  }
  if (!image) {
    std::cerr << file.string() << ": unreadable (cannot be opened, or the version's check value differs)\n";
    return 1;
  }
  const WorldMetaData& meta = image->meta;
  if (json) {
    nlohmann::json out;
    out["version"] = meta.version;
    out["meta"] = {{"components", DescriptionTexts(meta.components)},
                   {"serializedStructs", DescriptionTexts(meta.serializedStructs)},
                   {"buffers", DescriptionTexts(meta.buffers)},
                   {"enums", DescriptionTexts(meta.enums)}};
    out["entities"] = UnversionedJson::WorldToJson(*image);
    std::cout << out.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) << "\n";
    return 0;
  }
  std::cout << "version: " << meta.version << "\n";
  PrintDescriptions("components", meta.components);
  PrintDescriptions("serialized structs", meta.serializedStructs);
  PrintDescriptions("buffers", meta.buffers);
  PrintDescriptions("enums", meta.enums);
  PrintEntities(image->entities);
  return 0;
}

// Collects what the loader logs as errors, then prints either the converted world or those
// messages. Both go to stdout, so a caller tells them apart by the exit code.
int Check(const std::filesystem::path& file, bool json) {
  std::vector<std::string> errors;
  // Subscribed before the world exists and the load begins, so that no message is missed. The
  // handler writes to the local `errors`, so it has to be removed before this function returns.
  const auto token = platform::Log::messageReceived().Subscribe(
      [&](const std::string& text, const std::string&, platform::LogType type) {
        if (type == platform::LogType::Error || type == platform::LogType::Exception) errors.push_back(text);
      });
  platform::ecs::World world("keelhart-save check");
  // The load and both conversions below take no world argument; making this world the active one
  // is what directs them to it.
  platform::ecs::World::SetActive(&world);
  bool loaded = false;
  std::string why;
  // The game has every controller, so every singleton a controller reads is checked.
  const Serialization::HasController allControllers = [](std::type_index) { return true; };
  // The general "unreadable" message is added only when the loader fails without logging a reason.
  // If it returns false after logging two mismatches, the last branch runs, `loaded` stays false
  // and just those two are printed. A load that returns true but logged an error counts as failed
  // too.
  if (!Present(file, why))
    errors.push_back(why);
  else if (!Serialization::TryLoadWorldFrom(file, nullptr, allControllers) && errors.empty())
    errors.push_back(file.string() + ": unreadable (cannot be opened, or the version's check value differs)");
  else
    loaded = errors.empty();
  // From here on, errors logged while printing no longer reach `errors`; the verdict is already
  // fixed in `loaded`.
  platform::Log::messageReceived().Unsubscribe(token);

  const auto dumpJson = [](const nlohmann::json& j) {
    std::cout << j.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) << "\n";
  };
  // Prints the world as it stands after the load, converted back, so the output shows what this
  // program made of the file and not the file's own contents.
  if (loaded) {
    if (json)
      dumpJson(UnversionedJson::LiveWorldToJson());
    else
      PrintEntities(UnversioningConverter::VersionedToUnversioned().entities);
  } else if (json) {
    dumpJson({{"errors", errors}});
  } else {
    for (const std::string& e : errors) std::cout << e << "\n";
  }
  // `world` is a local, so the active pointer is cleared before it is destroyed.
  platform::ecs::World::SetActive(nullptr);
  return loaded ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App cli{"keelhart-save: inspect and check Keelhart save files."};
  // Exactly one subcommand must be given. That lets both write to the same `file` and `json`, and
  // lets the last line take "not dump" to mean check.
  cli.require_subcommand(1);
  std::string file;
  bool json = false;
  CLI::App* dump = cli.add_subcommand("dump", "Print the version, the type descriptions and every entity");
  dump->add_option("FILE", file, "The save file")->required();
  dump->add_flag("--json", json, "Print JSON");
  CLI::App* check = cli.add_subcommand("check", "Load the file into a fresh world of this program");
  check->add_option("FILE", file, "The save file")->required();
  check->add_flag("--json", json, "Print JSON");
  try {
    cli.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    return cli.exit(e);
  }
  // Keeps log lines from mixing with the printed text or JSON. Check gets its errors through
  // messageReceived instead.
  platform::Log::SetConsoleEnabled(false);
  // Has to precede both commands, since Check converts the file into the types registered here.
  Keelhart::RegisterKeelhartSavedTypes();
  return dump->parsed() ? Dump(file, json) : Check(file, json);
}
