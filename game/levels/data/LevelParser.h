#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/levels/data/LevelDef.h"

namespace Keelhart::leveldata {

/// Bounds on what a level file may ask for: level files are outside input.
struct LevelLimits {
  static constexpr size_t kMaxFileBytes = 1 << 20;
  static constexpr size_t kMaxLevelFiles = 500;
  static constexpr size_t kMaxRiverPoints = 200;
  static constexpr size_t kMaxObstacles = 200;
  static constexpr size_t kMaxDecorations = 1000;
  static constexpr size_t kMaxCameras = 8;
  static constexpr size_t kMaxTextBytes = 256;
  static constexpr float kMaxCoordinate = 10000;
  static constexpr float kMaxRiverLength = 5000;
  static constexpr float kMinRiverWidth = 8;
  static constexpr float kMaxRiverWidth = 100;
  /// Neighbouring river points closer than this make a degenerate curve.
  static constexpr float kMinPointSpacing = 2;
};

/// A parsed level, or the reason it was refused: "<path>: <field path>: <fault>".
struct LevelParseResult {
  std::optional<LevelDef> level;
  std::string error;
  [[nodiscard]] explicit operator bool() const { return level.has_value(); }
};

/// The valid levels of a folder in file-name order, and one error per file left out.
struct LevelFolderResult {
  std::vector<LevelDef> levels;
  std::vector<std::string> errors;
};

/// Reads one level from its text; `path` names it in the error and becomes its `source`.
[[nodiscard]] LevelParseResult ParseLevel(std::string_view text, const std::string& path);
/// Reads a level file: only a regular file no larger than kMaxFileBytes, opened without blocking.
[[nodiscard]] LevelParseResult LoadLevelFile(const std::string& path);
/// Every "*.json" file of `dir`, in file-name order.
[[nodiscard]] LevelFolderResult LoadLevelFolder(const std::string& dir);

[[nodiscard]] const char* ToString(ObstacleKind kind);
[[nodiscard]] const char* ToString(DecorationKind kind);

}  // namespace Keelhart::leveldata
