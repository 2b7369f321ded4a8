#pragma once
#include <concepts>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "CorvaneTools/ECSGame/Save/BinaryStream.h"
#include "CorvaneTools/ECSGame/Save/SaveError.h"

namespace CorvaneTools::ECSGame {

/// Lists and Base64 texts of the save data.
class SerializationUtils {
 public:
  /// The count as a 32-bit integer, then each item's own Write.
  template <class T>
  static void WriteList(const std::vector<T>& list, BinaryWriter& bw) {
    WriteCount(list.size(), bw);
    for (const T& item : list) item.Write(bw);
  }
  template <class T, class F>
  static void WriteList(const std::vector<T>& list, BinaryWriter& bw, F&& serialize) {
    WriteCount(list.size(), bw);
    for (const T& item : list) serialize(item);
  }
  /// Empties the list, then reads the count and that many default-made items that read
  /// themselves. T::kMinBytes bounds the count by the bytes left.
  template <class T>
  static void ReadList(std::vector<T>& list, BinaryReader& br) {
    list.clear();
    const int32_t count = br.ReadCount(T::kMinBytes, "list items");
    list.reserve(size_t(count));
    for (int32_t i = 0; i < count; ++i) list.emplace_back().Read(br);
  }
  template <class T, class F>
  static void ReadList(std::vector<T>& list, BinaryReader& br, size_t minItemBytes, F&& deserialize) {
    list.clear();
    const int32_t count = br.ReadCount(minItemBytes, "list items");
    list.reserve(size_t(count));
    for (int32_t i = 0; i < count; ++i) list.push_back(deserialize());
  }

  /// Standard Base64 with "=" fill.
  static std::string EncodeToString(std::span<const uint8_t> bytes);
  /// None for an empty text; throws SaveError for a text that is not Base64.
  static std::optional<std::vector<uint8_t>> DecodeFromString(std::string_view text);

 private:
  static void WriteCount(size_t count, BinaryWriter& bw) {
    if (count > size_t(INT32_MAX)) throw SaveError("list of " + std::to_string(count) + " items is too long");
    bw.WriteInt32(int32_t(count));
  }
};

}  // namespace CorvaneTools::ECSGame
