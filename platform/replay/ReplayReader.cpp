/*
 * Loads a recording, checks it from front to back, and then hands out its frames one at a time.
 * ReadRecordingFile reads the bytes, ReadRecording runs a Scanner over them, and FrameCursor::Next
 * later decodes frames from those same bytes. The scan and the cursor share Payload and
 * DecodeFrame, so the cursor leans on checks the scan has made. Broken content is thrown as a
 * Fault and becomes an error message, whereas a recording cut off after its start checkpoint is
 * still accepted, with the cut described in its truncation text.
 */
#include "platform/replay/ReplayReader.h"

#include <boost/crc.hpp>
#include <algorithm>
#include <bit>
#include <cmath>
#include <fstream>
#include <set>

namespace platform::replay {
namespace {

// The mark plus two version bytes: 8 + 2 = 10, which is where the header record must begin.
constexpr size_t kMagicBytes = sizeof kMagic + 2;
constexpr int kMaxFingerId = 31;
// The fault text in Scanner::Record spells out this number, so the two must change together.
constexpr size_t kMaxCapturedFiles = 16;
constexpr size_t kMaxPins = 4096;
// In bytes; holds for the build texts, text options and pin names.
constexpr size_t kMaxJsonString = 1024;

/// A fault at a byte of the file.
struct Fault {
  // Counted from the start of the whole recording, not of the record.
  size_t at;
  std::string what;
};

/// Reads the payload of one record; running past its end is a fault at that byte.
class Payload {
 public:
  // Keeps a reference, so the bytes must outlive the payload. The caller guarantees begin <= end
  // <= bytes.size(); the reads below check against end alone.
  Payload(const std::vector<uint8_t>& bytes, size_t begin, size_t end) : bytes_(bytes), at_(begin), end_(end) {}
  [[nodiscard]] bool done() const { return at_ == end_; }
  [[nodiscard]] size_t at() const { return at_; }
  [[nodiscard]] size_t left() const { return end_ - at_; }
  uint8_t U8() {
    if (at_ >= end_) throw Fault{at_, "the record ends in the middle of a value"};
    return bytes_[at_++];
  }
  uint64_t Varint() {
    const size_t start = at_;
    uint64_t v = 0;
    // The inverse of PutVarint: AC 02 gives 0x2c + (2 << 7) = 300. Ten bytes at most, since shift
    // runs from 0 to 63.
    for (int shift = 0; shift < 64; shift += 7) {
      const uint8_t b = U8();
      v |= static_cast<uint64_t>(b & 0x7f) << shift;
      if (!(b & 0x80)) {
        // The tenth byte has room for one bit; a larger value would be shifted out and lost, so it
        // counts as too long.
        if (shift == 63 && b > 1) break;
        return v;
      }
    }
    throw Fault{start, "a number longer than 64 bits"};
  }
  int64_t Signed() {
    const uint64_t z = Varint();
    // Undoes PutSigned: 5 splits into 2 and a set low bit, and 2 ^ -1 is -3.
    return static_cast<int64_t>(z >> 1) ^ -static_cast<int64_t>(z & 1);
  }
  uint64_t Fixed(int bytes) {
    uint64_t v = 0;
    // Lowest byte first, matching PutU32 and PutU64 on machines of either byte order.
    for (int i = 0; i < bytes; ++i) v |= static_cast<uint64_t>(U8()) << (8 * i);
    return v;
  }
  /// A varint that must lie in [lo, hi]; `what` names it in the fault.
  int64_t SignedIn(int64_t lo, int64_t hi, const char* what) {
    // Remembered before reading so that the fault points at the number's first byte rather than
    // past it.
    const size_t start = at_;
    const int64_t v = Signed();
    if (v < lo || v > hi) throw Fault{start, std::string(what) + " " + std::to_string(v) + " is out of range"};
    return v;
  }
  uint64_t VarintUpTo(uint64_t hi, const char* what) {
    const size_t start = at_;
    const uint64_t v = Varint();
    if (v > hi) throw Fault{start, std::string(what) + " " + std::to_string(v) + " is out of range"};
    return v;
  }
  std::string Bytes(size_t n) {
    // Compared with what is left, not as at_ + n, which could wrap for a huge n. It also comes
    // before the string is allocated.
    if (n > left()) throw Fault{at_, "the record ends in the middle of a value"};
    std::string s(bytes_.begin() + static_cast<std::ptrdiff_t>(at_), bytes_.begin() + static_cast<std::ptrdiff_t>(at_ + n));
    at_ += n;
    return s;
  }

