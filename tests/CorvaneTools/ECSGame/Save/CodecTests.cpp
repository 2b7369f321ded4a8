#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CorvaneTools/ECSGame/Save/BinaryStream.h"
#include "CorvaneTools/ECSGame/Save/SaveError.h"
#include "CorvaneTools/ECSGame/Save/SerializationUtils.h"
#include "CorvaneTools/ECSGame/Save/WorldMetaData.h"
#include "CorvaneTools/ECSGame/Save/WorldMetaDataUtils.h"

namespace {

using namespace CorvaneTools::ECSGame;
using Bytes = std::vector<uint8_t>;

Bytes Written(const std::function<void(BinaryWriter&)>& write) {
  BinaryWriter bw;
  write(bw);
  return bw.bytes();
}

TEST(SaveCodec, VersionHeaderCarriesItsCheckValue) {
  WorldMetaData meta;
  meta.version = 3;
  EXPECT_EQ(Written([&](BinaryWriter& bw) { meta.WriteVersion(bw); }), (Bytes{3, 0, 0, 0, 3, 0, 0, 0}));

  const Bytes good{3, 0, 0, 0, 3, 0, 0, 0};
  const Bytes mismatched{3, 0, 0, 0, 4, 0, 0, 0};
  BinaryReader goodReader(good), badReader(mismatched);
  EXPECT_EQ(WorldMetaData::ReadVersion(goodReader), 3);
  EXPECT_EQ(WorldMetaData::ReadVersion(badReader), -1);
}

TEST(SaveCodec, TextsHaveSevenBitLengthPrefixes) {
  struct Case {
    size_t length;
    Bytes prefix;
  };
  for (const Case& c : {Case{0, {0x00}}, Case{127, {0x7F}}, Case{128, {0x80, 0x01}}, Case{200, {0xC8, 0x01}},
                        Case{16384, {0x80, 0x80, 0x01}}}) {
    const std::string text(c.length, 'a');
    const Bytes bytes = Written([&](BinaryWriter& bw) { bw.WriteString(text); });
    ASSERT_EQ(bytes.size(), c.prefix.size() + c.length);
    EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + std::ptrdiff_t(c.prefix.size())), c.prefix) << c.length;
    BinaryReader br(bytes);
    EXPECT_EQ(br.ReadString(), text);
    EXPECT_EQ(br.remaining(), 0u);
  }
  // The length counts UTF-8 bytes, not characters.
  EXPECT_EQ(Written([](BinaryWriter& bw) { bw.WriteString("\xC3\xA9"); }), (Bytes{2, 0xC3, 0xA9}));
}

TEST(SaveCodec, PrimitivesEncodeByTheirOwnType) {
  struct Case {
    UnversionedValue value;
    Bytes bytes;
  };
  const std::vector<Case> cases{
      {true, {1}},
      {false, {0}},
      {uint8_t(0xAB), {0xAB}},
      {u'A', {0x41}},
      {u'\u00E9', {0xC3, 0xA9}},
      {u'\u20AC', {0xE2, 0x82, 0xAC}},
      {Decimal{1234, 0, 0, 0x80020000u}, {0xD2, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0x80}},
      {1.5, {0, 0, 0, 0, 0, 0, 0xF8, 0x3F}},
      {1.5f, {0, 0, 0xC0, 0x3F}},
      {int32_t(-2), {0xFE, 0xFF, 0xFF, 0xFF}},
      {int64_t(1) << 40, {0, 0, 0, 0, 0, 1, 0, 0}},
  };
  for (const Case& c : cases) {
    const Bytes bytes = Written([&](BinaryWriter& bw) { WorldMetaDataUtils::WritePrimitive(bw, c.value); });
    EXPECT_EQ(bytes, c.bytes) << c.value.ToString();
    BinaryReader br(bytes);
    const std::string_view typeName = PrimitiveFullName(*c.value.primitiveType());
    EXPECT_EQ(WorldMetaDataUtils::ReadPrimitive(br, typeName), c.value) << typeName;
    EXPECT_EQ(br.remaining(), 0u);
  }
}

TEST(SaveCodec, AnyNonZeroByteReadsAsTrue) {
  const Bytes bytes{2};
  BinaryReader br(bytes);
  EXPECT_EQ(WorldMetaDataUtils::ReadPrimitive(br, "System.Boolean"), UnversionedValue(true));
}

