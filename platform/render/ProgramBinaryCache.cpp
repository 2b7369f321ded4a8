/*
 * Turns a key and a binary into one self-describing file and back. The file is a fixed 28-byte
 * header followed by the key and then the binary, and its name comes from a hash of the key.
 * Because two keys can hash to one name, the whole key is stored and compared on loading. Store
 * writes the header fields in order and Load reads them at fixed offsets, so the two must change
 * together.
 */
#include "platform/render/ProgramBinaryCache.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <fstream>

#include "platform/core/RegularFile.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

constexpr std::array<char, 4> kMagic = {'K', 'H', 'P', 'B'};
constexpr uint32_t kFileVersion = 1;
// magic, file version, binary format, key bytes, binary bytes, checksum
constexpr size_t kHeaderBytes = 4 + 4 + 4 + 4 + 4 + 8;

uint64_t Fnv1a(const void* data, size_t n, uint64_t h = 1469598103934665603ull) {
  const auto* p = static_cast<const unsigned char*>(data);
  for (size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 1099511628211ull;
  return h;
}

// Writes the lowest byte first whatever the host's byte order, so 0x0102 is stored as 02 01 00 00;
// Get reverses this.
void Put32(std::string& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}
void Put64(std::string& out, uint64_t v) {
  for (int i = 0; i < 8; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}
// The caller makes sure that `at + bytes` lies inside the string. Going through unsigned char
// keeps a byte of 0x80 or more from sign-extending over the higher bytes.
uint64_t Get(const std::string& in, size_t at, int bytes) {
  uint64_t v = 0;
  for (int i = 0; i < bytes; ++i) v |= uint64_t(static_cast<unsigned char>(in[at + static_cast<size_t>(i)])) << (8 * i);
  return v;
}

}  // namespace

fs::path ProgramBinaryCache::PathFor(const std::string& key) const {
  char name[32];
  std::snprintf(name, sizeof name, "%016llx.bin", static_cast<unsigned long long>(Fnv1a(key.data(), key.size())));
  return folder_ / name;
}

std::optional<ProgramBinaryCache::Binary> ProgramBinaryCache::Load(const std::string& key, std::string& fault) const {
  fault.clear();
  const fs::path path = PathFor(key);
  std::string data, error;
  switch (ReadRegularFile(path, data, error, kMaxFileBytes)) {
    case ReadFileStatus::Missing:
      return std::nullopt;
    case ReadFileStatus::Failed:
      fault = error;
      return std::nullopt;
    case ReadFileStatus::Ok:
      break;
  }
  auto damaged = [&](const std::string& why) {
    fault = "Program cache file " + path.string() + " is damaged: " + why;
    return std::nullopt;
  };
  // This test has to come first, because the fixed offsets read below it all lie within the
  // header.
  if (data.size() < kHeaderBytes) return damaged("shorter than its header");
  if (std::memcmp(data.data(), kMagic.data(), kMagic.size()) != 0) return damaged("not a program cache file");
  if (Get(data, 4, 4) != kFileVersion) return damaged("unknown file version " + std::to_string(Get(data, 4, 4)));
  const uint64_t keyBytes = Get(data, 12, 4), binaryBytes = Get(data, 16, 4);
  // The sum is taken in 64 bits, so two 32-bit sizes from a damaged file cannot wrap round. A
  // 100-byte key and a 5000-byte binary need a file of exactly 5128 bytes.
  if (kHeaderBytes + keyBytes + binaryBytes != data.size()) return damaged("its sizes do not match its length");
  const char* body = data.data() + kHeaderBytes;
  if (Fnv1a(body, keyBytes + binaryBytes) != Get(data, 20, 8)) return damaged("checksum mismatch");
  if (keyBytes != key.size() || std::memcmp(body, key.data(), key.size()) != 0) {
    fault = "Program cache file " + path.string() + " holds another program";
    return std::nullopt;
  }
  Binary b;
  b.format = static_cast<uint32_t>(Get(data, 8, 4));
  b.bytes.assign(body + keyBytes, body + keyBytes + binaryBytes);
  return b;
}

bool ProgramBinaryCache::Store(const std::string& key, const Binary& binary, std::string& error) const {
  error.clear();
  // The limit also keeps both sizes within their 32-bit header fields.
  if (key.size() + binary.bytes.size() + kHeaderBytes > kMaxFileBytes) {
    error = "Program binary of " + std::to_string(binary.bytes.size()) + " bytes is too large to cache";
    return false;
  }
  std::string out;
  out.reserve(kHeaderBytes + key.size() + binary.bytes.size());
  out.append(kMagic.data(), kMagic.size());
  Put32(out, kFileVersion);
  Put32(out, binary.format);
  Put32(out, static_cast<uint32_t>(key.size()));
  Put32(out, static_cast<uint32_t>(binary.bytes.size()));
  uint64_t sum = Fnv1a(key.data(), key.size());
  // Passing the first hash on as the seed gives the same value as hashing key and binary in one
  // run, which is how Load checks it.
  sum = Fnv1a(binary.bytes.data(), binary.bytes.size(), sum);
  Put64(out, sum);
  out += key;
  out.append(reinterpret_cast<const char*>(binary.bytes.data()), binary.bytes.size());

  std::error_code ec;
  fs::create_directories(folder_, ec);
  if (ec) {
    error = "Cannot create the program cache folder " + folder_.string() + ": " + ec.message();
    return false;
  }
  const fs::path path = PathFor(key);
  fs::path temp = path;
  temp += ".tmp";
  {
    std::ofstream f(temp, std::ios::binary | std::ios::trunc);
    f.write(out.data(), static_cast<std::streamsize>(out.size()));
    // Closing before the test lets a failure to flush the last bytes show in the stream's state.
    f.close();
    if (!f) {
      fs::remove(temp, ec);
      error = "Cannot write the program cache file " + temp.string();
      return false;
    }
  }
  fs::rename(temp, path, ec);
  if (ec) {
    error = "Cannot replace the program cache file " + path.string() + ": " + ec.message();
    fs::remove(temp, ec);
    return false;
  }
  return true;
}

}  // namespace platform
