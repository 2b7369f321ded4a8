/*
 * Drives saving and loading of the ECS world through real files and checks the disk, the world and
 * the log afterwards. A typical test writes a good save, damages it or the conditions around it,
 * then loads or saves again. Damaged content is made by cutting or flipping bytes of a genuine
 * save, or is assembled number by number with a writer. Cases that need a crash, another user or a
 * file size limit run in a forked child. What the child changes in memory is lost with it, so the
 * parent judges by exit code and by the files left behind.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "CorvaneTools/ECSGame/Save/AtomicFile.h"
#include "CorvaneTools/ECSGame/Save/DataVersion.h"
#include "CorvaneTools/ECSGame/Save/SaveError.h"
#include "CorvaneTools/ECSGame/Save/Serialization.h"
#include "CorvaneTools/ECSGame/Save/SerializationUtils.h"
#include "CorvaneTools/ECSGame/Save/UnversionedWorldData.h"
#include "CorvaneTools/ECSGame/Save/UnversioningConverter.h"
#include "SaveTestSupport.h"
#include "SaveWorlds.h"

namespace {

using namespace CorvaneTools::ECSGame;
using namespace save_tests;
using Bytes = std::vector<uint8_t>;

class SaveFile : public SaveFixture {
 protected:
  // The world is emptied first so that it holds a single Ids entity, which LoadedIds later asks
  // for as a single component. ASSERT_TRUE returns from this helper only, so after a failed save
  // the calling test still runs on.
  void SaveIds(int64_t maxUsedId) {
    Serialization::ClearWorld();
    ECSUtils::CreateEntity(Ids{maxUsedId});
    ASSERT_TRUE(Serialization::SaveWorld());
  }
  int64_t LoadedIds() {
    // EXPECT is used because gtest's ASSERT macros cannot return from a function that yields a
    // value. The number returned comes from the loaded file, not from what the live world held
    // before.
    EXPECT_TRUE(Serialization::TryLoadWorld(nullptr));
    return ECSUtils::GetSingleComponentData<Ids>().maxUsedId;
  }
  /// Runs `child` in a forked process and returns its exit status.
  static int InChild(const std::function<int()>& child) {
    const pid_t pid = ::fork();
    // _exit skips the exit handlers and static destructors inherited from the parent's test run.
    // gtest failures recorded in the child are lost with it, so child functions report through
    // their return value, of which only the low 8 bits survive.
    if (pid == 0) ::_exit(child());
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A child killed by a signal gives -1, which cannot be mistaken for an exit code, since those
    // run from 0 to 255.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
};

TEST_F(SaveFile, PathIsTheDataFolderAndSaveWorldDat) {
  EXPECT_EQ(Serialization::path(), dataDir / "SaveWorld.dat");
  EXPECT_FALSE(Serialization::saveExists());
  SaveIds(1);
  EXPECT_TRUE(Serialization::saveExists());
  EXPECT_EQ(UnversionedWorldData::GetVersionFromSave(Serialization::path()), DataVersion::instance().versionInd());
  Serialization::DeleteSave();
  EXPECT_FALSE(Serialization::saveExists());
  EXPECT_EQ(UnversionedWorldData::GetVersionFromSave(Serialization::path()), -1);
}

TEST_F(SaveFile, NoFileLoadsAsFalseAndLogsNothing) {
  LogCapture log;
  EXPECT_FALSE(Serialization::TryLoadWorld(nullptr));
  // A missing file returns false like a damaged one; this flag staying false tells it apart from a
  // save that broke while being read.
  EXPECT_FALSE(Serialization::migrationFailing);
  EXPECT_TRUE(log.messages.empty());
}

TEST_F(SaveFile, HeaderMismatchIsUnreadableWithoutErrorOrReport) {
  SaveIds(3);
  Bytes bytes = ReadBytes(Serialization::path());
  // Bytes 0 to 3 hold the version and bytes 4 to 7 its check number. For version 1 the flip turns
  // the check number into 0, so the two disagree while the rest of the file stays intact.
  bytes[4] ^= 1;
  WriteBytes(Serialization::path(), bytes);
  // Reports go out from Release and not from Develop, as the next tests show, so a count of zero
  // means something only in this mode.
  CorvaneTools::services::BuildModeSettings::UseDefaults()._mode = CorvaneTools::services::BuildModeType::Release;
  int sent = 0;
  Serialization::SetDeveloperSender([&](const std::string&, const std::string&) { ++sent; });
  LogCapture log;
  EXPECT_FALSE(Serialization::TryLoadWorld(nullptr));
  EXPECT_FALSE(Serialization::migrationFailing);
  EXPECT_TRUE(log.Errors().empty());
  EXPECT_EQ(sent, 0);
  // It is not replaced: it moved aside, and one line says so and where it went.
  EXPECT_FALSE(Serialization::saveExists());
  ASSERT_EQ(Serialization::BrokenSaves().size(), 1u);
  EXPECT_EQ(ReadBytes(Serialization::BrokenSaves()[0]), bytes);
  EXPECT_EQ(UnversionedWorldData::GetVersionFromSave(Serialization::BrokenSaves()[0]), -1);
  ASSERT_EQ(log.messages.size(), 1u);
  EXPECT_EQ(log.messages[0].type, platform::LogType::Warning);
  EXPECT_TRUE(log.Has({"starts fresh", Serialization::BrokenSaves()[0].string()}));
}

TEST_F(SaveFile, CutFileLogsEndOfStreamWithStackAndIsSentOnlyFromRelease) {
  BuildRichWorld();
  ASSERT_TRUE(Serialization::SaveWorld());
  const Bytes whole = ReadBytes(Serialization::path());
  for (auto mode : {CorvaneTools::services::BuildModeType::Develop, CorvaneTools::services::BuildModeType::Release}) {
    // Taking 40 bytes off the end leaves the header valid, so reading starts and then runs out of
    // data. The file is written anew for each mode, whatever the previous load left at the path.
    WriteBytes(Serialization::path(), Bytes(whole.begin(), whole.end() - 40));
    CorvaneTools::services::BuildModeSettings::UseDefaults()._mode = mode;
    std::vector<std::pair<std::string, std::string>> sent;
    Serialization::SetDeveloperSender([&](const std::string& reason, const std::string& body) { sent.emplace_back(reason, body); });
    LogCapture log;
    EXPECT_FALSE(Serialization::TryLoadWorld(nullptr));
    EXPECT_TRUE(Serialization::migrationFailing);
    const std::vector<std::string> errors = log.Errors();
    // The real error first, then " at " and the stack where the reader gave up, then the file.
    ASSERT_EQ(errors.size(), 1u) << ::testing::PrintToString(errors);
    EXPECT_EQ(errors[0].rfind("Unable to read beyond the end of the stream", 0), 0u) << errors[0];
    EXPECT_NE(errors[0].find(" at "), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find("BinaryReader"), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find("while loading the save file " + Serialization::path().string()), std::string::npos);
    if (mode == CorvaneTools::services::BuildModeType::Release) {
      ASSERT_EQ(sent.size(), 1u);
      EXPECT_EQ(sent[0].first, "Broken save");
      EXPECT_EQ(SerializationUtils::DecodeFromString(sent[0].second), Bytes(whole.begin(), whole.end() - 40));
    } else {
      EXPECT_TRUE(sent.empty());
    }
  }
}

TEST_F(SaveFile, EveryCutOfAValidSaveFailsCleanly) {
  BuildRichWorld();
  const Bytes whole = UnversioningConverter::VersionedToUnversioned().ToBytes();
  for (size_t length = 0; length < whole.size(); ++length) {
    // An empty result and an EndOfStreamError both count as a clean refusal. An exception of
    // another type escapes the catch and fails the test.
    try {
      EXPECT_FALSE(UnversionedWorldData::FromBytes(Bytes(whole.begin(), whole.begin() + std::ptrdiff_t(length))))
          << length;
    } catch (const EndOfStreamError&) {
    }
  }
  // The uncut image must load, or a reader that refuses everything would pass the loop above.
  EXPECT_TRUE(UnversionedWorldData::FromBytes(whole));
}

/// A hand-made file: a header of version 1, then whatever `body` writes.
Bytes MakeFile(const std::function<void(BinaryWriter&)>& body) {
  // The version goes in twice because the second number is the check value. With both at 1 a load
  // gets past the header and into what the body wrote.
  BinaryWriter bw;
  bw.WriteInt32(1);
  bw.WriteInt32(1);
  body(bw);
  return bw.bytes();
}

// Writes the description block only, so it belongs after the header that MakeFile puts down.
// Entity records refer to a description by its position in its list: with one component described,
// index 0 is valid and index 5 is not.
void WriteMeta(BinaryWriter& bw, const std::vector<SerializedStructMetaData>& components,
               const std::vector<SerializedStructMetaData>& serialized = {},
               const std::vector<SerializedStructMetaData>& buffers = {}) {
  WorldMetaData meta;
  meta.components = components;
  meta.serializedStructs = serialized;
  meta.buffers = buffers;
  meta.Write(bw);
}

// After the descriptions comes the entity count. An entity is a component count, an index and
// field values for each component, a buffer count, then an index, an element count and the
// elements for each buffer. The cases bend these numbers, the descriptions or the header.
TEST_F(SaveFile, UntrustedFilesEndInACaughtErrorNeverACrash) {
  const SerializedStructMetaData ids("CorvaneTools.ECSGame.Ids", {{"System.Int64", "maxUsedId"}});
  struct Case {
    const char* name;
    Bytes bytes;
    std::string fault;
  };
  std::vector<SerializedStructMetaData> chain;
  // S0 holds S1, S1 holds S2 and so on down to S40, which ends in a number. That is 41 structures
  // without a cycle, so depth alone has to trigger the refusal.
  for (int i = 0; i < 40; ++i) chain.push_back({"S" + std::to_string(i), {{"S" + std::to_string(i + 1), "next"}}});
  chain.push_back({"S40", {{"System.Int32", "end"}}});
  const std::vector<Case> cases{
      {"index outside the descriptions",
       MakeFile([&](BinaryWriter& bw) {
         WriteMeta(bw, {ids});
         bw.WriteInt32(1);                      // entities
         bw.WriteInt32(1), bw.WriteInt32(5);    // one component, index 5
       }),
       "component index 5 at byte"},
      {"component twice",
       MakeFile([&](BinaryWriter& bw) {
         WriteMeta(bw, {ids});
         bw.WriteInt32(1);
         bw.WriteInt32(2);
         for (int i = 0; i < 2; ++i) bw.WriteInt32(0), bw.WriteInt64(1);
         bw.WriteInt32(0);
       }),
       "holds component CorvaneTools.ECSGame.Ids twice"},
      {"unknown primitive",
       MakeFile([&](BinaryWriter& bw) {
         WriteMeta(bw, {{"CorvaneTools.ECSGame.Ids", {{"System.UInt16", "maxUsedId"}}}});
         bw.WriteInt32(1);
         bw.WriteInt32(1), bw.WriteInt32(0), bw.WriteInt32(7);
         bw.WriteInt32(0);
       }),
       "type System.UInt16 is not one of the primitive types"},
      {"cyclic description",
       MakeFile([&](BinaryWriter& bw) {
         // A has a field of type A, so following the description never arrives at a primitive. No
         // bytes would be consumed on the way, and the end of the file could not stop the descent.
         WriteMeta(bw, {{"C", {{"A", "a"}}}}, {{"A", {{"A", "self"}}}});
         bw.WriteInt32(1);
         bw.WriteInt32(1), bw.WriteInt32(0);
         bw.WriteInt32(0);
       }),
       "the description of A contains itself"},
      {"nesting too deep",
       MakeFile([&](BinaryWriter& bw) {
         WriteMeta(bw, {{"C", {{"S0", "s"}}}}, chain);
         bw.WriteInt32(1);
         bw.WriteInt32(1), bw.WriteInt32(0), bw.WriteInt32(9);
         bw.WriteInt32(0);
       }),
       "nest deeper than 32 levels"},
      {"huge entity count",
       MakeFile([&](BinaryWriter& bw) {
         WriteMeta(bw, {ids});
         bw.WriteInt32(INT32_MAX);
       }),
       "Unable to read beyond the end of the stream: 2147483647 entities"},
      {"huge buffer",
       MakeFile([&](BinaryWriter& bw) {
         WriteMeta(bw, {}, {}, {{"CorvaneTools.ECSGame.StringChar", {{"System.Int32", "charInt"}}}});
         bw.WriteInt32(1);
         bw.WriteInt32(0);
         // 0x10000000 elements of one four-byte number would take 1 GiB, yet the file ends right
         // after this count.
         bw.WriteInt32(1), bw.WriteInt32(0), bw.WriteInt32(0x10000000);
       }),
       "elements of buffer CorvaneTools.ECSGame.StringChar"},
      {"huge description list",
       MakeFile([&](BinaryWriter& bw) { bw.WriteInt32(0x7FFFFFF0); }),
       "Unable to read beyond the end of the stream"},
      {"name longer than the file",
       MakeFile([&](BinaryWriter& bw) {
         bw.WriteInt32(1);
         // The length of the first component's name is stored seven bits per byte; 1 << 30 is the
         // 1073741824 that the message must repeat.
         bw.Write7BitEncodedInt(1u << 30);
       }),
       "claims 1073741824 bytes"},
      {"field named twice",
       MakeFile([&](BinaryWriter& bw) {
         WriteMeta(bw, {{"CorvaneTools.ECSGame.Ids", {{"System.Int64", "maxUsedId"}, {"System.Int64", "maxUsedId"}}}});
         bw.WriteInt32(1);
         bw.WriteInt32(1), bw.WriteInt32(0), bw.WriteInt64(1), bw.WriteInt64(2);
         bw.WriteInt32(0);
       }),
       "names a field twice"},
      {"shorter than the header", Bytes{1, 0, 0}, "Unable to read beyond the end of the stream"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteBytes(Serialization::path(), c.bytes);
    LogCapture log;
    EXPECT_FALSE(Serialization::TryLoadWorld(nullptr));
    // Unlike a header whose check number disagrees, these failures set the flag. That includes the
    // three-byte file, which has no complete header to compare.
    EXPECT_TRUE(Serialization::migrationFailing);
    EXPECT_TRUE(log.AnyErrorContains(c.fault)) << ::testing::PrintToString(log.Errors());
    EXPECT_TRUE(log.AnyErrorContains(" at ")) << ::testing::PrintToString(log.Errors());
  }
}

TEST_F(SaveFile, ValuesThatTakeNoBytesCannotClaimMoreMemoryThanTheFileAllows) {
  // Elements and fields of structures without fields take no bytes of the file, so only the
  // reader's budget stops a small file from building gigabytes of them.
  const auto emptyElements = [](int entities) {
    return MakeFile([&](BinaryWriter& bw) {
      WriteMeta(bw, {}, {}, {{"T.Empty", {}}});
      bw.WriteInt32(entities);
      // Each entity takes 16 bytes: no components, one buffer, index 0 and an element count. With
      // 1536 entities the first claims 1535 * 16 = 24560 elements. No single claim exceeds the
      // bytes left after it, but together they reach 18862080, so a check of each count on its own
      // would not be enough.
      for (int i = 0; i < entities; ++i) {
        bw.WriteInt32(0);
        bw.WriteInt32(1), bw.WriteInt32(0);
        // Each claims as many elements as there are bytes after it.
        bw.WriteInt32((entities - i - 1) * 16);
      }
    });
  };
  const auto emptyFields = [](int entities, int fields) {
    return MakeFile([&](BinaryWriter& bw) {
      std::vector<std::pair<std::string, std::string>> list;
      for (int f = 0; f < fields; ++f) list.emplace_back("T.Nothing", "f" + std::to_string(f));
      WriteMeta(bw, {{"T.Wide", list}}, {{"T.Nothing", {}}});
      bw.WriteInt32(entities);
      // Twelve bytes per entity stand for a full set of fields: 500 entities take 6000 bytes but
      // describe 500 * 1000 = 500000 values.
      for (int i = 0; i < entities; ++i) bw.WriteInt32(1), bw.WriteInt32(0), bw.WriteInt32(0);
    });
  };
  struct Case {
    const char* name;
    Bytes bytes;
    bool fits;
  };
  const std::vector<Case> cases{
      {"empty elements, 24 KB", emptyElements(1536), false},
      {"empty elements, a few", emptyElements(8), true},
      {"fields of an empty structure, 21 KB", emptyFields(500, 1000), false},
      {"fields of an empty structure, a few", emptyFields(4, 100), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.fits) {
      EXPECT_TRUE(UnversionedWorldData::FromBytes(c.bytes));
      continue;
    }
    try {
      (void)UnversionedWorldData::FromBytes(c.bytes);
      ADD_FAILURE() << "a file of " << c.bytes.size() << " bytes was read whole";
    } catch (const SaveError& e) {
      EXPECT_NE(std::string(e.what()).find("memory budget"), std::string::npos) << e.what();
    }
  }
}

TEST_F(SaveFile, ASaveThatIsNotARegularFileIsKeptAsideWithoutBlocking) {
  // Opening a FIFO for reading normally waits until something opens it for writing. Nothing does
  // here, so a loader that opened it that way would hang the test instead of failing it.
  ASSERT_EQ(::mkfifo(Serialization::path().c_str(), 0600), 0);
  LogCapture log;
  EXPECT_FALSE(Serialization::TryLoadWorld(nullptr));
  EXPECT_TRUE(log.AnyErrorContains(Serialization::path().string() + " is not a regular file"));
  EXPECT_FALSE(Serialization::saveExists());
  ASSERT_EQ(Serialization::BrokenSaves().size(), 1u);
  EXPECT_TRUE(std::filesystem::is_fifo(Serialization::BrokenSaves()[0]));
  // The save that follows goes where the FIFO was.
  SaveIds(4);
  EXPECT_EQ(LoadedIds(), 4);
}

TEST_F(SaveFile, TheTemporaryFileNeverFollowsALinkPlantedInTheFolder) {
  const std::filesystem::path victim = dataDir / "victim.txt";
  WriteBytes(victim, {'k', 'e', 'e', 'p'});
  // Each of these names shares the save's temporary prefix and points at victim.txt. A save that
  // opened one and followed the link would replace the four bytes there.
  for (const std::string suffix : {".tmp", ".tmp-000000", ".tmp-XXXXXX"})
    std::filesystem::create_symlink(victim, Serialization::path().string() + suffix);
  ASSERT_EQ(::mkfifo((Serialization::path().string() + ".tmp-fifo").c_str(), 0600), 0);
  SaveIds(6);
  EXPECT_EQ(ReadBytes(victim), (Bytes{'k', 'e', 'e', 'p'}));
  EXPECT_EQ(LoadedIds(), 6);
  // The stale names are gone; the file they pointed to stays.
  EXPECT_TRUE(AtomicFile::TemporariesOf(Serialization::path()).empty());
  EXPECT_TRUE(std::filesystem::exists(victim));
}

TEST_F(SaveFile, ASaveThatCannotBeReadIsKeptAside) {
  SaveIds(2);
  std::filesystem::permissions(Serialization::path(), std::filesystem::perms::none);
  // Moving a file aside needs write access to its folder, not to the file, so the folder is opened
  // for the unprivileged user in the child.
  std::filesystem::permissions(dataDir, std::filesystem::perms::all);
  // Exit codes tell the outcomes apart: 1 the load succeeded, 2 the log lacks the cause, 3 the
  // user could not be changed, 4 the save is still in place. The group is changed before the user,
  // because after setuid the right to change it is gone.
  const int status = InChild([] {
    // Root reads any file, so the load runs as an unprivileged user.
    if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) return 3;
    LogCapture log;
    if (Serialization::TryLoadWorld(nullptr)) return 1;
    if (!log.AnyErrorContains("Permission denied")) return 2;
    return Serialization::saveExists() ? 4 : 0;
  });
  EXPECT_EQ(status, 0);
  // The child did the moving, so the parent can learn of it only from the folder.
  EXPECT_EQ(Serialization::BrokenSaves().size(), 1u);
}

TEST_F(SaveFile, ImageRecordsFollowTheDescriptionOrder) {
  // An entity that holds only components the save does not know is two zero counts.
  ECSUtils::CreateEntity(NotSaved{1});
  UnversionedWorldData image = UnversioningConverter::VersionedToUnversioned();
  const Bytes bytes = image.ToBytes();
  EXPECT_EQ(Bytes(bytes.end() - 12, bytes.end()), (Bytes{1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));

  // Components go in description order whatever the order of the entity's map.
  UnversionedEntity e;
  e.components.emplace_back("CorvaneTools.ECSGame.Ids", UnversionedMap{{{"maxUsedId", int64_t(2)}}});
  e.components.emplace_back("CorvaneTools.ECSGame.Id", UnversionedMap{{{"id", int64_t(1)}}});
  BinaryWriter bw;
  e.Write(bw, image.meta);
  // In groups: 2 components; index 1 (Id) with the eight-byte value 1; index 2 (Ids) with the
  // eight-byte value 2; 0 buffers. That makes 4 + 4 + 8 + 4 + 8 + 4 = 32 bytes.
  EXPECT_EQ(bw.bytes(), (Bytes{2, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0,
                               0, 0, 0, 0}));
  BinaryReader br(bw.bytes());
  UnversionedEntity read;
  read.Read(br, image.meta);
  EXPECT_EQ(read.components[0].first, "CorvaneTools.ECSGame.Id");
  EXPECT_TRUE(read.HasComponent("Ids"));
  EXPECT_FALSE(read.HasBuffer("StringChar"));

  // A key without a description, or a value of another type than described, is refused.
  e.components.emplace_back("Keelhart.Unknown", UnversionedMap{});
  EXPECT_THROW(e.Write(bw, image.meta), SaveError);
  e.components.pop_back();
  // The description asks for System.Int64 here. An Int32 would take four bytes instead of eight
  // and shift everything after it in the file.
  e.components[0].second.entries[0].value = int32_t(2);
  EXPECT_THROW(e.Write(bw, image.meta), SaveError);
}

TEST_F(SaveFile, HasComponentBySuffixAndChangeForMigrations) {
  UnversionedEntity e;
  e.components.emplace_back("Keelhart.RateUsData", UnversionedMap{{{"showTimes", int32_t(2)}, {"lastShownTime", 1.5f}}});
  EXPECT_TRUE(e.HasComponent("RateUsData"));
  EXPECT_TRUE(e.HasComponent("Keelhart.RateUsData"));
  EXPECT_FALSE(e.HasComponent("RateUs"));
  // Change needs the full component name, the exact field and the stored type. Here 2 + 3 gives 5;
  // the calls below miss on type, field and short name in turn and return false.
  EXPECT_TRUE(e.Change<int32_t>("Keelhart.RateUsData", "showTimes", [](int32_t& v) { v += 3; }));
  EXPECT_EQ(*e.FindComponent("Keelhart.RateUsData")->Find("showTimes"), UnversionedValue(int32_t(5)));
  EXPECT_FALSE(e.Change<int32_t>("Keelhart.RateUsData", "lastShownTime", [](int32_t&) {}));  // a float
  EXPECT_FALSE(e.Change<int32_t>("Keelhart.RateUsData", "missing", [](int32_t&) {}));
  EXPECT_FALSE(e.Change<int32_t>("RateUsData", "showTimes", [](int32_t&) {}));
}

TEST_F(SaveFile, NewDataVersionIsReportedAfterASuccessfulLoad) {
  // DataVersion is shared by the whole process, so the test starts from the defaults and restores
  // them in its last line.
  DataVersion& version = DataVersion::UseDefaults();
  EXPECT_EQ(version.versionInd(), 1);
  SaveIds(1);
  std::vector<std::pair<int, int>> calls;
  auto record = [&](int from, int to) { calls.emplace_back(from, to); };
  EXPECT_TRUE(Serialization::TryLoadWorld(record));
  EXPECT_TRUE(calls.empty());
  version._versionInd = 4;
  EXPECT_TRUE(Serialization::TryLoadWorld(record));
  EXPECT_EQ(calls, (std::vector<std::pair<int, int>>{{1, 4}}));
  // These eight bytes are a valid version 1 header without a body. The version differs from 4, but
  // the load fails, so the callback must stay silent.
  WriteBytes(Serialization::path(), Bytes{1, 0, 0, 0, 1, 0, 0, 0});
  EXPECT_FALSE(Serialization::TryLoadWorld(record));
  EXPECT_EQ(calls.size(), 1u);
  DataVersion::UseDefaults();
}

TEST_F(SaveFile, CrashBeforeTheRenameLeavesTheOldSaveLoadable) {
  SaveIds(1);
  const int status = InChild([this] {
    SaveIds(2);  // cannot be seen from the parent except through the file
    // The hook ends the process just before the rename, and _exit runs no destructors, so the
    // temporary file stays behind. It is set in the child only, which leaves the parent's later
    // save unaffected.
    AtomicFile::beforeRenameForTests = [](const std::filesystem::path&) { ::_exit(42); };
    ECSUtils::CreateEntity(Ids{3});
    Serialization::SaveWorld();
    return 0;
  });
  EXPECT_EQ(status, 42);
  EXPECT_EQ(AtomicFile::TemporariesOf(Serialization::path()).size(), 1u);
  EXPECT_EQ(LoadedIds(), 2);
  // The next save removes the stale temporary file.
  SaveIds(5);
  EXPECT_TRUE(AtomicFile::TemporariesOf(Serialization::path()).empty());
  EXPECT_EQ(LoadedIds(), 5);
}

TEST_F(SaveFile, FailedWritesLeaveThePreviousSaveAndNameTheCause) {
  SaveIds(1);
  // The disk fills part-way: the file size limit stands for it, in a child so that nothing else
  // runs under it.
  const int status = InChild([] {
    ::signal(SIGXFSZ, SIG_IGN);
    // With SIGXFSZ ignored, a write beyond the limit fails with an error instead of killing the
    // child. Soft and hard limit are both 256, so this child cannot count on raising them again.
    const rlimit small{256, 256};
    ::setrlimit(RLIMIT_FSIZE, &small);
    LogCapture log;
    // An Ids entity takes 20 bytes (component count, index, eight-byte value, buffer count), so
    // 200 of them need 4000 and overrun the limit.
    for (int i = 0; i < 200; ++i) ECSUtils::CreateEntity(Ids{i});
    if (Serialization::SaveWorld()) return 1;
    return log.AnyErrorContains("cannot write " + AtomicFile::TemporaryPrefixFor(Serialization::path()).string()) &&
                   log.AnyErrorContains(": File too large")
               ? 0
               : 2;
  });
  EXPECT_EQ(status, 0);
  EXPECT_EQ(LoadedIds(), 1);

  // The temporary file cannot be made at all: the save's folder is a file.
  WriteBytes(dataDir / "blocker", {1});
  platform::Application::SetPersistentDataPath(dataDir / "blocker");
  LogCapture log;
  ECSUtils::CreateEntity(Ids{9});
  EXPECT_FALSE(Serialization::SaveWorld());
  EXPECT_TRUE(log.AnyErrorContains("Cannot save the world to " + Serialization::path().string() + ": cannot create"));
  platform::Application::SetPersistentDataPath(dataDir);
  EXPECT_EQ(LoadedIds(), 1);

  // A value that has no encoding (a lone surrogate in a text) fails before the file is touched.
  Serialization::ClearWorld();
  // The live world now says 10, so reading 1 at the end shows that the number came from the
  // untouched file.
  ECSUtils::CreateEntity(Ids{10});
  UnversionedWorldData image;
  image.meta.buffers.push_back({"T.Chars", {{"System.Char", "c"}}});
  UnversionedEntity e;
  e.buffers.emplace_back("T.Chars", std::vector<UnversionedMap>{UnversionedMap{{{"c", u'\xD800'}}}});
  image.entities.push_back(e);
  EXPECT_FALSE(image.SaveVersionIndependant(Serialization::path()));
  EXPECT_TRUE(log.AnyErrorContains("surrogate"));
  EXPECT_EQ(LoadedIds(), 1);
}

TEST_F(SaveFile, AFullDiskLogsOneLinePerRunOfFailedSavesAndTheRecovery) {
  SaveIds(1);
  const int status = InChild([] {
    ::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{};
    ::getrlimit(RLIMIT_FSIZE, &limit);
    const rlimit roomy = limit;
    // Only the soft limit is lowered. A process may raise it again up to its hard limit without
    // privileges, and the recovery step depends on that.
    limit.rlim_cur = 256;
    for (int i = 0; i < 200; ++i) ECSUtils::CreateEntity(Ids{i});
    LogCapture log;
    auto failedLines = [&log] {
      int n = 0;
      for (const std::string& e : log.Errors()) n += e.find("Cannot save the world") != std::string::npos;
      return n;
    };
    ::setrlimit(RLIMIT_FSIZE, &limit);
    // Thirty failures in a row must leave a single line. On a mismatch the line count is added to
    // 10, so 30 lines would end the child with code 40.
    for (int autosave = 0; autosave < 30; ++autosave)
      if (Serialization::SaveWorld()) return 1;
    if (failedLines() != 1) return 10 + failedLines();
    ::setrlimit(RLIMIT_FSIZE, &roomy);
    if (!Serialization::SaveWorld()) return 2;
    if (!log.Find({"saved to", "again after 30 failed saves"}, platform::LogType::Log)) return 3;
    ::setrlimit(RLIMIT_FSIZE, &limit);
    // A failure after the recovery starts a new run and gets its own line, the second in total.
    if (Serialization::SaveWorld() || failedLines() != 2) return 4;
    return 0;
  });
  EXPECT_EQ(status, 0) << "10 + n: n lines for one run of failures";
}

TEST_F(SaveFile, ApplySaveFromStrReplacesOnlyTheFile) {
  SaveIds(8);
  const std::string text = SerializationUtils::EncodeToString(ReadBytes(Serialization::path()));
  // Overwrites the save of 8, now kept only as text, so file and live world both say 1 when the
  // text is applied.
  SaveIds(1);
  LogCapture log;
  EXPECT_FALSE(Serialization::ApplySaveFromStr("not base64!"));
  EXPECT_FALSE(Serialization::ApplySaveFromStr(""));
  EXPECT_EQ(log.Errors().size(), 2u);
  EXPECT_TRUE(Serialization::ApplySaveFromStr(text));
  EXPECT_EQ(ECSUtils::GetSingleComponentData<Ids>().maxUsedId, 1);  // the live world stays
  EXPECT_EQ(LoadedIds(), 8);
}

TEST_F(SaveFile, SendingWithoutASenderOnlyLogs) {
  SaveIds(1);
  LogCapture log;
  // The test installs no sender, so it counts on none being left over from an earlier one.
  Serialization::SendSaveToDeveloper("from debug panel");
  ASSERT_EQ(log.messages.size(), 1u);
  EXPECT_EQ(log.messages[0].type, platform::LogType::Warning);
  EXPECT_NE(log.messages[0].text.find("No e-mail sender is configured"), std::string::npos);
}

}  // namespace