 private:
  const std::vector<uint8_t>& bytes_;
  // at_ never passes end_, which keeps left() from wrapping below zero.
  size_t at_, end_;
};

/// Pixels of at most a few screens off the screen's edge.
glm::vec2 Position(Payload& p) {
  glm::vec2 v;
  for (int i = 0; i < 2; ++i) {
    const size_t at = p.at();
    v[i] = std::bit_cast<float>(static_cast<uint32_t>(p.Fixed(4)));
    // The limit is 4 * 16384 = 65536 pixels to either side of zero. NaN needs the separate finite
    // test because it compares false with the limit and would slip by.
    if (!std::isfinite(v[i]) || std::abs(v[i]) > 4.0f * kMaxScreenSide) throw Fault{at, "a position off every screen"};
  }
  return v;
}

// The inverse of EncodeFrame, used both to check a frame during the scan and to fill one for the
// player. Throws a Fault at the offending value, which may leave the frame partly filled.
void DecodeFrame(Payload& p, ReplayFrame& frame, bool fixedDelta) {
  using K = ReplayEvent::Kind;
  const size_t deltaAt = p.at();
  frame.deltaUs = static_cast<int64_t>(p.VarintUpTo(kMaxFrameDeltaUs, "the frame delta (us)"));
  // The header's delta rules such a run, so a second, measured one would contradict it.
  if (fixedDelta && frame.deltaUs != 0) throw Fault{deltaAt, "a frame delta in a recording with a fixed delta"};
  frame.utcDeltaMs = p.SignedIn(-kMaxUtcStepMs, kMaxUtcStepMs, "the wall clock's step (ms)");
  // Callers reuse one frame object, and without this the events of earlier frames would pile up in
  // it.
  frame.events.clear();
  // Events carry no count; they run to the end of the payload, so a payload cut inside an event
  // faults in U8 or Bytes.
  while (!p.done()) {
    const size_t at = p.at();
    ReplayEvent e;
    const uint8_t kind = p.U8();
    // Tested before the cast, and relies on the kinds being numbered without gaps. A kind added
    // after Clipboard needs the upper bound moved and a case below.
    if (kind < static_cast<uint8_t>(K::TouchDown) || kind > static_cast<uint8_t>(K::Clipboard))
      throw Fault{at, "unknown input event kind " + std::to_string(kind)};
    e.kind = static_cast<K>(kind);
    // Insists on exactly 0 or 1, as EncodeFrame writes them.
    auto flag = [&] {
      const size_t flagAt = p.at();
      const uint8_t b = p.U8();
      if (b > 1) throw Fault{flagAt, "a flag that is neither 0 nor 1"};
      return b == 1;
    };
    switch (e.kind) {
      case K::TouchDown:
      case K::TouchMove:
      case K::TouchUp:
        e.id = static_cast<int32_t>(p.SignedIn(-1, kMaxFingerId, "finger id"));
        e.position = Position(p);
        break;
      case K::TouchCancel: e.id = static_cast<int32_t>(p.SignedIn(-1, kMaxFingerId, "finger id")); break;
      case K::MouseMove: e.position = Position(p); break;
      case K::ScreenSize:
        e.x = static_cast<int32_t>(p.VarintUpTo(kMaxScreenSide, "screen width"));
        e.y = static_cast<int32_t>(p.VarintUpTo(kMaxScreenSide, "screen height"));
        // The varint limit rules out sizes that are too large but lets 0 through, and
        // ScalePosition would not scale from a side of 0.
        if (e.x < 1 || e.y < 1) throw Fault{at, "an empty screen"};
        break;
      case K::MouseWheel:
        e.x = static_cast<int32_t>(p.SignedIn(-1'000'000, 1'000'000, "wheel step"));
        e.y = static_cast<int32_t>(p.SignedIn(-1'000'000, 1'000'000, "wheel step"));
        break;
      case K::MouseButton:
        e.id = static_cast<int32_t>(p.SignedIn(-1, 7, "mouse button"));
        e.down = flag();
        break;
      case K::Focus: e.down = flag(); break;
      case K::MouseLeave: break;
      case K::KeyDown:
      // The range is the whole of int32_t, so the cast loses nothing.
      case K::KeyUp: e.key = static_cast<int32_t>(p.SignedIn(INT32_MIN, INT32_MAX, "key code")); break;
      case K::Text: e.text = p.Bytes(p.VarintUpTo(kMaxTextBytes, "text length")); break;
      case K::Clipboard:
        e.down = flag();
        e.text = p.Bytes(p.VarintUpTo(kMaxClipboardBytes, "clipboard text length"));
        // EncodeFrame writes a length even when there was no text, so it must be 0 here.
        if (!e.down && !e.text.empty()) throw Fault{at, "clipboard text where there was none"};
        break;
    }
    frame.events.push_back(std::move(e));
  }
}

// Throws plain text instead of a Fault because a JSON value has no byte position here;
// Scanner::Record adds the position. A missing key is an error, an empty string is not.
std::string JsonString(const nlohmann::json& j, const char* key) {
  const auto it = j.find(key);
  if (it == j.end() || !it->is_string()) throw std::string("'") + key + "' is missing or not text";
  std::string s = it->get<std::string>();
  if (s.size() > kMaxJsonString) throw std::string("'") + key + "' is too long";
  return s;
}

ReplayHeader DecodeHeader(const std::string& text) {
  // The last argument turns off parse exceptions; bad JSON comes back as a discarded value
  // instead.
  const nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
  if (j.is_discarded() || !j.is_object()) throw std::string("the header is not a JSON object");
  ReplayHeader h;
  const auto build = j.find("build");
  if (build == j.end() || !build->is_object()) throw std::string("'build' is missing");
  h.build = {JsonString(*build, "version"), JsonString(*build, "buildNumber"), JsonString(*build, "commit"),
             JsonString(*build, "date")};
  const auto seed = j.find("seed");
  // Negative and fractional numbers fail this test, and so does a number too large for 64 bits,
  // which the parser stores as floating point.
  if (seed == j.end() || !seed->is_number_unsigned()) throw std::string("'seed' is missing or not a whole number");
  h.seed = seed->get<uint64_t>();
  const auto fixed = j.find("fixedDelta");
  if (fixed == j.end()) throw std::string("'fixedDelta' is missing");
  if (!fixed->is_null()) {
    if (!fixed->is_number()) throw std::string("'fixedDelta' is not a number");
    const double dt = fixed->get<double>();
    // In seconds. Zero is refused since time would stand still, and the top of 3600 equals the
    // hour kMaxFrameDeltaUs allows a measured frame.
    if (!std::isfinite(dt) || dt <= 0 || dt > 3600) throw std::string("'fixedDelta' is out of range");
    h.fixedDelta = dt;
  }
  const auto utc = j.find("startUtcMs");
  if (utc == j.end() || !utc->is_number_integer()) throw std::string("'startUtcMs' is missing or not a whole number");
  h.startUtcMs = utc->get<int64_t>();
  // Within the years 1..9999, as the engine's tick clock counts them.
  if (h.startUtcMs < -62'135'596'800'000ll || h.startUtcMs > 253'402'300'799'000ll)
    throw std::string("'startUtcMs' is out of range");
  const auto screen = j.find("screen");
  if (screen == j.end() || !screen->is_array() || screen->size() != 2 || !(*screen)[0].is_number_integer() ||
      !(*screen)[1].is_number_integer())
    throw std::string("'screen' is not [width, height]");
  const int64_t w = (*screen)[0].get<int64_t>(), ht = (*screen)[1].get<int64_t>();
  if (w < 1 || ht < 1 || w > kMaxScreenSide || ht > kMaxScreenSide)
    throw std::string("'screen' is out of range");
  // Narrowed after the range check, so both sides fit an int.
  h.screen = {static_cast<int>(w), static_cast<int>(ht)};
  const auto options = j.find("options");
  if (options == j.end() || !options->is_object()) throw std::string("'options' is missing");
  for (const auto& [key, value] : options->items()) {
    // The library counts null as primitive, so it has to be excluded by name; arrays and objects
    // fail the first test.
    if (!value.is_primitive() || value.is_null()) throw "option '" + key + "' is not a text, number or flag";
    if (value.is_string() && value.get<std::string>().size() > kMaxJsonString) throw "option '" + key + "' is too long";
  }
  h.options = *options;
  const auto pins = j.find("pins");
  if (pins == j.end() || !pins->is_object()) throw std::string("'pins' is missing");
  if (pins->size() > kMaxPins) throw std::string("too many pins");
  for (const auto& [name, hash] : pins->items()) {
    // ContentHash gives 16 characters; up to 64 are accepted, and the content is not checked for
    // being hex.
    if (!hash.is_string() || name.size() > kMaxJsonString || hash.get<std::string>().size() > 64)
      throw "pin '" + name + "' is not a name and a hash";
    h.pins[name] = hash.get<std::string>();
  }
  return h;
}

// Walks the records once, filling the recording it was given. It reads that recording's own bytes
// by reference, so they must not be moved or resized during the scan.
class Scanner {
 public:
  explicit Scanner(Recording& r) : r_(r), bytes_(r.bytes) {}