TEST(SaveCodec, CharsAreSingleUtf16CodeUnits) {
  for (char16_t surrogate : {u'\xD800', u'\xDBFF', u'\xDC00', u'\xDFFF'}) {
    BinaryWriter bw;
    EXPECT_THROW(bw.WriteChar(surrogate), SaveError) << int(surrogate);
  }
  // An encoded surrogate, a four-byte sequence, an overlong form, a stray continuation byte.
  for (const Bytes& bad : {Bytes{0xED, 0xA0, 0x80}, Bytes{0xF0, 0x9F, 0x98, 0x80}, Bytes{0xC0, 0x80}, Bytes{0x80},
                           Bytes{0xE2, 0x41, 0x41}}) {
    BinaryReader br(bad);
    EXPECT_THROW(br.ReadChar(), SaveError);
  }
}

TEST(SaveCodec, DecimalsAreCheckedAndPrinted) {
  EXPECT_EQ((Decimal{1234, 0, 0, 0x00020000u}).ToString(), "12.34");
  EXPECT_EQ((Decimal{5, 0, 0, 0x80020000u}).ToString(), "-0.05");
  EXPECT_EQ((Decimal{0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0}).ToString(), "79228162514264337593543950335");
  const Bytes badScale{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 29, 0};
  BinaryReader br(badScale);
  EXPECT_THROW(br.ReadDecimal(), SaveError);
}

TEST(SaveCodec, OnlyTheEightPrimitivesAreCoded) {
  const Bytes four{0, 0, 0, 0};
  BinaryReader br(four);
  EXPECT_THROW(WorldMetaDataUtils::ReadPrimitive(br, "System.UInt32"), SaveError);
  BinaryWriter bw;
  EXPECT_THROW(WorldMetaDataUtils::WritePrimitive(bw, std::string("win")), SaveError);
  EXPECT_THROW(WorldMetaDataUtils::WritePrimitive(bw, UnversionedValue{}), SaveError);
  EXPECT_TRUE(WorldMetaDataUtils::PrimitiveTypeIsAllowed("System.Decimal"));
  EXPECT_FALSE(WorldMetaDataUtils::PrimitiveTypeIsAllowed("System.Int16"));
}

TEST(SaveCodec, ReadsPastTheEndOrBeyondTheBytesLeftFail) {
  const Bytes three{1, 2, 3};
  BinaryReader ints(three);
  EXPECT_THROW(ints.ReadInt32(), EndOfStreamError);

  // A text that claims more bytes than are left fails before allocating them.
  const Bytes longText{0xFF, 0xFF, 0xFF, 0x7F, 'a'};
  BinaryReader text(longText);
  EXPECT_THROW(text.ReadString(), EndOfStreamError);

  const Bytes hugeCount{0xFF, 0xFF, 0xFF, 0x7F, 0, 0, 0, 0};
  BinaryReader count(hugeCount);
  EXPECT_THROW(count.ReadCount(1, "items"), EndOfStreamError);

  const Bytes negative{0xFF, 0xFF, 0xFF, 0xFF};
  BinaryReader negativeCount(negative);
  EXPECT_THROW(negativeCount.ReadCount(1, "items"), SaveError);

  const Bytes sixGroups{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x01};
  BinaryReader overlong(sixGroups);
  EXPECT_THROW(overlong.Read7BitEncodedInt(), SaveError);
}

TEST(SaveCodec, Base64IsStandardWithFill) {
  const Bytes foobar{'f', 'o', 'o', 'b', 'a', 'r'};
  for (size_t n = 0; n <= foobar.size(); ++n) {
    const std::string expected[] = {"", "Zg==", "Zm8=", "Zm9v", "Zm9vYg==", "Zm9vYmE=", "Zm9vYmFy"};
    const Bytes part(foobar.begin(), foobar.begin() + std::ptrdiff_t(n));
    EXPECT_EQ(SerializationUtils::EncodeToString(part), expected[n]);
    if (n > 0) {
      EXPECT_EQ(SerializationUtils::DecodeFromString(expected[n]), part);
    }
  }
  EXPECT_EQ(SerializationUtils::DecodeFromString(""), std::nullopt);
  EXPECT_EQ(SerializationUtils::DecodeFromString("Zm9v\nYmFy"), foobar);
  for (const char* bad : {"Zm9", "Zm9!", "Z===", "Zg=a", "=Zg="})
    EXPECT_THROW((void)SerializationUtils::DecodeFromString(bad), SaveError) << bad;
}

}  // namespace
