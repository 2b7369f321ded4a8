/*
 * Checks the description block of a save, which names the components, buffers, structures and
 * enums that the saved data is built from. Expected bytes come from small encoders here or from a
 * text fixture, so they do not depend on the writer under test. Some tests use the program's own
 * descriptions; others build a catalogue from the tiny types below, which are described to
 * Boost.Describe and then listed under chosen names. The catalogue takes in a serializable
 * structure only when something already in use refers to it, and descriptions, conversions and
 * validity messages are all derived from it.
 */
#include <gtest/gtest.h>

#include <boost/describe.hpp>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "CorvaneTools/ECSGame/Save/BinaryStream.h"
#include "CorvaneTools/ECSGame/Save/DataVersion.h"
#include "CorvaneTools/ECSGame/Save/SaveError.h"
#include "CorvaneTools/ECSGame/Save/SerializationUtils.h"
#include "CorvaneTools/ECSGame/Save/UnversioningConverter.h"
#include "CorvaneTools/ECSGame/Save/WorldMetaData.h"
#include "CorvaneTools/ECSGame/Save/WorldMetaDataUtils.h"
#include "SaveTestSupport.h"
#include "tests/support/TestPaths.h"

namespace meta_tests {

// Types for catalogues of their own: a saved type with a non-public field, types that break the
// validity rules, and serializable structures found only through their use.
class Secret {
 public:
  int32_t shown = 0;
  void Set(int32_t v) { hidden_ = v; }

 private:
  // Goes in the last group of the macro, the one for private members. The macro stands inside the
  // class because it needs access to this field.
  int32_t hidden_ = 0;
  BOOST_DESCRIBE_CLASS(Secret, (), (shown), (), (hidden_))
};
struct Unsigned {
  // uint16_t is not among the allowed primitives, so a catalogue with this type is invalid.
  uint16_t count = 0;
};
BOOST_DESCRIBE_STRUCT(Unsigned, (), (count))
struct Loose {
  int32_t a = 0;
};
BOOST_DESCRIBE_STRUCT(Loose, (), (a))
struct UsesLoose {
  // The validity test lists UsesLoose but not Loose, and that is what makes this field invalid.
  Loose loose;
};
BOOST_DESCRIBE_STRUCT(UsesLoose, (), (loose))
enum class Undeclared { one, two };
BOOST_DESCRIBE_ENUM(Undeclared, one, two)
struct UsesUndeclared {
  Undeclared kind = Undeclared::one;
};
BOOST_DESCRIBE_STRUCT(UsesUndeclared, (), (kind))
struct PartA {
  float x = 0;
};
BOOST_DESCRIBE_STRUCT(PartA, (), (x))
struct PartB {
  float y = 0;
};
BOOST_DESCRIBE_STRUCT(PartB, (), (y))
struct PartC {
  // The only use of PartB, so PartB can join the catalogue only after PartC has been accepted.
  PartB b;
};
BOOST_DESCRIBE_STRUCT(PartC, (), (b))
struct Unused {
  // No other type refers to Unused, so it must stay out of the catalogue even though it is listed
  // as serializable.
  float z = 0;
};
BOOST_DESCRIBE_STRUCT(Unused, (), (z))
struct Holder {
  PartA a;
  PartC c;
};
BOOST_DESCRIBE_STRUCT(Holder, (), (a, c))
enum class Mood { calm, angry };
BOOST_DESCRIBE_ENUM(Mood, calm, angry)

}  // namespace meta_tests

namespace {

using namespace CorvaneTools::ECSGame;
using namespace meta_tests;
using Bytes = std::vector<uint8_t>;

/// Encodes the fixture notation: "i32 N" and "str TEXT" lines, '#' comments.
Bytes EncodeFixture(const std::string& path) {
  std::ifstream in(path);
  EXPECT_TRUE(in) << path;
  Bytes out;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    if (line.rfind("i32 ", 0) == 0) {
      // Converting to uint32_t keeps the two's complement bits of negative numbers, so -1 becomes
      // FF FF FF FF.
      const uint32_t v = uint32_t(std::stol(line.substr(4)));
      // The low byte goes first: 300, which is 0x012C, becomes 2C 01 00 00.
      for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
    } else if (line.rfind("str ", 0) == 0) {
      const std::string text = line.substr(4);
      // Lengths are stored seven bits per byte, so up to 127 one byte equal to the size is enough.
      // A longer text would need a second length byte, which is not written here.
      EXPECT_LT(text.size(), 128u);
      out.push_back(uint8_t(text.size()));
      out.insert(out.end(), text.begin(), text.end());
    } else {
      ADD_FAILURE() << "bad fixture line: " << line;
    }
  }
  return out;
}