  void Scan() {
    // Compares as many bytes as exist, so a file holding just "KHR" is reported as truncated at
    // byte 3 and not as something else. An empty one would match trivially and is therefore tested
    // separately.
    const size_t marked = std::min(bytes_.size(), sizeof kMagic);
    if (!std::equal(bytes_.begin(), bytes_.begin() + static_cast<std::ptrdiff_t>(marked), std::begin(kMagic)) ||
        bytes_.empty())
      throw Fault{0, "not a recording (no KHREPLAY mark at its start)"};
    if (bytes_.size() < kMagicBytes) throw Fault{bytes_.size(), "truncated in its start"};
    // Lowest byte first: 01 00 is version 1.
    const unsigned version = bytes_[8] | (bytes_[9] << 8);
    if (version != kFormatVersion)
      throw Fault{8, "format version " + std::to_string(version) + ", this build reads version " +
                         std::to_string(kFormatVersion)};
    size_t at = kMagicBytes;
    bool started = false;  // the start checkpoint has been read
    while (at < bytes_.size()) {
      const size_t recordAt = at;
      const uint8_t type = bytes_[at++];
      uint64_t length = 0;
      bool lengthRead = false;
      // Read by hand rather than through Payload, because running out of bytes here can mean a run
      // that was cut off, which is not a fault.
      for (int shift = 0; shift < 64 && at < bytes_.size(); shift += 7) {
        const uint8_t b = bytes_[at++];
        length |= static_cast<uint64_t>(b & 0x7f) << shift;
        if (!(b & 0x80)) {
          lengthRead = true;
          break;
        }
        if (shift >= 56) throw Fault{recordAt, "a record length longer than 64 bits"};
      }
      // Compared with the bytes that remain, since adding a huge length to the position could
      // wrap.
      if (!lengthRead || length > bytes_.size() - at) {
        if (!started) throw Fault{recordAt, "truncated in its start (the header, files and first checkpoint)"};
        // Past the start checkpoint a cut is noted and the scan ends normally, so the frames
        // before it stay playable. Those after the last checkpoint have been decoded but not
        // covered by a checksum.
        r_.truncation = "cut off at byte " + std::to_string(recordAt) + " after frame " + std::to_string(r_.frames) +
                        " (" + std::to_string(bytes_.size() - recordAt) + " bytes of an unfinished record)";
        return;
      }
      const size_t end = at + static_cast<size_t>(length);
      // The first checkpoint sets started through the reference, which opens the way for frames
      // and closes it for captured files.
      Record(static_cast<RecordType>(type), recordAt, at, end, started);
      at = end;
      if (type == static_cast<uint8_t>(RecordType::End) && at != bytes_.size())
        throw Fault{at, std::to_string(bytes_.size() - at) + " bytes after the end record"};
    }
    // An end record does not set started, so a recording with an end but no start checkpoint also
    // lands here.
    if (!started) throw Fault{bytes_.size(), "truncated in its start (the header, files and first checkpoint)"};
    if (!r_.end) r_.truncation = "no end record after frame " + std::to_string(r_.frames) + ": the run was cut off";
  }

