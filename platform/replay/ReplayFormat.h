#pragma once
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <nlohmann/json.hpp>

// The recording file of a run (docs/replay-format.md): a magic, then records of a type byte, a
// length and a payload. Written append-only as the run goes; read whole, checked, then played.
namespace platform::replay {

inline constexpr char kMagic[8] = {'K', 'H', 'R', 'E', 'P', 'L', 'A', 'Y'};
inline constexpr uint16_t kFormatVersion = 1;

/// Limits a reader holds any file to, so that a hostile one costs bounded memory and time.
inline constexpr size_t kMaxFileBytes = 256u << 20;
inline constexpr size_t kMaxHeaderBytes = 64u << 10;
inline constexpr size_t kMaxCapturedFileBytes = 64u << 20;
inline constexpr size_t kMaxFrameBytes = 1u << 20;
inline constexpr size_t kMaxTextBytes = 256;
inline constexpr size_t kMaxClipboardBytes = 512u << 10;
inline constexpr int64_t kMaxFrameDeltaUs = 3600ll * 1'000'000;             // an hour
inline constexpr int64_t kMaxUtcStepMs = 10ll * 366 * 24 * 3600 * 1000;     // ten years
inline constexpr int kMaxScreenSide = 16384;

enum class RecordType : uint8_t { Header = 'H', File = 'D', Frame = 'F', Checkpoint = 'C', End = 'E' };

/// What identifies the build that made a recording.
struct BuildIdentity {
  std::string version;
  std::string buildNumber;
  std::string commit;  ///< with "+dirty" when the tree had changes
  std::string date;
  /// The same code: version and commit agree (the configure day may differ).
  [[nodiscard]] bool SameCode(const BuildIdentity& other) const { return version == other.version && commit == other.commit; }
  /// "0.1.0(411) c1f8a327fa+dirty 03.01.27"
  [[nodiscard]] std::string Text() const;
};

/// Everything a run started from, apart from the captured files.
struct ReplayHeader {
  BuildIdentity build;
  uint64_t seed = 0;
  /// The fixed frame delta of the run; none: each frame carries its measured delta.
  std::optional<double> fixedDelta;
  int64_t startUtcMs = 0;  ///< the wall clock (UTC, ms since the Unix epoch) at the start
  glm::ivec2 screen{540, 960};
  /// The game's own start options: names to strings, numbers or booleans.
  nlohmann::json options = nlohmann::json::object();
  /// Shipped data files the run read (settings, levels) by name, with a hash of their content.
  std::map<std::string, std::string> pins;
};

/// A file of the data folder as the run found it at its start.
struct CapturedFile {
  std::string name;  ///< a plain file name, no folders
  std::vector<uint8_t> bytes;
};

/// One event of a frame, in the order it happened. Positions are exact screen pixels of the
/// screen size in force (the start's, then the latest ScreenSize event): a replay on another size
/// scales them, so that what counts is the fraction of the screen.
struct ReplayEvent {
  enum class Kind : uint8_t {
    TouchDown = 1, TouchMove, TouchUp, TouchCancel,     // id, position | id
    MouseMove, MouseButton, MouseWheel, MouseLeave,     // position | id, down | x, y as whole steps | -
    KeyDown, KeyUp, Text,                               // key | key | text
    Focus,                                              // down: focused
    ScreenSize,                                         // x, y: pixels
    Clipboard,                                          // down: there was text; text
  };
  Kind kind = Kind::TouchDown;
  int32_t id = 0;
  glm::vec2 position{0.0f};
  int32_t x = 0, y = 0;
  bool down = false;
  int32_t key = 0;
  std::string text;
  bool operator==(const ReplayEvent&) const = default;
};

struct ReplayFrame {
  int64_t deltaUs = 0;     ///< 0 with a fixed delta
  int64_t utcDeltaMs = 0;  ///< the wall clock's step since the previous frame
  std::vector<ReplayEvent> events;
};

struct Checkpoint {
  long long frame = 0;
  uint64_t stateHash = 0;
};

/// A recorded position on a replay's screen: the same where the sizes agree, scaled where not.
[[nodiscard]] float ScalePosition(float recorded, int recordedSide, int side);

/// Content hash used for pins: FNV-1a 64 as 16 hex digits.
[[nodiscard]] std::string ContentHash(std::span<const uint8_t> bytes);

/// A plain file name a recording may carry: letters, digits, '.', '_', '-', at most 64, not
/// starting with a dot.
[[nodiscard]] bool IsPlainFileName(const std::string& name);

namespace detail {
void PutVarint(std::vector<uint8_t>& out, uint64_t v);
void PutSigned(std::vector<uint8_t>& out, int64_t v);
void PutU64(std::vector<uint8_t>& out, uint64_t v);
void PutU32(std::vector<uint8_t>& out, uint32_t v);
void PutFloat(std::vector<uint8_t>& out, float v);
/// Appends a record: type, payload length, payload.
void PutRecord(std::vector<uint8_t>& out, RecordType type, const std::vector<uint8_t>& payload);
void EncodeFrame(std::vector<uint8_t>& payload, const ReplayFrame& frame);
std::vector<uint8_t> EncodeHeader(const ReplayHeader& header);
std::vector<uint8_t> EncodeFile(const CapturedFile& file);
}  // namespace detail

}  // namespace platform::replay