// Gives the bare block, without the header of version and check number that files and the text
// form begin with.
Bytes MetaBytes(const WorldMetaData& meta) {
  BinaryWriter bw;
  meta.Write(bw);
  return bw.bytes();
}

Bytes Text(const std::string& s) {
  Bytes out(s.size() + 1);
  out[0] = uint8_t(s.size());
  std::copy(s.begin(), s.end(), out.begin() + 1);
  return out;
}

class SaveMetaData : public save_tests::SaveFixture {};

TEST_F(SaveMetaData, EmptyBlockIsFourZeroCounts) {
  EXPECT_EQ(MetaBytes(WorldMetaData{}), Bytes(16, 0));
}

TEST_F(SaveMetaData, LevelStateEnumIsItsNameCountAndNames) {
  const WorldMetaData current = WorldMetaData::CreateCurrent();
  const EnumMetaData* state = current.GetEnumMeta("CorvaneTools.ECSGame.Level+State");
  ASSERT_NE(state, nullptr);
  BinaryWriter bw;
  state->Write(bw);
  Bytes expected = Text("CorvaneTools.ECSGame.Level+State");
  // The value count is a four-byte number, low byte first. The names follow without their numeric
  // values.
  expected.insert(expected.end(), {4, 0, 0, 0});
  for (const char* name : {"inMenu", "playing", "win", "lose"}) {
    const Bytes t = Text(name);
    expected.insert(expected.end(), t.begin(), t.end());
  }
  EXPECT_EQ(bw.bytes(), expected);
}

TEST_F(SaveMetaData, CurrentProgramMatchesTheHandWrittenTable) {
  const WorldMetaData current = WorldMetaData::CreateCurrent();
  // The table does not follow the code, so a change to a saved type shows up as a difference here
  // until the table is changed too.
  const Bytes expected = EncodeFixture(test_support::FixturesDir() + "/save/current_meta.txt");
  EXPECT_EQ(MetaBytes(current), expected);
  EXPECT_EQ(current.version, DataVersion::instance().versionInd());

  BinaryReader br(expected);
  WorldMetaData read;
  read.Read(br);
  // The block carries no version, so it is copied over to let the comparison judge the
  // descriptions alone.
  read.version = current.version;
  EXPECT_EQ(read, current);
  // Entities start right after this block in a save, so Read has to stop exactly at its end.
  EXPECT_EQ(br.remaining(), 0u);

  std::string problems;
  EXPECT_TRUE(WorldMetaDataUtils::IsCurrentMetaValid(&problems)) << problems;
}

TEST_F(SaveMetaData, TextFormRoundTripsAndKeepsAFailedHeaderAsMinusOne) {
  WorldMetaData meta = WorldMetaData::CreateCurrent();
  meta.version = 7;
  const std::string text = meta.EncodeToString();
  EXPECT_EQ(WorldMetaData::DecodeFromString(text), meta);
  EXPECT_EQ(WorldMetaData::DecodeFromString(""), std::nullopt);

  std::vector<uint8_t> bytes = *SerializationUtils::DecodeFromString(text);
  // Version 7 is stored twice at the start, so byte 4 holds 7 as well; writing 8 makes the two
  // differ.
  bytes[4] = 8;  // the check value
  std::optional<WorldMetaData> broken = WorldMetaData::DecodeFromString(SerializationUtils::EncodeToString(bytes));
  ASSERT_TRUE(broken);
  EXPECT_EQ(broken->version, -1);
  // A world load refuses such a header, but decoding the text form goes on and still yields the
  // descriptions.
  EXPECT_EQ(broken->components, meta.components);

  bytes.resize(bytes.size() / 2);
  // Half of the bytes end inside the lists, and that is reported by an exception, not by an empty
  // result.
  EXPECT_THROW((void)WorldMetaData::DecodeFromString(SerializationUtils::EncodeToString(bytes)), EndOfStreamError);
}