 private:
  void Limit(size_t recordAt, size_t length, size_t limit, const char* what) {
    if (length > limit)
      throw Fault{recordAt, std::string(what) + " of " + std::to_string(length) + " bytes, more than the " +
                                std::to_string(limit) + " a recording may hold"};
  }

  // Takes one whole record and enforces the order: header, captured files, start checkpoint, then
  // frames and checkpoints, then the end. Each case checks the order and the size before it
  // decodes the payload.
  void Record(RecordType type, size_t recordAt, size_t begin, size_t end, bool& started) {
    Payload p(bytes_, begin, end);
    switch (type) {
      case RecordType::Header: {
        if (headerRead_ || recordAt != kMagicBytes) throw Fault{recordAt, "a header that is not the first record"};
        Limit(recordAt, end - begin, kMaxHeaderBytes, "a header");
        try {
          r_.header = DecodeHeader(p.Bytes(end - begin));
        } catch (const std::string& why) {
          throw Fault{begin, "bad header: " + why};
        }
        headerRead_ = true;
        return;
      }
      case RecordType::File: {
        if (!headerRead_ || started) throw Fault{recordAt, "a captured file outside the start"};
        // The extra 80 bytes make room for the name and its length, at most 64 + 1 when written by
        // EncodeFile.
        Limit(recordAt, end - begin, kMaxCapturedFileBytes + 80, "a captured file");
        const size_t nameAt = p.at();
        CapturedFile f;
        f.name = p.Bytes(p.VarintUpTo(64, "file name length"));
        if (!IsPlainFileName(f.name)) throw Fault{nameAt, "captured file name '" + f.name + "' is not a plain file name"};
        if (!names_.insert(f.name).second) throw Fault{nameAt, "captured file '" + f.name + "' appears twice"};
        if (r_.files.size() == kMaxCapturedFiles) throw Fault{recordAt, "more than 16 captured files"};
        // The reader stands just behind the name, and the rest of the payload is the content,
        // which may be empty.
        f.bytes.assign(bytes_.begin() + static_cast<std::ptrdiff_t>(p.at()), bytes_.begin() + static_cast<std::ptrdiff_t>(end));
        r_.files.push_back(std::move(f));
        return;
      }
      case RecordType::Frame: {
        if (!started) throw Fault{recordAt, "a frame before the start checkpoint"};
        Limit(recordAt, end - begin, kMaxFrameBytes, "a frame");
        try {
          DecodeFrame(p, frame_, r_.header.fixedDelta.has_value());
        } catch (Fault& f) {
          // Changed through the reference, so the bare throw passes on the same Fault with the
          // frame number added. The frame is not counted yet, hence the + 1.
          f.what = "frame " + std::to_string(r_.frames + 1) + ": " + f.what;
          throw;
        }
        ++r_.frames;
        // Adds up the length of the run the way ReplayPlayer::BeginFrame does while playing.
        r_.seconds += r_.header.fixedDelta ? *r_.header.fixedDelta : static_cast<double>(frame_.deltaUs) * 1e-6;
        return;
      }
      case RecordType::Checkpoint:
      case RecordType::End: {
        const bool isEnd = type == RecordType::End;
        if (!headerRead_) throw Fault{recordAt, "a checkpoint before the header"};
        // The fields take 10 + 8 + 4 = 22 bytes at most, so 32 leaves a little room, and p.done()
        // below catches leftovers.
        Limit(recordAt, end - begin, 32, isEnd ? "an end record" : "a checkpoint");
        const size_t frameAt = p.at();
        Checkpoint c;
        c.frame = static_cast<long long>(p.Varint());
        c.stateHash = p.Fixed(8);
        const uint32_t crc = static_cast<uint32_t>(p.Fixed(4));
        if (!p.done()) throw Fault{p.at(), "extra bytes in a checkpoint"};
        // Ties the checkpoint to its place: the start's must name 0, and one after 300 frames must
        // name 300.
        if (c.frame != r_.frames)
          throw Fault{frameAt, "a checkpoint names frame " + std::to_string(c.frame) + " after frame " +
                                   std::to_string(r_.frames)};
        boost::crc_32_type sum;
        // Covers the bytes from the end of the previous checkpoint, or from byte 0 with the mark
        // and header, up to this record. The record itself is left out because it holds the sum.
        sum.process_block(bytes_.data() + checkedTo_, bytes_.data() + recordAt);
#ifndef FUZZING_BUILD_MODE_UNSAFE_FOR_PRODUCTION  // mutated inputs reach the frames past a check
        if (sum.checksum() != crc)
          throw Fault{recordAt, "checksum mismatch: the bytes " + std::to_string(checkedTo_) + ".." +
                                    std::to_string(recordAt) + " (up to frame " + std::to_string(r_.frames) +
                                    ") are corrupt"};
#else
        (void)crc;
#endif
        // Moves past the whole record, so the next sum starts with the record that follows.
        checkedTo_ = end;
        if (isEnd) {
          r_.end = c;
        } else if (!started) {
          started = true;
          // The first byte behind the start checkpoint, where the frames begin.
          r_.framesOffset = end;
          r_.checkpoints.push_back(c);
        } else {
          r_.checkpoints.push_back(c);
        }
        return;
      }
    }
    // Reached when no case matched, since the type was cast from a raw byte and may hold a value
    // outside the enum.
    throw Fault{recordAt, "unknown record type " + std::to_string(static_cast<int>(type))};
  }

