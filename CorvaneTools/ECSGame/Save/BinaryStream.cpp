/*
 * Encodes and decodes the parts of the save format that take more than a fixed-width integer:
 * floating-point numbers, characters, decimals, text with a length prefix, and counts. The writer
 * appends to a growing vector, while the reader moves a position over a view through one
 * bounds-checked step. Nothing in the stream tells the type of a value, so reads must repeat the
 * order and types of the writes. Claimed lengths and counts are compared with the bytes left
 * before memory is set aside for them.
 */
#include "CorvaneTools/ECSGame/Save/BinaryStream.h"

#include <bit>

#include "CorvaneTools/ECSGame/Save/SaveError.h"

namespace CorvaneTools::ECSGame {

// The bit pattern is stored unchanged, so negative zero and NaN payloads survive. 1.0f is
// 0x3F800000 and becomes the bytes 00 00 80 3F.
void BinaryWriter::WriteSingle(float value) { WriteLittle(std::bit_cast<uint32_t>(value), 4); }
void BinaryWriter::WriteDouble(double value) { WriteLittle(std::bit_cast<uint64_t>(value), 8); }

void BinaryWriter::WriteChar(char16_t c) {
  // ReadChar refuses surrogates too, so one written here could not be read back.
  if (c >= 0xD800 && c <= 0xDFFF)
    throw SaveError("System.Char " + std::to_string(unsigned(c)) +
                    " is a surrogate code unit and cannot be written on its own");
  if (c < 0x80) {
    bytes_.push_back(uint8_t(c));
  } else if (c < 0x800) {
    bytes_.push_back(uint8_t(0xC0 | (c >> 6)));
    bytes_.push_back(uint8_t(0x80 | (c & 0x3F)));
  } else {
    // Three bytes carry 4, 6 and 6 bits: 0x20AC becomes E2 82 AC.
    bytes_.push_back(uint8_t(0xE0 | (c >> 12)));
    bytes_.push_back(uint8_t(0x80 | ((c >> 6) & 0x3F)));
    bytes_.push_back(uint8_t(0x80 | (c & 0x3F)));
  }
}

void BinaryWriter::WriteDecimal(const Decimal& value) {
  WriteUInt32(value.lo);
  WriteUInt32(value.mid);
  WriteUInt32(value.hi);
  WriteUInt32(value.flags);
}

void BinaryWriter::WriteString(std::string_view utf8) {
  // The limit matches Read7BitEncodedInt, which accepts lengths of up to 31 bits.
  if (utf8.size() > size_t(INT32_MAX)) throw SaveError("text of " + std::to_string(utf8.size()) + " bytes is too long");
  Write7BitEncodedInt(uint32_t(utf8.size()));
  bytes_.insert(bytes_.end(), utf8.begin(), utf8.end());
}

// 300 is written as AC 02: the low seven bits 0x2C with the high bit set, then 300 >> 7 = 2. The
// cast to a byte drops the higher bits, and 0 still takes one byte.
void BinaryWriter::Write7BitEncodedInt(uint32_t value) {
  while (value >= 0x80) {
    bytes_.push_back(uint8_t(value | 0x80));
    value >>= 7;
  }
  bytes_.push_back(uint8_t(value));
}

BinaryReader::BinaryReader(BinaryReader&& other) noexcept { *this = std::move(other); }

BinaryReader& BinaryReader::operator=(BinaryReader&& other) noexcept {
  // Decided before the vector is moved, because the move changes what other.owned_.data() returns.
  // A view of the reader's own bytes must follow them into the new vector; a view of outside
  // memory is copied as it is.
  const bool ownsView = other.view_.data() == other.owned_.data();
  owned_ = std::move(other.owned_);
  view_ = ownsView ? std::span<const uint8_t>(owned_) : other.view_;
  position_ = other.position_;
  budget_ = other.budget_;
  // The source is left with no bytes and no budget, so a later read from it throws instead of
  // touching memory it gave away.
  other.view_ = {};
  other.position_ = 0;
  other.budget_ = 0;
  return *this;
}

float BinaryReader::ReadSingle() { return std::bit_cast<float>(uint32_t(ReadLittle(4))); }
double BinaryReader::ReadDouble() { return std::bit_cast<double>(ReadLittle(8)); }

// The lead byte decides the length, and `at` keeps the start for the message because position_ has
// moved on by then. Lead bytes of four-byte forms match no branch and are refused, as their
// characters do not fit one code unit.
char16_t BinaryReader::ReadChar() {
  const size_t at = position_;
  const uint8_t first = ReadByte();
  auto bad = [&]() -> char16_t {
    throw SaveError("invalid UTF-8 for a System.Char at byte " + std::to_string(at));
  };
  if (first < 0x80) return char16_t(first);
  if ((first & 0xE0) == 0xC0) {
    const uint8_t b1 = ReadByte();
    if ((b1 & 0xC0) != 0x80) return bad();
    const unsigned c = ((first & 0x1Fu) << 6) | (b1 & 0x3Fu);
    // Refuses a longer form than needed: C1 81 decodes to 0x41, which the writer stores as the
    // single byte 41.
    if (c < 0x80) return bad();
    return char16_t(c);
  }
  if ((first & 0xF0) == 0xE0) {
    const uint8_t b1 = ReadByte();
    const uint8_t b2 = ReadByte();
    if ((b1 & 0xC0) != 0x80 || (b2 & 0xC0) != 0x80) return bad();
    const unsigned c = ((first & 0x0Fu) << 12) | ((b1 & 0x3Fu) << 6) | (b2 & 0x3Fu);
    if (c < 0x800 || (c >= 0xD800 && c <= 0xDFFF)) return bad();
    return char16_t(c);
  }
  return bad();
}

Decimal BinaryReader::ReadDecimal() {
  const size_t at = position_;
  Decimal d;
  d.lo = ReadUInt32();
  d.mid = ReadUInt32();
  d.hi = ReadUInt32();
  d.flags = ReadUInt32();
  if (!d.IsValid()) throw SaveError("invalid System.Decimal flags at byte " + std::to_string(at));
  return d;
}

std::string BinaryReader::ReadString() {
  const size_t at = position_;
  const uint32_t length = Read7BitEncodedInt();
  if (length > remaining())
    throw EndOfStreamError("Unable to read beyond the end of the stream: a text at byte " + std::to_string(at) +
                           " claims " + std::to_string(length) + " bytes, " + std::to_string(remaining()) + " left");
  const uint8_t* bytes = Take(length);
  return std::string(reinterpret_cast<const char*>(bytes), length);
}

uint32_t BinaryReader::Read7BitEncodedInt() {
  const size_t at = position_;
  uint32_t value = 0;
  for (int shift = 0; shift < 35; shift += 7) {
    const uint8_t b = ReadByte();
    // Four bytes have given 28 bits, so the fifth may add three. The test also refuses a fifth
    // byte with its high bit set; the largest accepted form is FF FF FF FF 07, which is INT32_MAX.
    if (shift == 28 && b > 0x07)
      throw SaveError("7-bit encoded length at byte " + std::to_string(at) + " does not fit 31 bits");
    value |= uint32_t(b & 0x7F) << shift;
    if ((b & 0x80) == 0) return value;
  }
  throw SaveError("7-bit encoded length at byte " + std::to_string(at) + " has too many bytes");
}

int32_t BinaryReader::ReadCount(size_t minItemBytes, std::string_view what) {
  const size_t at = position_;
  const int32_t count = ReadInt32();
  if (count < 0)
    throw SaveError("negative count " + std::to_string(count) + " of " + std::string(what) + " at byte " +
                    std::to_string(at));
  // A minimum of 0 would divide by zero below; taken as 1, it allows no more items than there are
  // bytes left.
  const size_t itemBytes = minItemBytes == 0 ? 1 : minItemBytes;
  // Dividing avoids a product that could overflow. With 100 bytes left and 8 per item, 12 items
  // pass and 13 are refused.
  if (size_t(count) > remaining() / itemBytes)
    throw EndOfStreamError("Unable to read beyond the end of the stream: " + std::to_string(count) + " " +
                           std::string(what) + " at byte " + std::to_string(at) + " need at least " +
                           std::to_string(uint64_t(count) * itemBytes) + " bytes, " + std::to_string(remaining()) +
                           " left");
  return count;
}

// The full budget is computed again from the size, because budget_ holds just what is left of it.
void BinaryReader::ThrowBudget(std::string_view what) const {
  throw SaveError("the save's " + std::to_string(view_.size()) + " bytes claim more values than they can hold: at byte " +
                  std::to_string(position_) + ", reading " + std::string(what) + " would exceed the memory budget of " +
                  std::to_string(BudgetFor(view_.size())) + " bytes");
}

// Take calls this before moving, so the position reported is where the failing read began.
void BinaryReader::ThrowEnd(size_t needed) const {
  throw EndOfStreamError("Unable to read beyond the end of the stream: " + std::to_string(needed) +
                         " bytes needed at byte " + std::to_string(position_) + ", " + std::to_string(remaining()) +
                         " left");
}

}  // namespace CorvaneTools::ECSGame