TEST_F(SaveMetaData, LookupsFindTheFirstOfTheirListInOrder) {
  WorldMetaData meta;
  // A and B each stand in two lists, so the field name or the address shows which one won:
  // components come before buffers, and buffers before serialized structures. Enums are not
  // searched.
  meta.components = {{"A", {{"System.Int32", "fromComponent"}}}};
  meta.buffers = {{"A", {{"System.Int32", "fromBuffer"}}}, {"B", {}}};
  meta.serializedStructs = {{"B", {{"System.Int32", "fromStruct"}}}, {"C", {}}};
  meta.enums = {{"E", {"x"}}};
  EXPECT_EQ(meta.GetAnyStructMeta("A")->fields[0].second, "fromComponent");
  EXPECT_EQ(meta.GetAnyStructMeta("B"), &meta.buffers[1]);
  EXPECT_EQ(meta.GetAnyStructMeta("C"), &meta.serializedStructs[1]);
  EXPECT_EQ(meta.GetAnyStructMeta("E"), nullptr);
  EXPECT_TRUE(meta.IsEnum("E"));
  EXPECT_FALSE(meta.IsComponent("a"));
  EXPECT_TRUE(meta.IsSerializedStruct("C"));
  EXPECT_TRUE(meta.IsBuffer("B"));
}

TEST_F(SaveMetaData, TextFormsOfDescriptions) {
  EXPECT_EQ(SerializedStructMetaData("N.S", {{"System.Int32", "a"}, {"System.Single", "b"}}).ToString(),
            "N.S (fields:System.Int32 a, System.Single b)");
  EXPECT_EQ(SerializedStructMetaData("N.S", {}).ToString(), "N.S (fields:NoItems)");
  EXPECT_EQ(EnumMetaData("N.E", {"x", "y"}).ToString(), "N.E (values:x, y)");
  EXPECT_EQ(EnumMetaData("N.E", {}).PrintValues(), "NoItems");
}

TEST_F(SaveMetaData, FieldTypeLookupLogsAMissingField) {
  save_tests::LogCapture log;
  const SerializedStructMetaData s("N.S", {{"System.Int32", "a"}});
  EXPECT_EQ(s.GetFieldTypeFullName("a", true), "System.Int32");
  // The flag decides only whether the miss is logged; the result is an empty name either way.
  EXPECT_EQ(s.GetFieldTypeFullName("b", false), "");
  EXPECT_TRUE(log.Errors().empty());
  EXPECT_EQ(s.GetFieldTypeFullName("b", true), "");
  EXPECT_EQ(log.Errors(), std::vector<std::string>{"cant find field b type, it does not exist in N.S"});
}

TEST_F(SaveMetaData, EnumComparisonIgnoresOrderAndReportsDiffs) {
  struct Case {
    std::vector<std::string> oldValues, newValues;
    bool same;
    std::vector<std::string> added, removed;
  };
  const std::vector<Case> cases{
      {{"a", "b"}, {"b", "a"}, true, {}, {}},
      {{"a", "b"}, {"a", "b", "c"}, false, {"c"}, {}},
      {{"a", "b", "c"}, {"c", "a"}, false, {}, {"b"}},
      {{"a", "b"}, {"a", "c"}, false, {"c"}, {"b"}},
  };
  for (const Case& c : cases) {
    const EnumMetaData oldEnum("Old", c.oldValues), newEnum("New", c.newValues);
    EXPECT_EQ(newEnum.SameAs(oldEnum), c.same);
    // Both lists start with a leftover entry, so a GetDiffs that appended without clearing would
    // fail.
    std::vector<std::string> added{"stale"}, removed{"stale"};
    // The old enum goes first: from a, b to a, c the added list is c and the removed list is b.
    EnumMetaData::GetDiffs(oldEnum, newEnum, added, removed);
    EXPECT_EQ(added, c.added);
    EXPECT_EQ(removed, c.removed);
  }
}

