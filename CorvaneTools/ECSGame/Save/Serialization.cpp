/*
 * Moves the world between memory and one save file, and keeps a save that did not load from being
 * overwritten. Loading runs through LoadFrom, which reads the bytes, converts them into the live
 * world and sorts the result into an Outcome; TryLoadWorld then decides whether to send the file
 * and move it aside. If the move fails, SavingBlocked makes SaveWorld refuse until a new load
 * attempt, a deletion, a save applied from text or a process reset clears it. The sender, the
 * failure run and that flag are shared by the static methods without a lock.
 */
#include "CorvaneTools/ECSGame/Save/Serialization.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <exception>
#include <optional>

#include "CorvaneTools/ECSGame/ECSUtils.h"
#include "CorvaneTools/ECSGame/Save/AtomicFile.h"
#include "CorvaneTools/ECSGame/Save/DataVersion.h"
#include "CorvaneTools/ECSGame/Save/SaveError.h"
#include "CorvaneTools/ECSGame/Save/SavedTypeCatalogue.h"
#include "CorvaneTools/ECSGame/Save/SerializationUtils.h"
#include "CorvaneTools/ECSGame/Save/UnversionedWorldData.h"
#include "CorvaneTools/ECSGame/Save/UnversioningConverter.h"
#include "CorvaneTools/settings/BuildMode.h"
#include "platform/core/Application.h"
#include "platform/core/Clock.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/ProcessState.h"

