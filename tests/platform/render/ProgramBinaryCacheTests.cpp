/*
 * Stores a format number and its bytes on disk under a text key, then checks that they come back
 * unchanged or not at all. Each test works in its own temporary folder, so no file carries over. A
 * missing file gives an empty result with no fault, while a damaged, unreadable or foreign file
 * gives an empty result and a message. The second test keeps changing what lies at one path, so
 * its steps depend on their order.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <functional>

#include "platform/render/ProgramBinaryCache.h"
#include "tests/support/TempDir.h"

using platform::ProgramBinaryCache;
using test_support::TempDir;

namespace {

std::string ReadAll(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}
void WriteAll(const std::filesystem::path& p, const std::string& bytes) {
  std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
}

// The bytes include 0 and 250, so text handling that stops at a null or alters high bytes would
// show.
ProgramBinaryCache::Binary Sample() { return {0x8740, {1, 2, 3, 250, 0, 7}}; }

TEST(ProgramBinaryCache, StoredBinaryComesBackOnlyForItsOwnKey) {
  TempDir dir;
  // Nothing here creates the Programs folder, so Store has to make it.
  ProgramBinaryCache cache(dir.path() / "Programs");
  std::string fault, error;
  EXPECT_FALSE(cache.Load("driver\nvert", fault));
  EXPECT_TRUE(fault.empty()) << "a miss is not a fault";

  ASSERT_TRUE(cache.Store("driver\nvert", Sample(), error)) << error;
  auto back = cache.Load("driver\nvert", fault);
  ASSERT_TRUE(back) << fault;
  EXPECT_EQ(back->format, Sample().format);
  EXPECT_EQ(back->bytes, Sample().bytes);
  EXPECT_FALSE(std::filesystem::exists(cache.PathFor("driver\nvert").string() + ".tmp"));

  // Another driver or source names another file.
  EXPECT_NE(cache.PathFor("driver\nvert"), cache.PathFor("driver 2\nvert"));
  EXPECT_FALSE(cache.Load("driver 2\nvert", fault));
  EXPECT_TRUE(fault.empty());
}

TEST(ProgramBinaryCache, DamagedFilesAreReportedByNameAndNeverReturned) {
  TempDir dir;
  ProgramBinaryCache cache(dir.path());
  const std::string key = "driver\nsources";
  std::string error;
  ASSERT_TRUE(cache.Store(key, Sample(), error));
  const auto path = cache.PathFor(key);
  const std::string good = ReadAll(path);

  struct Case {
    const char* what;
    std::function<std::string(std::string)> damage;
    const char* fault;
  };
  const Case cases[] = {
      {"empty", [](std::string) { return std::string(); }, "shorter than its header"},
      {"cut short", [](std::string s) { return s.substr(0, s.size() - 1); }, "sizes do not match"},
      {"longer", [](std::string s) { return s + "x"; }, "sizes do not match"},
      {"other magic", [](std::string s) { s[0] = 'X'; return s; }, "not a program cache file"},
      {"newer version", [](std::string s) { s[4] = 9; return s; }, "unknown file version 9"},
      {"flipped byte", [](std::string s) { s.back() ^= 0x40; return s; }, "checksum mismatch"},
      {"huge sizes", [](std::string s) { s[16] = s[17] = s[18] = s[19] = '\xff'; return s; }, "sizes do not match"},
  };
  for (const Case& c : cases) {
    // Each case starts again from the intact bytes, so damage does not add up and the expected
    // message belongs to one change.
    WriteAll(path, c.damage(good));
    std::string fault;
    EXPECT_FALSE(cache.Load(key, fault)) << c.what;
    EXPECT_NE(fault.find(path.string()), std::string::npos) << c.what << ": " << fault;
    EXPECT_NE(fault.find(c.fault), std::string::npos) << c.what << ": " << fault;
  }

  // A sound file that stores another key (a name clash) is not used either.
  ProgramBinaryCache::Binary other = Sample();
  ASSERT_TRUE(cache.Store("another key", other, error));
  // The moved file is whole, so its sizes and checksum hold; the key stored inside is what gives
  // it away.
  std::filesystem::rename(cache.PathFor("another key"), path);
  std::string fault;
  EXPECT_FALSE(cache.Load(key, fault));
  EXPECT_NE(fault.find("holds another program"), std::string::npos) << fault;

  // A folder where the file should be cannot be read, and cannot be replaced.
  std::filesystem::remove(path);
  // The child keeps the folder from being empty, so neither a plain remove nor a rename over it
  // can clear the way for Store.
  std::filesystem::create_directories(path / "inside");
  EXPECT_FALSE(cache.Load(key, fault));
  EXPECT_NE(fault.find(path.string()), std::string::npos) << fault;
  EXPECT_FALSE(cache.Store(key, Sample(), error));
  EXPECT_NE(error.find(path.string()), std::string::npos) << error;

  // Storing again over a damaged file mends it.
  std::filesystem::remove_all(path);
  WriteAll(path, "garbage");
  ASSERT_TRUE(cache.Store(key, Sample(), error)) << error;
  EXPECT_TRUE(cache.Load(key, fault)) << fault;
}

}  // namespace
