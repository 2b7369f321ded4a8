/*
 * Checks how C++ types become registry entries with an index, a name, a layout, a kind and
 * optional fields, and how ComponentValue uses those entries to validate raw bytes. Registrations
 * last for the whole process, so the conflict tests use probe types of their own: once a type has
 * a kind and a name, a later test cannot start afresh with it. The name-shortening test calls the
 * string helper directly, without registering anything.
 */
#include <gtest/gtest.h>

#include "platform/ecs/Ecs.h"
#include "tests/platform/ecs/TestComponents.h"

using namespace platform::ecs;
using namespace ecs_test;

namespace registry_test {
// Its fields take 5 bytes but padding normally makes sizeof 8, so a size summed from the fields
// would be noticed.
struct Plain {
  int32_t a;
  char b;
};
struct KindProbe {
  int32_t v;
};
struct Renamed {
  int32_t v;
};
template <class T>
struct Wrapper {
  T value;
};
namespace first {
struct Duplicate {
  int32_t v;
};
}  // namespace first
namespace second {
struct Duplicate {
  int64_t v;
};
}  // namespace second
struct Base {
  int32_t baseField;
};
// Derived names Base in its own description below, which is how the inherited field gets into its
// list.
BOOST_DESCRIBE_STRUCT(Base, (), (baseField))
struct Derived : Base {
  float derivedField;
};
BOOST_DESCRIBE_STRUCT(Derived, (Base), (derivedField))
}  // namespace registry_test

namespace {

using namespace registry_test;

TEST(TypeRegistry, DescribesSizeAlignmentNameAndKind) {
  const TypeIndex index = TypeRegistry::Component<Plain>();
  EXPECT_EQ(TypeRegistry::Of<Plain>(), index);
  const TypeDescriptor& plain = TypeRegistry::Get(index);
  EXPECT_EQ(plain.index, index);
  EXPECT_EQ(plain.name, "Plain");
  EXPECT_EQ(plain.size, sizeof(Plain));
  EXPECT_EQ(plain.align, alignof(Plain));
  EXPECT_FALSE(plain.isBuffer);
  EXPECT_EQ(plain.type, std::type_index(typeid(Plain)));
  EXPECT_TRUE(plain.fields.empty());
  // Compares addresses: lookup by name and by index must lead to the same stored descriptor, not
  // to equal copies.
  EXPECT_EQ(TypeRegistry::Find("Plain"), &plain);
  EXPECT_EQ(TypeRegistry::Find("NoSuchType"), nullptr);
  // Indices stay below Count.
  EXPECT_GT(TypeRegistry::Count(), size_t(index));

  EXPECT_TRUE(TypeRegistry::Get(TypeRegistry::BufferElement<StringChar>()).isBuffer);
  EXPECT_EQ(TypeRegistry::Get(TypeRegistry::Of<Wrapper<Plain>>()).name, "Wrapper<registry_test::Plain>");
  EXPECT_THROW(TypeRegistry::Get(-1), StoreError);
}

TEST(TypeRegistry, FieldsComeFromBoostDescribe) {
  const TypeDescriptor& time = TypeRegistry::Get(TypeRegistry::Of<GameTimeData>());
  ASSERT_EQ(time.fields.size(), 3u);
  const struct {
    const char* name;
    size_t offset, size;
    std::type_index type;
  } expected[] = {
      {"time", offsetof(GameTimeData, time), sizeof(double), typeid(double)},
      {"scale", offsetof(GameTimeData, scale), sizeof(float), typeid(float)},
      {"ticks", offsetof(GameTimeData, ticks), sizeof(int32_t), typeid(int32_t)},
  };
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(time.fields[i].name, expected[i].name);
    EXPECT_EQ(time.fields[i].offset, expected[i].offset) << expected[i].name;
    EXPECT_EQ(time.fields[i].size, expected[i].size) << expected[i].name;
    EXPECT_EQ(time.fields[i].type, expected[i].type) << expected[i].name;
  }

  const TypeDescriptor& derived = TypeRegistry::Get(TypeRegistry::Of<Derived>());
  // Inherited fields come first: baseField at 0, then derivedField at 4, after the base's int32_t.
  ASSERT_EQ(derived.fields.size(), 2u);
  EXPECT_EQ(derived.fields[0].name, "baseField");
  EXPECT_EQ(derived.fields[0].offset, 0u);
  EXPECT_EQ(derived.fields[1].name, "derivedField");
  EXPECT_EQ(derived.fields[1].offset, sizeof(int32_t));
}

TEST(TypeRegistry, RefusesConflictingRegistrations) {
  TypeRegistry::Component<KindProbe>();
  // A type keeps its first kind, and on the next line its first name; asking for another is an
  // error, not an update.
  EXPECT_THROW(TypeRegistry::BufferElement<KindProbe>(), StoreError);
  EXPECT_THROW(TypeRegistry::Component<KindProbe>("OtherName"), StoreError);

  // Short names are unique: the second type needs a name of its own.
  TypeRegistry::Component<first::Duplicate>();
  EXPECT_THROW(TypeRegistry::Component<second::Duplicate>(), StoreError);
  // The refused registration leaves nothing behind, so the type still has no index.
  EXPECT_EQ(TypeRegistry::TryOf<second::Duplicate>(), -1);

  const TypeIndex renamed = TypeRegistry::Component<Renamed>("RenamedData");
  EXPECT_EQ(TypeRegistry::Get(renamed).name, "RenamedData");
  EXPECT_EQ(TypeRegistry::Find("RenamedData")->index, renamed);
  // Registering again without a name accepts the custom one already given, unlike the explicit
  // different name refused above.
  EXPECT_EQ(TypeRegistry::Component<Renamed>(), renamed);
}

TEST(TypeRegistry, ShortNamesDropQualifiersOutsideTemplateArguments) {
  // Only a "::" outside angle brackets separates qualifiers. In a::Outer<b::X>::Nested the last
  // such one precedes Nested, while those inside Wrapper's arguments must stay.
  const std::pair<const char*, const char*> cases[] = {
      {"GameTimeData", "GameTimeData"},
      {"CorvaneTools::ECSGame::GameTimeData", "GameTimeData"},
      {"(anonymous namespace)::Local", "Local"},
      {"a::Wrapper<b::Inner, c::d::Other>", "Wrapper<b::Inner, c::d::Other>"},
      {"a::Outer<b::X>::Nested", "Nested"},
  };
  for (const auto& [qualified, shortName] : cases)
    EXPECT_EQ(detail::ShortTypeName(qualified), shortName) << qualified;
}

TEST(ComponentValue, ZeroAndSizeChecks) {
  const TypeIndex health = TypeRegistry::Of<Health>();
  const ComponentValue zero = ComponentValue::Zero(health);
  EXPECT_EQ(zero.type, health);
  EXPECT_EQ(zero.As<Health>().value, 0);
  EXPECT_TRUE(ComponentValue().IsEmpty());
  // An empty value holds no type, so reading it as Health must throw instead of yielding zero.
  EXPECT_THROW((void)ComponentValue().As<Health>(), StoreError);

  // One byte short of Health's four.
  const std::byte three[3]{};
  EXPECT_THROW(ComponentValue(health, three), StoreError);
  const std::byte four[4]{std::byte{5}};
  EXPECT_EQ(ComponentValue(health, four).As<Health>().value, 5);  // little-endian machines only
}

}  // namespace