  Recording& r_;
  const std::vector<uint8_t>& bytes_;
  bool headerRead_ = false;
  size_t checkedTo_ = 0;
  std::set<std::string> names_;
  // Scratch space: frames are decoded here to check them and add up their time, then overwritten
  // by the next.
  ReplayFrame frame_;
};

}  // namespace

std::optional<Recording> ReadRecording(std::vector<uint8_t> bytes, std::string* error) {
  Recording r;
  r.bytes = std::move(bytes);
  // Checked here as well as in ReadRecordingFile, because bytes can also be passed in directly.
  if (r.bytes.size() > kMaxFileBytes) {
    if (error) *error = "larger than the " + std::to_string(kMaxFileBytes) + " bytes a recording may have";
    return std::nullopt;
  }
  try {
    // Scans after the bytes have moved into r, so that the references the Scanner holds point at
    // their final owner.
    Scanner(r).Scan();
  } catch (const Fault& f) {
    if (error) *error = "byte " + std::to_string(f.at) + ": " + f.what;
    return std::nullopt;
  }
  return r;
}

std::optional<Recording> ReadRecordingFile(const std::filesystem::path& path, std::string* error) {
  std::error_code ec;
  // The size is asked for first so that an oversized file is turned away before memory is set
  // aside for it.
  const auto size = std::filesystem::file_size(path, ec);
  std::string why;
  if (ec) {
    why = ec.message();
  } else if (size > kMaxFileBytes) {
    why = "larger than the " + std::to_string(kMaxFileBytes) + " bytes a recording may have";
  } else {
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    // An empty file skips the read and is then refused by the scan. A file that gives fewer bytes
    // than its size said sets the stream's fail state and is reported as unreadable.
    if (in && size > 0) in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size));
    if (!in) {
      why = "cannot be read";
    } else if (auto r = ReadRecording(std::move(bytes), &why)) {
      return r;
    }
  }
  if (error) *error = path.string() + ": " + why;
  return std::nullopt;
}