namespace CorvaneTools::ECSGame {
namespace {

Serialization::DeveloperSender& Sender() {
  static Serialization::DeveloperSender sender;
  return sender;
}

// A StackError knows where it was raised. For other exceptions the current stack is the best
// available, and it shows where the error was caught.
std::string StackOf(const std::exception& e) {
  if (auto* s = dynamic_cast<const platform::StackError*>(&e)) return s->stackTrace();
  return platform::Log::CurrentStackTrace(2);
}

/// The error's own message and stack come first; `context` follows them.
void LogRaised(const std::exception& e, const std::string& context) {
  platform::Log::Error(std::string(e.what()) + " at " + StackOf(e) + "\n" + context);
  // rethrow_if_nested does nothing when e carries no inner exception. One level is unwrapped: an
  // exception nested inside the inner one is not logged.
  try {
    std::rethrow_if_nested(e);
  } catch (const std::exception& inner) {
    platform::Log::Error("Inner exception:\n" + std::string(inner.what()) + " at " + StackOf(inner));
  } catch (...) {
    platform::Log::Error("Inner exception:\nunknown error");
  }
}

enum class Outcome { NoFile, Loaded, Unreadable, Broken };

struct Attempt {
  Outcome outcome = Outcome::NoFile;
  /// For a file that did not load: the cause, for the line that says where the file went.
  std::string why;
};

/// Saves fail in runs (a full disk fails every autosave until space is freed): the first failure
/// of a run is logged, the rest are counted, and the first save that works again says so.
struct SaveFailures {
  std::filesystem::path file;
  long long count = 0;
};

SaveFailures& Failures() {
  static SaveFailures failures;
  return failures;
}

void ReportSave(const std::filesystem::path& file, bool saved, const std::string& error) {
  SaveFailures& failures = Failures();
  // A different path starts a new run, so failures at one file do not silence the first failure at
  // another.
  if (failures.file != file) failures = {file, 0};
  if (saved) {
    if (failures.count > 0)
      platform::Log::Info("The world is saved to " + file.string() + " again after " + std::to_string(failures.count) +
                          " failed saves");
    failures.count = 0;
    return;
  }
  // The count is tested before it is raised. With three failures and then a success, the first
  // logs the error, the next two only count, and the success reports 3 failed saves.
  if (failures.count++ == 0) platform::Log::Error(error + " (later failures are not logged until a save works again)");
}

/// Set while a save that failed to load sits at the save path and could not be moved aside.
bool& SavingBlocked() {
  static bool blocked = false;
  return blocked;
}

// A blocked save, a run of failures and a developer sender belong to the run that met them.
const bool g_saveReset = platform::ProcessState::RegisterLastingReset("saving", [] {
  Serialization::migrationFailing = false;
  Sender() = nullptr;
  Failures() = {};
  SavingBlocked() = false;
});

// The running engine's clock is preferred, with the system clock as the fallback when no engine
// exists. The fields run from year to second at fixed width, so sorting the stamps as text sorts
// them by time.
std::string UtcStamp() {
  const platform::Engine* engine = platform::Engine::CurrentOrNull();
  const int64_t ticks = engine ? engine->UtcNowTicks() : platform::SystemUtcClock().UtcNowTicks();
  const std::time_t seconds = std::time_t((ticks - platform::kUnixEpochTicks) / platform::kTicksPerSecond);
  std::tm utc{};
  ::gmtime_r(&seconds, &utc);
  char text[32];
  std::strftime(text, sizeof text, "%Y%m%dT%H%M%SZ", &utc);
  return text;
}

/// Renames without replacing anything at the new name; false with errno set when it did not.
bool RenameNoReplace(const std::filesystem::path& from, const std::filesystem::path& to) {
#ifdef RENAME_NOREPLACE
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  // EINVAL and ENOSYS mean that the flag or the call is unsupported, so the fallback below is
  // tried. Other errors, EEXIST among them, are real answers and go to the caller in errno.
  if (errno != EINVAL && errno != ENOSYS) return false;
#endif
  // A file system (or a C library, as a page's) without the flag: the check and the rename are not atomic, but only this
  // process writes the folder.
  struct stat info {};
  // lstat does not follow links, so even a dangling link counts as a taken name. EEXIST is set by
  // hand to give KeepAside the same signal as renameat2.
  if (::lstat(to.c_str(), &info) == 0) {
    errno = EEXIST;
    return false;
  }
  return ::rename(from.c_str(), to.c_str()) == 0;
}

/// Moves the save that failed to load out of the way of the next save, keeping the newest few.
void KeepAside(const std::filesystem::path& file, const std::string& why) {
  const std::string base = file.string() + ".broken-" + UtcStamp();
  std::filesystem::path kept;
  int cause = 0;
  // Two saves set aside in the same second would share a name, so the second gets "-2", then "-3",
  // up to "-100". Only a taken name is worth another try; a different error ends the loop.
  for (int n = 1; n <= 100; ++n) {
    const std::filesystem::path candidate = n == 1 ? base : base + "-" + std::to_string(n);
    if (RenameNoReplace(file, candidate)) {
      kept = candidate;
      break;
    }
    cause = errno;
    if (cause != EEXIST) break;
  }
  // Reached when the rename failed outright or all 100 names were taken. The bad save is still at
  // the save path, so saving is blocked to avoid replacing it.
  if (kept.empty()) {
    SavingBlocked() = true;
    platform::Log::Error("The save " + file.string() + " could not be loaded (" + why +
                         ") and cannot be moved aside (" + std::strerror(cause) +
                         "); the game starts fresh and does not save, so that it stays as it is");
    return;
  }
  platform::Log::Warning("The save " + file.string() + " could not be loaded (" + why + "); it is kept as " +
                         kept.string() + " and the game starts fresh");
  std::vector<std::filesystem::path> all = Serialization::BrokenSaves();
  // The list is oldest first and includes the file just moved. With five files and three to keep,
  // indexes 0 and 1 are removed and 2 + 3 < 5 stops the loop. Adding on the left avoids the
  // unsigned wrap that all.size() - 3 would give for a shorter list.
  for (size_t i = 0; i + Serialization::kKeptBrokenSaves < all.size(); ++i) {
    std::error_code ec;
    std::filesystem::remove(all[i], ec);
  }
}

// Unreadable covers a file that could not be read or whose header check differs; Broken covers one
// that failed later, in conversion or in the singleton check. The callers set migrationFailing for
// Broken alone.
Attempt LoadFrom(const std::filesystem::path& file, const Serialization::MigratedFromTo& onMigratedFromTo,
                 const Serialization::HasController& hasController) {
  struct stat info {};
  if (::stat(file.c_str(), &info) != 0) {
    if (errno == ENOENT) return {Outcome::NoFile, {}};
    // A folder it may not enter, a loop of links: the file may well be there.
    const std::string why = std::string("cannot look up ") + file.string() + ": " + std::strerror(errno);
    platform::Log::Error("The save cannot be loaded: " + why);
    return {Outcome::Unreadable, why};
  }
  std::string error;
  int cause = 0;
  std::optional<std::vector<uint8_t>> bytes = AtomicFile::ReadAll(file, error, AtomicFile::kMaxReadBytes, &cause);
  if (!bytes) {
    // The file can vanish between the stat and the read; that counts as having no save, not as an
    // error.
    if (cause == ENOENT) return {Outcome::NoFile, {}};
    platform::Log::Error("The save cannot be loaded: " + error);
    return {Outcome::Unreadable, error};
  }
  const std::string context = "while loading the save file " + file.string();
  try {
    std::optional<UnversionedWorldData> image = UnversionedWorldData::FromBytes(std::move(*bytes));
    if (!image) return {Outcome::Unreadable, "the check value of its version header differs"};
    if (!UnversioningConverter::UnversionedToVersioned(*image)) {
      platform::Log::Error("save is invaid, UnversionedToVersioned failed");
      return {Outcome::Broken, "it does not convert into the current world"};
    }
    // This must follow the conversion, because MissingSingletons counts entities in the live
    // world. Every missing singleton is logged, but only the first becomes the cause.
    if (hasController) {
      const std::vector<std::string> missing = Serialization::MissingSingletons(hasController);
      for (const std::string& m : missing) platform::Log::Error("save is invaid: " + m);
      if (!missing.empty()) return {Outcome::Broken, missing.front()};
    }
    const int32_t currentVersion = DataVersion::instance().versionInd();
    // The callback runs inside the try block, so a std::exception thrown by it turns the attempt
    // into Broken, although the world has already converted.
    if (image->meta.version != currentVersion && onMigratedFromTo) onMigratedFromTo(image->meta.version, currentVersion);
    return {Outcome::Loaded, {}};
  } catch (const std::exception& e) {
    LogRaised(e, context);
    return {Outcome::Broken, e.what()};
  }
}

}  // namespace

std::filesystem::path Serialization::path() {
  return platform::Application::persistentDataPath().string() + "/SaveWorld.dat";
}

bool Serialization::SaveWorld() {
  const std::filesystem::path file = path();
  if (SavingBlocked()) {
    ReportSave(file, false, "Not saving: the save at " + file.string() +
                                " failed to load and could not be moved aside, so it is kept as it is");
    return false;
  }
  std::string error;
  bool saved = false;
  // A thrown error and a false return both end up in error, so ReportSave counts them alike and
  // callers see false for either.
  try {
    saved = UnversioningConverter::VersionedToUnversioned().SaveVersionIndependant(file, error);
  } catch (const std::exception& e) {
    error = e.what();
  }
  ReportSave(file, saved, saved ? std::string() : "Cannot save the world to " + file.string() + ": " + error);
  return saved;
}

bool Serialization::TryLoadWorld(const MigratedFromTo& onMigratedFromTo, const HasController& hasController) {
  // A block left by an earlier attempt is lifted first; KeepAside sets it again if this save also
  // fails to load and cannot be moved.
  SavingBlocked() = false;
  migrationFailing = false;
  const Attempt attempt = LoadFrom(path(), onMigratedFromTo, hasController);
  migrationFailing = attempt.outcome == Outcome::Broken;
  // Sending must come before KeepAside, since SendSaveToDeveloper reads the file at path() and the
  // move takes it away. An Unreadable save is moved aside but not sent.
  if (services::BuildMode::release() && migrationFailing) SendSaveToDeveloper("Broken save");
  if (attempt.outcome == Outcome::Unreadable || attempt.outcome == Outcome::Broken) KeepAside(path(), attempt.why);
  return attempt.outcome == Outcome::Loaded;
}

// SavingBlocked is left alone here, because loading another file says nothing about the one at
// path().
bool Serialization::TryLoadWorldFrom(const std::filesystem::path& file, const MigratedFromTo& onMigratedFromTo,
                                     const HasController& hasController) {
  migrationFailing = false;
  const Attempt attempt = LoadFrom(file, onMigratedFromTo, hasController);
  migrationFailing = attempt.outcome == Outcome::Broken;
  return attempt.outcome == Outcome::Loaded;
}

std::vector<std::string> Serialization::MissingSingletons(const HasController& hasController) {
  std::vector<std::string> missing;
  for (const SavedStructType* t : SavedTypeCatalogue::Current().componentTypes()) {
    // typeid(void) marks a component without a singleton rule. hasController is called unchecked,
    // so it must not be empty; LoadFrom tests it before calling.
    if (t->singletonOf == typeid(void) || !hasController(t->singletonOf)) continue;
    const platform::ecs::TypeIndex type[] = {t->storeType};
    const size_t count = ECSUtils::manager().GetEntitiesWith(type).size();
    if (count == 1) continue;
    missing.push_back(count == 0 ? "the world has no entity with " + t->fullName + ", which " + t->singletonOfName +
                                       " needs exactly one of"
                                 : "the world has " + std::to_string(count) + " entities with " + t->fullName +
                                       ", where " + t->singletonOfName + " needs exactly one");
  }
  return missing;
}

std::vector<std::filesystem::path> Serialization::BrokenSaves() {
  const std::filesystem::path file = path();
  const std::string prefix = file.filename().string() + ".broken-";
  std::vector<std::filesystem::path> found;
  std::error_code ec;
  // A folder that cannot be opened gives an empty list, and an error midway ends the loop with
  // what was found so far. rfind with position 0 tests whether the name starts with the prefix.
  for (std::filesystem::directory_iterator it(file.parent_path(), ec), end; !ec && it != end; it.increment(ec))
    if (it->path().filename().string().rfind(prefix, 0) == 0) found.push_back(it->path());
  // The names carry the time, so their order is the order in which they were kept.
  std::sort(found.begin(), found.end());
  return found;
}

bool Serialization::saveExists() {
  std::error_code ec;
  // The error_code overload reports false instead of throwing when the lookup fails.
  return std::filesystem::exists(path(), ec);
}

void Serialization::DeleteSave() {
  // The block protects the file that is now to be deleted, so it is lifted. Removing a file that
  // does not exist sets no error and logs nothing.
  SavingBlocked() = false;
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
  // An empty std::function throws when called, so the unset sender is caught here. The file is
  // read first, so a failed read is reported even without a sender.
  if (!Sender()) {
    platform::Log::Warning("No e-mail sender is configured; the save (" + reason + ") is not sent to the developers");
    return;
  }
  Sender()(reason, SerializationUtils::EncodeToString(*bytes));
}

bool Serialization::ApplySaveFromStr(const std::string& saveStr) {
  std::optional<std::vector<uint8_t>> bytes;
  try {
    // Text that is not Base64 throws, while empty text gives no value, hence the two separate
    // checks. The decoded bytes are not checked as a save here; a bad one shows up at the next
    // load.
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
  // The file the block protected has been replaced on purpose, so saving may resume. After a
  // failed write the block stays as it was.
  SavingBlocked() = false;
  return true;
}

// Passing an empty function turns sending off again.
void Serialization::SetDeveloperSender(DeveloperSender sender) { Sender() = std::move(sender); }

}  // namespace CorvaneTools::ECSGame
