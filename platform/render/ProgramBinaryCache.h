#pragma once
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace platform {

/// GL program binaries kept on disk between runs, one file per program. Building a program from
/// source wakes the driver's GLSL compiler, which on Mesa then holds about 7 MB for the rest of
/// the run; a program loaded from its binary never wakes it, and starts faster.
///
/// An entry is keyed by the driver's identity and the program's exact sources, so a driver update
/// or an edited shader simply misses. The files are outside input: one that is damaged or stores
/// another key is reported (naming the file and the fault) and the program is built from source,
/// after which its binary replaces the file.
class ProgramBinaryCache {
 public:
  struct Binary {
    uint32_t format = 0;  ///< the driver's binary format (glGetProgramBinary)
    std::vector<uint8_t> bytes;
  };
  /// Largest file read back; anything bigger is not one of ours.
  static constexpr uint64_t kMaxFileBytes = uint64_t(16) << 20;

  explicit ProgramBinaryCache(std::filesystem::path folder) : folder_(std::move(folder)) {}

  [[nodiscard]] const std::filesystem::path& folder() const { return folder_; }
  /// The file that holds (or would hold) the entry for that key.
  [[nodiscard]] std::filesystem::path PathFor(const std::string& key) const;
  /// The stored binary for the key; nothing when there is none or the file fails its checks, in
  /// which case `fault` says why (empty for a plain miss).
  [[nodiscard]] std::optional<Binary> Load(const std::string& key, std::string& fault) const;
  /// Writes the entry through a temporary file, so a crash mid-write leaves the old file or none;
  /// false with `error` set when it cannot be written.
  bool Store(const std::string& key, const Binary& binary, std::string& error) const;

 private:
  std::filesystem::path folder_;
};

}  // namespace platform