bool FrameCursor::Next(ReplayFrame& frame) {
  const std::vector<uint8_t>& b = recording_.bytes;
  // Stops at the number of frames the scan counted, so the unfinished tail of a cut-off recording
  // is never decoded.
  while (frame_ < recording_.frames && at_ < b.size()) {
    const uint8_t type = b[at_++];
    uint64_t length = 0;
    // Needs no length checks of its own: the scan has already read these lengths and found them to
    // fit.
    for (int shift = 0; at_ < b.size(); shift += 7) {
      const uint8_t v = b[at_++];
      length |= static_cast<uint64_t>(v & 0x7f) << shift;
      if (!(v & 0x80)) break;
    }
    const size_t begin = at_;
    // Moved past the payload before decoding, so the next call, or the continue below, starts at
    // the following record. That is how checkpoints between frames are skipped.
    at_ += static_cast<size_t>(length);
    if (type != static_cast<uint8_t>(RecordType::Frame)) continue;
    // Checked by the scan: a fault here cannot happen.
    Payload p(b, begin, at_);
    try {
      DecodeFrame(p, frame, recording_.header.fixedDelta.has_value());
    } catch (const Fault&) {
      return false;
    }
    // Counted after decoding, so the first frame handed out is number 1, in step with the
    // checkpoints' numbering.
    ++frame_;
    return true;
  }
  return false;
}

}  // namespace platform::replay
