#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace CorvaneTools::ECSGame {

/// Whole-file reads and replacements that never leave a half-written file: the bytes go to a
/// temporary file in the same folder, which is flushed to disk and then renamed over the target.
/// Neither ever blocks on a FIFO or device nor writes through a link planted in the folder.
class AtomicFile {
 public:
  /// False with `error` naming the file and the cause; the old file is then untouched. The
  /// temporary file gets a fresh name and is created exclusively; once the target is replaced,
  /// temporary files that earlier replacements left behind (a crash) are removed.
  static bool Replace(const std::filesystem::path& target, std::span<const uint8_t> bytes, std::string& error);
  /// None with `error` set when the file cannot be opened, is not a regular file (it is opened
  /// without blocking, then checked) or is larger than maxBytes. `cause` gets the errno, or 0.
  static std::optional<std::vector<uint8_t>> ReadAll(const std::filesystem::path& path, std::string& error,
                                                     uint64_t maxBytes = kMaxReadBytes, int* cause = nullptr);
  /// What the names of Replace's temporary files for the target start with.
  static std::filesystem::path TemporaryPrefixFor(const std::filesystem::path& target);
  /// The temporary files of the target that are there now.
  static std::vector<std::filesystem::path> TemporariesOf(const std::filesystem::path& target);

  /// Runs after the temporary file is on disk and before the rename; tests make it stop the
  /// process there to stand for a crash.
  static inline std::function<void(const std::filesystem::path& temporary)> beforeRenameForTests;

  static constexpr uint64_t kMaxReadBytes = uint64_t(1) << 30;
};

}  // namespace CorvaneTools::ECSGame
