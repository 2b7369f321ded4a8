#include "CorvaneTools/ECSGame/Save/Serialization.h"

#include <exception>
#include <optional>

#include "CorvaneTools/ECSGame/ECSUtils.h"
#include "CorvaneTools/ECSGame/Save/AtomicFile.h"
#include "CorvaneTools/ECSGame/Save/DataVersion.h"
#include "CorvaneTools/ECSGame/Save/SaveError.h"
#include "CorvaneTools/ECSGame/Save/SerializationUtils.h"
#include "CorvaneTools/ECSGame/Save/UnversionedWorldData.h"
#include "CorvaneTools/ECSGame/Save/UnversioningConverter.h"
#include "CorvaneTools/services/BuildMode.h"
#include "platform/core/Application.h"
#include "platform/core/Log.h"

namespace CorvaneTools::ECSGame {
namespace {

Serialization::DeveloperSender& Sender() {
  static Serialization::DeveloperSender sender;
  return sender;
}

std::string StackOf(const std::exception& e) {
  if (auto* s = dynamic_cast<const platform::StackError*>(&e)) return s->stackTrace();
  return platform::Log::CurrentStackTrace(2);
}

void LogRaised(const std::exception& e) {
  platform::Log::Error(std::string(e.what()) + " at " + StackOf(e));
  try {
    std::rethrow_if_nested(e);
  } catch (const std::exception& inner) {
    platform::Log::Error("Inner exception:\n" + std::string(inner.what()) + " at " + StackOf(inner));
  } catch (...) {
    platform::Log::Error("Inner exception:\nunknown error");
  }
}

}  // namespace

std::filesystem::path Serialization::path() {
  return platform::Application::persistentDataPath().string() + "/SaveWorld.dat";
}

bool Serialization::SaveWorld() {
  std::optional<UnversionedWorldData> image;
  try {
    image = UnversioningConverter::VersionedToUnversioned();
  } catch (const std::exception& e) {
    platform::Log::Error("Cannot save the world to " + path().string() + ": " + e.what());
    return false;
  }
  return image->SaveVersionIndependant(path());
}

bool Serialization::TryLoadWorld(const MigratedFromTo& onMigratedFromTo) {
  const bool result = TryLoadWorldFrom(path(), onMigratedFromTo);
  if (services::BuildMode::release() && migrationFailing) SendSaveToDeveloper("Broken save");
  return result;
}

bool Serialization::TryLoadWorldFrom(const std::filesystem::path& file, const MigratedFromTo& onMigratedFromTo) {
  migrationFailing = false;
  std::error_code ec;
  if (!std::filesystem::exists(file, ec)) return false;
  bool result = false;
  int32_t savedVersion = 0;
  try {
    std::optional<UnversionedWorldData> image = UnversionedWorldData::LoadVersionIndependant(file);
    if (!image) return false;
    savedVersion = image->meta.version;
    bool converted = false;
    try {
      converted = UnversioningConverter::UnversionedToVersioned(*image);
    } catch (const std::exception&) {
      std::throw_with_nested(SaveError("save file " + file.string() + " does not convert into the current world"));
    }
    if (converted) {
      result = true;
    } else {
      platform::Log::Error("save is invaid, UnversionedToVersioned failed");
      migrationFailing = true;
    }
  } catch (const std::exception& e) {
    LogRaised(e);
    migrationFailing = true;
    result = false;
  }
  const int32_t currentVersion = DataVersion::instance().versionInd();
  if (result && savedVersion != currentVersion && onMigratedFromTo) onMigratedFromTo(savedVersion, currentVersion);
  return result;
}

bool Serialization::saveExists() {
  std::error_code ec;
  return std::filesystem::exists(path(), ec);
}

void Serialization::DeleteSave() {
  std::error_code ec;
  std::filesystem::remove(path(), ec);
  if (ec) platform::Log::Error("Cannot delete " + path().string() + ": " + ec.message());
}

void Serialization::ClearWorld() { ECSUtils::DestroyAllEntities(); }

void Serialization::SendSaveToDeveloper(const std::string& reason) {
  std::string error;
  std::optional<std::vector<uint8_t>> bytes = AtomicFile::ReadAll(path(), error);
  if (!bytes) {
    platform::Log::Error("Cannot send the save to the developers (" + reason + "): " + error);
    return;
  }
  if (!Sender()) {
    platform::Log::Warning("No e-mail sender is configured; the save (" + reason + ") is not sent to the developers");
    return;
  }
  Sender()(reason, SerializationUtils::EncodeToString(*bytes));
}

bool Serialization::ApplySaveFromStr(const std::string& saveStr) {
  std::optional<std::vector<uint8_t>> bytes;
  try {
    bytes = SerializationUtils::DecodeFromString(saveStr);
  } catch (const SaveError& e) {
    platform::Log::Error(std::string("The save text is not Base64, the save at ") + path().string() +
                         " stays as it was: " + e.what());
    return false;
  }
  if (!bytes) {
    platform::Log::Error("The save text is empty, the save at " + path().string() + " stays as it was");
    return false;
  }
  std::string error;
  if (!AtomicFile::Replace(path(), *bytes, error)) {
    platform::Log::Error("Cannot write the save from text: " + error);
    return false;
  }
  return true;
}

void Serialization::SetDeveloperSender(DeveloperSender sender) { Sender() = std::move(sender); }

}  // namespace CorvaneTools::ECSGame
