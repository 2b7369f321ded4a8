/*
 * Exercises a key-value store kept in an SQLite file, using real files in a temporary folder. Many
 * tests write inside an inner scope so that the store closes, then open the file again to see what
 * reached the disk. The failure tests separate three outcomes: unusable contents are moved aside
 * and replaced, an unusable or locked place makes the store work in memory only, and refused
 * writes are held until the disk takes them. The last test covers the static PlayerPrefs front end
 * over the same kind of store.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <climits>
#include <fstream>
#include <random>
#include <sstream>

#include "platform/core/Application.h"
#include "platform/core/PlayerPrefs.h"
#include "tests/platform/core/CoreTestSupport.h"
#include "tests/support/FullDiskVfs.h"

using namespace platform;
using namespace core_test;
namespace fs = std::filesystem;

namespace {

std::string ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class KeyValueStoreTest : public ::testing::Test {
 protected:
  /// The files moved aside as unusable, by content.
  std::vector<std::string> AsideContents() const {
    // Skips names ending in "-journal", the suffix SQLite gives its rollback journals, and sorts
    // the contents because a directory is listed in no particular order.
    std::vector<std::string> out;
    for (const auto& entry : fs::directory_iterator(dir.path())) {
      const std::string name = entry.path().filename().string();
      if (name.starts_with("prefs.sqlite.corrupt-") && !name.ends_with("-journal")) out.push_back(ReadAll(entry.path()));
    }
    std::sort(out.begin(), out.end());
    return out;
  }

  // Must stay above the file member: members are initialised in order of declaration, and the path
  // is built from this folder.
  TempDir dir;
  fs::path file = dir.path() / "prefs.sqlite";
};

TEST_F(KeyValueStoreTest, ValuesRoundTripAndSurviveReopening) {
  const std::string awkward = "it's \"x\"; DROP TABLE prefs;--";
  // The explicit length keeps the embedded NUL; built from the bare literal, the string would end
  // after "a".
  const std::string withNul("a\0b", 3);
  {
    KeyValueStore s(file);
    EXPECT_FALSE(s.inMemory());
    s.SetInt("coins", 1234);
    s.SetInt("min", INT_MIN);
    s.SetInt("max", INT_MAX);
    s.SetFloat("volume", 0.3f);
    s.SetFloat("tiny", -1e-30f);
    s.SetString("name", "Fähre ⛴");
    s.SetString("empty", "");
    s.SetString("nul", withNul);
    s.SetString(awkward, awkward);
    s.SetInt("retyped", 1);
    // Writing a key again with another type replaces the old value, so the integer must no longer
    // be readable.
    s.SetString("retyped", "now text");
    s.SetInt("gone", 5);
    s.DeleteKey("gone");
  }
  KeyValueStore s(file);
  EXPECT_EQ(s.GetInt("coins"), 1234);
  EXPECT_EQ(s.GetInt("min"), INT_MIN);
  EXPECT_EQ(s.GetInt("max"), INT_MAX);
  // Exact equality is intended: a float widened to a double and narrowed again keeps its value, so
  // nothing may be lost on the way.
  EXPECT_EQ(s.GetFloat("volume"), 0.3f);
  EXPECT_EQ(s.GetFloat("tiny"), -1e-30f);
  EXPECT_EQ(s.GetString("name"), "Fähre ⛴");
  EXPECT_TRUE(s.HasKey("empty"));
  // The default differs from the stored value, so an empty string that was saved can be told from
  // a missing key.
  EXPECT_EQ(s.GetString("empty", "default"), "");
  EXPECT_EQ(s.GetString("nul"), withNul);
  EXPECT_EQ(s.GetString(awkward), awkward);
  EXPECT_EQ(s.GetString("retyped"), "now text");
  EXPECT_EQ(s.GetInt("retyped", -1), -1) << "a value of another type reads as the default";
  EXPECT_EQ(s.GetFloat("coins", 2.5f), 2.5f);
  EXPECT_FALSE(s.HasKey("gone"));
  EXPECT_EQ(s.GetInt("missing", 42), 42);
  s.DeleteAll();
  EXPECT_FALSE(s.HasKey("coins"));
}

TEST_F(KeyValueStoreTest, AGarbageFileIsReportedMovedAsideAndReplacedByAnEmptyStore) {
  // The fixed seed gives the same bytes on every run, while the two rounds still differ from each
  // other.
  std::mt19937 rng(7);
  std::vector<std::string> garbage;
  // Twice, within the same second: the second copy must not replace the first.
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    std::string bytes(4096, '\0');
    for (char& b : bytes) b = static_cast<char>(rng());
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
    garbage.push_back(bytes);
    LogCapture log;
    {
      KeyValueStore s(file);
      EXPECT_FALSE(s.inMemory());
      // In the second round the file had held a good store until it was overwritten, so this also
      // shows that nothing of the first round comes back.
      EXPECT_FALSE(s.HasKey("round"));
      s.SetInt("round", round);
    }
    EXPECT_NE(log.Find({file.string(), "kept as"}, LogType::Error), nullptr);
    KeyValueStore reopened(file);
    EXPECT_EQ(reopened.GetInt("round", -1), round);
  }
  std::sort(garbage.begin(), garbage.end());
  const std::vector<std::string> aside = AsideContents();
  ASSERT_EQ(aside.size(), 2u);
  // Compared as a bool so that a failure does not print thousands of random bytes.
  EXPECT_TRUE(aside == garbage) << "every unusable file is kept byte for byte";
}

// Both files are valid SQLite databases, so opening them succeeds; only a look at the table itself
// can tell that they will not do. The second has a key column but no primary key on it.
TEST_F(KeyValueStoreTest, AStoreWhoseTableHasAnotherShapeIsMovedAsideLikeAGarbageFile) {
  const std::pair<const char*, const char*> cases[] = {
      {"other columns", "CREATE TABLE prefs (key TEXT PRIMARY KEY, value INTEGER)"},
      {"not keyed", "CREATE TABLE prefs (key TEXT, type INTEGER, ivalue INTEGER, fvalue REAL, svalue TEXT)"},
  };
  for (const auto& [name, sql] : cases) {
    SCOPED_TRACE(name);
    // Empties the folder so that the copies found below come from this case alone.
    for (const auto& entry : fs::directory_iterator(dir.path())) fs::remove(entry.path());
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.string().c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
    const std::string before = ReadAll(file);
    LogCapture log;
    {
      KeyValueStore s(file);
      EXPECT_FALSE(s.inMemory());
      s.SetInt("coins", 5);
    }
    EXPECT_EQ(log.Count(LogType::Error), 1u);
    EXPECT_NE(log.Find({file.string(), "was unreadable", "prefs", "kept as"}, LogType::Error), nullptr);
    EXPECT_EQ(AsideContents(), std::vector<std::string>{before}) << "moved aside untouched";
    KeyValueStore reopened(file);
    EXPECT_EQ(reopened.GetInt("coins"), 5) << "later runs write to the new store";
  }
}

TEST_F(KeyValueStoreTest, WritesOnAFullDiskAreKeptReadBackAndWrittenLaterWithOneLogLine) {
  // Declared before the stores so that it outlives them, as they still use the disk when they
  // close.
  test_support::FullDiskVfs disk;
  LogCapture log;
  {
    KeyValueStore s(file);
    s.SetInt("level_count", 1);
    s.SetString("gone", "x");
    disk.full = true;
    // 19 writes here, for the values 2 to 20, then one for the float and one for the delete: the
    // 21 failed writes named in the later message.
    for (int i = 2; i <= 20; ++i) s.SetInt("level_count", i);
    s.SetFloat("volume", 0.5f);
    s.DeleteKey("gone");
    // Makes sure the disk really turned writes down; otherwise the checks below would pass without
    // testing anything.
    EXPECT_GT(disk.refused.load(), 0);
    EXPECT_EQ(s.GetInt("level_count"), 20) << "the latest value, not the one on disk";
    EXPECT_EQ(s.GetFloat("volume"), 0.5f);
    EXPECT_FALSE(s.HasKey("gone"));
    EXPECT_EQ(log.Count(LogType::Error), 1u) << "one line for the run of failures";
    EXPECT_NE(log.Find({file.string(), "cannot write", "disk is full", "kept in memory"}, LogType::Error), nullptr);
    disk.full = false;
    // An unrelated write is enough to bring the waiting ones to disk, the delete included.
    s.SetInt("other", 1);
    EXPECT_NE(log.Find({"written again after 21 failed writes"}), nullptr);
  }
  KeyValueStore s(file);
  EXPECT_EQ(s.GetInt("level_count"), 20);
  EXPECT_EQ(s.GetFloat("volume"), 0.5f);
  EXPECT_FALSE(s.HasKey("gone"));
}

TEST_F(KeyValueStoreTest, AnUnusablePlaceFallsBackToMemoryAndTouchesNothing) {
  struct Case {
    const char* name;
    fs::path path;
    std::function<void()> prepare;
  };
  // A regular file where a folder is needed, so nothing can be created beneath it.
  const fs::path blocker = dir.path() / "blocker";
  const Case cases[] = {
      {"under a file", blocker / "prefs.sqlite", [&] { std::ofstream(blocker) << "not a folder"; }},
      {"a folder in its place", file, [&] { fs::create_directories(file / "inside"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.prepare();
    LogCapture log;
    KeyValueStore s(c.path);
    EXPECT_TRUE(s.inMemory());
    EXPECT_NE(log.Find({c.path.string(), "memory"}, LogType::Error), nullptr);
    s.SetInt("a", 1);
    EXPECT_EQ(s.GetInt("a"), 1);
  }
  EXPECT_EQ(ReadAll(blocker), "not a folder");
  EXPECT_TRUE(fs::is_directory(file / "inside"));
  // The fallback must not rename what it finds: both obstacles stay as they were and no copy is
  // set aside.
  EXPECT_TRUE(AsideContents().empty());
}

TEST_F(KeyValueStoreTest, AStoreLockedByAnotherProgramIsLeftAlone) {
  {
    KeyValueStore s(file);
    s.SetInt("coins", 7);
  }
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(file.string().c_str(), &other), SQLITE_OK);
  // Holds the lock through a separate connection, so the store finds a sound file that it cannot
  // use for now.
  ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
  {
    LogCapture log;
    KeyValueStore s(file);
    EXPECT_TRUE(s.inMemory());
    EXPECT_NE(log.Find({file.string()}, LogType::Error), nullptr);
  }
  sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
  sqlite3_close(other);
  EXPECT_TRUE(AsideContents().empty()) << "a busy store is not a broken one";
  // Once the lock is gone the same file opens with its old value, so the spell in memory did it no
  // harm.
  KeyValueStore s(file);
  EXPECT_EQ(s.GetInt("coins"), 7);
}

TEST(PlayerPrefs, LiveInTheDataFolder) {
  TempDir dir;
  Application::SetPersistentDataPath(dir.path());
  // Drops any store opened earlier, so that the next access opens one in the folder just set.
  PlayerPrefs::Close();
  PlayerPrefs::SetInt("level", 3);
  PlayerPrefs::SetString("skin", "red");
  EXPECT_EQ(PlayerPrefs::store().file(), dir.path() / "prefs.sqlite");
  // Closing here makes the reads below come from the file rather than from the open store.
  PlayerPrefs::Close();
  EXPECT_EQ(PlayerPrefs::GetInt("level"), 3);
  EXPECT_EQ(PlayerPrefs::GetString("skin"), "red");
  PlayerPrefs::Close();
  Application::SetPersistentDataPath({});
}

}  // namespace
