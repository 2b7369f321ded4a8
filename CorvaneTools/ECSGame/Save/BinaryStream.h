#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "CorvaneTools/ECSGame/Save/detail/Primitives.h"

namespace CorvaneTools::ECSGame {

/// Writes the little-endian binary form of the save data into memory.
class BinaryWriter {
 public:
  void WriteBoolean(bool value) { bytes_.push_back(value ? 1 : 0); }
  void WriteByte(uint8_t value) { bytes_.push_back(value); }
  void WriteInt32(int32_t value) { WriteLittle(uint32_t(value), 4); }
  void WriteUInt32(uint32_t value) { WriteLittle(value, 4); }
  void WriteInt64(int64_t value) { WriteLittle(uint64_t(value), 8); }
  void WriteSingle(float value);
  void WriteDouble(double value);
  /// UTF-8 of one UTF-16 code unit; a surrogate on its own throws SaveError.
  void WriteChar(char16_t value);
  void WriteDecimal(const Decimal& value);
  /// The byte length in 7-bit groups, then the bytes (taken as UTF-8 as they are).
  void WriteString(std::string_view utf8);
  /// Unsigned, low group first, high bit set on every byte but the last.
  void Write7BitEncodedInt(uint32_t value);

  void Reserve(size_t bytes) { bytes_.reserve(bytes); }
  [[nodiscard]] const std::vector<uint8_t>& bytes() const { return bytes_; }
  [[nodiscard]] std::vector<uint8_t> TakeBytes() { return std::move(bytes_); }

 private:
  void WriteLittle(uint64_t value, int count) {
    const size_t at = bytes_.size();
    bytes_.resize(at + size_t(count));
    for (int i = 0; i < count; ++i) bytes_[at + size_t(i)] = uint8_t(value >> (8 * i));
  }

  std::vector<uint8_t> bytes_;
};

/// Reads the little-endian binary form from a block of bytes. Every read checks the bytes left and
/// throws EndOfStreamError past the end; malformed values throw SaveError. Moving a reader keeps
/// its position and what is left of its budget.
///
/// The budget bounds what decoding the bytes may build: values of structures without fields take
/// no bytes, so counts checked against the bytes left alone would let a small file claim
/// gigabytes. Decoders charge the memory of what they build (Charge) before building it; a stream
/// of S bytes allows kBudgetPerByte * S + kBudgetBase.
class BinaryReader {
 public:
  static constexpr size_t kBudgetPerByte = 256;
  static constexpr size_t kBudgetBase = size_t(1) << 20;

  explicit BinaryReader(std::span<const uint8_t> bytes) : view_(bytes), budget_(BudgetFor(bytes.size())) {}
  /// Owns the bytes it reads.
  explicit BinaryReader(std::vector<uint8_t>&& bytes)
      : owned_(std::move(bytes)), view_(owned_), budget_(BudgetFor(owned_.size())) {}
  BinaryReader(BinaryReader&& other) noexcept;
  BinaryReader& operator=(BinaryReader&& other) noexcept;
  BinaryReader(const BinaryReader&) = delete;
  BinaryReader& operator=(const BinaryReader&) = delete;

  bool ReadBoolean() { return Take(1)[0] != 0; }
  uint8_t ReadByte() { return Take(1)[0]; }
  int32_t ReadInt32() { return int32_t(uint32_t(ReadLittle(4))); }
  uint32_t ReadUInt32() { return uint32_t(ReadLittle(4)); }
  int64_t ReadInt64() { return int64_t(ReadLittle(8)); }
  float ReadSingle();
  double ReadDouble();
  /// One UTF-16 code unit from 1 to 3 bytes of UTF-8; anything else throws SaveError.
  char16_t ReadChar();
  Decimal ReadDecimal();
  /// The bytes of a text; its length is checked against the bytes left first.
  std::string ReadString();
  uint32_t Read7BitEncodedInt();
  /// A 32-bit count of items that take at least minItemBytes each (at least 1 is assumed), checked
  /// against the bytes left before anything is allocated for them.
  int32_t ReadCount(size_t minItemBytes, std::string_view what);

  /// Takes `cost` from the budget; throws SaveError, naming `what`, when it is used up.
  void Charge(size_t cost, std::string_view what) {
    if (cost > budget_) ThrowBudget(what);
    budget_ -= cost;
  }
  /// Charges `count` items of `itemCost` each, without overflowing.
  void Charge(size_t count, size_t itemCost, std::string_view what) {
    if (itemCost != 0 && count > budget_ / itemCost) ThrowBudget(what);
    budget_ -= count * itemCost;
  }
  [[nodiscard]] size_t budgetLeft() const { return budget_; }

  [[nodiscard]] size_t position() const { return position_; }
  [[nodiscard]] size_t remaining() const { return view_.size() - position_; }
  [[nodiscard]] size_t size() const { return view_.size(); }

 private:
  const uint8_t* Take(size_t count) {
    if (count > remaining()) ThrowEnd(count);
    const uint8_t* at = view_.data() + position_;
    position_ += count;
    return at;
  }
  uint64_t ReadLittle(int count) {
    const uint8_t* at = Take(size_t(count));
    uint64_t value = 0;
    for (int i = 0; i < count; ++i) value |= uint64_t(at[i]) << (8 * i);
    return value;
  }
  [[noreturn]] void ThrowEnd(size_t needed) const;
  [[noreturn]] void ThrowBudget(std::string_view what) const;
  static size_t BudgetFor(size_t bytes) {
    return bytes > (SIZE_MAX - kBudgetBase) / kBudgetPerByte ? SIZE_MAX : bytes * kBudgetPerByte + kBudgetBase;
  }

  std::vector<uint8_t> owned_;
  std::span<const uint8_t> view_;
  size_t position_ = 0;
  size_t budget_ = 0;
};

}  // namespace CorvaneTools::ECSGame