TEST_F(SaveMetaData, SerializedStructuresJoinThroughUseInDiscoveryOrder) {
  SavedTypeList list;
  list.Component<Holder>("T.Holder")
      .Serializable<PartA>("T.PartA")
      .Serializable<PartB>("T.PartB")
      .Serializable<PartC>("T.PartC")
      .Serializable<Unused>("T.Unused")
      .Enum<Mood>("T.Mood");
  const SavedTypeCatalogue catalogue(std::move(list));
  std::vector<std::string> found;
  for (const SavedStructType* s : catalogue.serializedStructs()) found.push_back(s->fullName);
  // Walking back from the last candidate: C is used by Holder, B by C (found in the same pass), then A.
  EXPECT_EQ(found, (std::vector<std::string>{"T.PartC", "T.PartB", "T.PartA"}));
  EXPECT_EQ(catalogue.allStructTypes().size(), 4u);
  EXPECT_TRUE(catalogue.enumTypes().empty());  // declared, used by nothing
  const WorldMetaData meta = WorldMetaData::CreateFrom(catalogue, 1);
  // Each pair is the type and then the field name, and the type is the name given in the list, not
  // the C++ one.
  EXPECT_EQ(meta.components[0].fields,
            (std::vector<std::pair<std::string, std::string>>{{"T.PartA", "a"}, {"T.PartC", "c"}}));
  std::string problems;
  EXPECT_TRUE(WorldMetaDataUtils::IsMetaValid(catalogue, &problems)) << problems;
}

TEST_F(SaveMetaData, NonPublicFieldsAreSavedLikePublicOnes) {
  SavedTypeList list;
  list.Component<Secret>("T.Secret");
  const SavedTypeCatalogue catalogue(std::move(list));
  const SavedStructType& s = *catalogue.componentTypes()[0];
  EXPECT_EQ(WorldMetaData::CreateFrom(catalogue, 1).components[0].ToString(),
            "T.Secret (fields:System.Int32 shown, System.Int32 hidden_)");
  Secret value;
  value.shown = 4;
  value.Set(9);
  // The converter gets raw memory plus a description, so the pointer must lead to an object of
  // exactly the type that s describes.
  const UnversionedMap map = UnversioningConverter::FromVersionedToUnversioned(reinterpret_cast<const std::byte*>(&value), s);
  EXPECT_EQ(*map.Find("hidden_"), UnversionedValue(int32_t(9)));
}

TEST_F(SaveMetaData, ValidityRulesNameEveryOffendingType) {
  SavedTypeList list;
  list.Component<Unsigned>("T.Unsigned").Component<UsesLoose>("T.UsesLoose").Component<UsesUndeclared>("T.UsesUndeclared");
  const SavedTypeCatalogue catalogue(std::move(list));
  std::string problems;
  EXPECT_FALSE(WorldMetaDataUtils::IsMetaValid(catalogue, &problems));
  // There is one line per finding, in the order the components were listed. Loose yields two: it
  // is not in the list, and it is no kind of saved structure.
  EXPECT_EQ(problems,
            "type unsigned short is not serialized struct, enum or one of Boolean, Byte, Char, Decimal, Double, "
            "Single, Int32, Int64\n"
            "struct Loose not found in executing assembly\n"
            "struct Loose is neither a component, nor a buffer element, nor marked serializable\n"
            "enum Undeclared is not declared in the saved-type list\n");
  // Char in the allowed list is a 16-bit character, so a plain char does not match it.
  EXPECT_FALSE(WorldMetaDataUtils::TypeAllowed(SavedTypeRef::Of<char>(), nullptr, catalogue));
  EXPECT_TRUE(WorldMetaDataUtils::TypeAllowed(SavedTypeRef::Of<Decimal>(), nullptr, catalogue));
  std::string notStruct;
  EXPECT_FALSE(WorldMetaDataUtils::SerializedStructDataTypeAllowed(SavedTypeRef::Of<int32_t>(), &notStruct, catalogue));
  // Only the text up to the first line break is compared, so the test does not depend on findings
  // that may follow.
  EXPECT_EQ(notStruct.substr(0, notStruct.find('\n')), "Int32 should be struct");
}

}  // namespace
