/*
 * Pins the exact results of the shared helpers for random draws, whole-number maths, number and
 * time texts, and hashes. Tests of random draws run in a fixture that seeds the generator first,
 * so their counts and tolerances meet a repeatable sequence; some then set seeds of their own. The
 * others compare fixed inputs with fixed outputs, often in a table of cases with the edge values
 * beside the plain ones. The last test ties the hash to the level order built on it, so a change
 * to the hash shows up there too.
 */
#include "CorvaneTools/common/Utils.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <map>
#include <set>
#include <vector>

#include <boost/describe/enum.hpp>
#include <gtest/gtest.h>

using CorvaneTools::Utils;

namespace {

// The gaps matter: a draw between the smallest and largest number would give values such as 2 that
// are not declared.
enum class Sparse { A = 1, B = 5, C = 9 };
BOOST_DESCRIBE_ENUM(Sparse, A, B, C)

class UtilsRandom : public testing::Test {
protected:
    void SetUp() override { Utils::SetSeed(12345); }
};

TEST_F(UtilsRandom, IntegerRangesIncludeOrExcludeTheirEndsAsDocumented)
{
    std::set<int> drawn;
    std::set<int> indices;
    for (int i = 0; i < 4000; ++i) {
        drawn.insert(Utils::Random(20, 40));
        indices.insert(Utils::RandomInd(3));
    }
    // Both ends count: 40 - 20 + 1 = 21 values. RandomInd leaves its end out, so 3 gives 0 to 2.
    EXPECT_EQ(drawn.size(), 21u);
    EXPECT_EQ(*drawn.begin(), 20);
    EXPECT_EQ(*drawn.rbegin(), 40);
    EXPECT_EQ(indices, (std::set<int>{0, 1, 2}));

    // Counts of one or less give 0, even for an empty list, so a caller must check for emptiness
    // before using the result as an index.
    for (int count : {-5, 0, 1})
        EXPECT_EQ(Utils::RandomInd(count), 0) << count;
    EXPECT_EQ(Utils::Random(7, 7), 7);
    // The full int range must not overflow its "to + 1".
    const int extreme = Utils::Random(INT_MIN, INT_MAX);
    EXPECT_GE(extreme, INT_MIN);
}

TEST_F(UtilsRandom, FloatDrawsStayInTheirRange)
{
    for (int i = 0; i < 2000; ++i) {
        const float f = Utils::Random(-1.5f, 2.5f);
        EXPECT_TRUE(f >= -1.5f && f <= 2.5f) << f;
        // The ends may come in either order.
        const float b = Utils::RandomBetween(3.0f, 1.0f);
        EXPECT_TRUE(b >= 1.0f && b <= 3.0f) << b;
    }
    EXPECT_EQ(Utils::Random(4.0f, 4.0f), 4.0f);
}

TEST_F(UtilsRandom, ChanceOfZeroNeverAndOfOneAlmostAlwaysHolds)
{
    int zeroHits = 0;
    int oneHits = 0;
    int halfHits = 0;
    for (int i = 0; i < 10000; ++i) {
        zeroHits += Utils::Chance(0.0f);
        oneHits += Utils::Chance(1.0f);
        halfHits += Utils::Chance(0.5f);
    }
    EXPECT_EQ(zeroHits, 0);
    EXPECT_GE(oneHits, 9998);
    // The expected spread is sqrt(10000 * 0.5 * 0.5) = 50 hits, so 300 leaves six times that.
    EXPECT_NEAR(halfHits, 5000, 300);
}

TEST_F(UtilsRandom, ElementPicksHandleEmptyListsAndConditions)
{
    const std::vector<int> empty;
    const std::vector<int> list{10, 11, 12, 13, 14, 15};
    EXPECT_EQ(Utils::RandomElement(empty, -1), -1);
    // -1 means that no element meets the condition.
    EXPECT_EQ(Utils::RandomIndWhere(list, [](int v) { return v > 100; }), -1);

    std::set<int> evenIndices;
    for (int i = 0; i < 500; ++i) {
        const int element = Utils::RandomElement(list, -1);
        EXPECT_TRUE(element >= 10 && element <= 15);
        evenIndices.insert(Utils::RandomIndWhere(list, [](int v) { return v % 2 == 0; }));
    }
    // These are positions, not values: 10, 12 and 14 sit at 0, 2 and 4.
    EXPECT_EQ(evenIndices, (std::set<int>{0, 2, 4}));
}

TEST_F(UtilsRandom, ProbabilitiesFollowTheWeights)
{
    const std::vector<float> weights{1, 0, 3};
    int counts[3] = {};
    for (int i = 0; i < 40000; ++i)
        ++counts[Utils::RandomFromProbabilities(weights)];
    // About 10000 draws should fall on index 0 and 30000 on index 2, with none on the zero weight
    // between them.
    EXPECT_EQ(counts[1], 0);
    EXPECT_NEAR(static_cast<double>(counts[2]) / counts[0], 3.0, 0.25);
}

TEST(UtilsProbabilities, PickWalksTheWeightsAndNeverPicksAZeroWeight)
{
    // t is a share of the weight sum, and the walk subtracts weights until the rest turns
    // negative. For {1, 0, 3} the sum is 4: t = 0.2 gives x = 0.8, and 0.8 - 1 is negative, so
    // index 0. With t = 0.25, x = 1 drops to 0, stays 0 over the zero weight and turns negative at
    // index 2. All-zero weights give the last index, an empty list -1.
    struct Case {
        std::vector<float> weights;
        float t;
        int expected;
    };
    const Case cases[] = {
        {{1, 0, 3}, 0.0f, 0},
        {{1, 0, 3}, 0.2f, 0},
        {{1, 0, 3}, 0.25f, 2}, // x = 1 is not below the first weight
        {{1, 0, 3}, 1.0f, 2},  // x = sum makes nothing negative: the last index
        {{1, 3, 0}, 1.0f, 1},  // ... unless the last weight is zero
        {{0, 0}, 0.5f, 1},
        {{}, 0.5f, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Utils::PickFromProbabilities(c.weights, c.t), c.expected) << "t=" << c.t;
}

TEST_F(UtilsRandom, LongIsTwoIntsWithTheLowOneSignExtended)
{
    for (uint64_t seed : {1u, 2u, 3u, 4u}) {
        Utils::SetSeed(seed);
        const int64_t high = Utils::RandomInt();
        const int64_t low = Utils::RandomInt();
        Utils::SetSeed(seed);
        // A negative low half is widened with ones, which takes one from the high half: high 5 and
        // low -1 give (5 << 32) - 1, whose upper half is 4. Unsigned arithmetic lets the sum wrap
        // without undefined behaviour.
        const auto expected = static_cast<int64_t>((static_cast<uint64_t>(high) << 32) + static_cast<uint64_t>(low));
        EXPECT_EQ(Utils::RandomLong(), expected);
    }
}

TEST_F(UtilsRandom, SeedMakesDrawsRepeatable)
{
    // Mixes int, float and 64-bit draws, so each kind has to depend on the seed alone.
    const auto draw = [] {
        std::vector<double> values;
        for (int i = 0; i < 20; ++i) {
            values.push_back(Utils::Random(0, 1000));
            values.push_back(Utils::Random(0.0f, 1.0f));
            values.push_back(static_cast<double>(Utils::RandomLong()));
        }
        return values;
    };
    Utils::SetSeed(99);
    const auto first = draw();
    Utils::SetSeed(99);
    EXPECT_EQ(draw(), first);
}

TEST_F(UtilsRandom, EnumDrawsCoverTheDeclaredValuesOnly)
{
    std::set<Sparse> drawn;
    for (int i = 0; i < 300; ++i) {
        drawn.insert(Utils::RandomEnumElement<Sparse>());
        drawn.insert(Utils::RandomValue<Sparse>());
    }
    EXPECT_EQ(drawn, (std::set<Sparse>{Sparse::A, Sparse::B, Sparse::C}));
}

TEST_F(UtilsRandom, ShuffleIsAUniformPermutationOfACopy)
{
    const std::vector<int> items{1, 2, 3};
    std::map<std::vector<int>, int> seen;
    for (int i = 0; i < 6000; ++i) {
        const auto shuffled = Utils::Shuffle(items);
        auto sorted = shuffled;
        std::sort(sorted.begin(), sorted.end());
        // Sorting undoes the shuffle, so a lost or doubled element shows at once.
        ASSERT_EQ(sorted, items);
        ++seen[shuffled];
    }
    EXPECT_EQ(items, (std::vector<int>{1, 2, 3}));
    // Three items have 3! = 6 orders, so 6000 shuffles should give each about 1000.
    ASSERT_EQ(seen.size(), 6u);
    for (const auto& [order, count] : seen)
        EXPECT_NEAR(count, 1000, 150);
    EXPECT_TRUE(Utils::Shuffle(std::vector<int>{}).empty());
    EXPECT_EQ(Utils::Shuffle(std::vector<int>{5}), std::vector<int>{5});
}

TEST(UtilsNumbers, MoveTowards)
{
    EXPECT_EQ(Utils::MoveTowards(0, 10, 3), 3);
    EXPECT_EQ(Utils::MoveTowards(10, 0, 3), 7);
    // The step is cut short at the target instead of passing it.
    EXPECT_EQ(Utils::MoveTowards(9, 10, 3), 10);
    EXPECT_EQ(Utils::MoveTowards(5, 5, 0), 5);
}

TEST(UtilsNumbers, PowRoundsTheFloatResultHalfToEvenAndSaturates)
{
    // 2^-1 is 0.5 and rounds to the even 0. 0^-1 is infinite and, like 10^10, is clamped to
    // INT_MAX, while (-10)^11 is clamped to INT_MIN.
    struct Case {
        int base, power, expected;
    };
    const Case cases[] = {
        {2, 3, 8}, {2, -1, 0}, {-2, -1, 0}, {2, -2, 0}, {5, 0, 1}, {-2, 3, -8}, {10, 9, 1000000000},
        {0, -1, INT_MAX}, {10, 10, INT_MAX}, {-10, 11, INT_MIN},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Utils::Pow(c.base, c.power), c.expected) << c.base << "^" << c.power;
}

TEST(UtilsNumbers, PowerIntMultipliesRepeatedly)
{
    EXPECT_EQ(Utils::PowerInt(2.0f, 3), 8.0f);
    EXPECT_EQ(Utils::PowerInt(0.5, 2), 0.25);
    EXPECT_EQ(Utils::PowerInt(3.0f, 0), 1.0f);
    // A negative power does no multiplying, so the result is 1 and not 1/9.
    EXPECT_EQ(Utils::PowerInt(3.0, -2), 1.0);
    EXPECT_EQ(Utils::PowerInt(-2.0, 3), -8.0);
}

TEST(UtilsText, ToStringRoundsHalfToEvenAndWritesTheShortestForm)
{
    // 0.125 and 0.375 are exact in binary, so they are true ties and go to the even digit: 0.12
    // and 0.38. Trailing zeros and the sign of a rounded zero are dropped, and negative places
    // count as 0.
    struct Case {
        double amount;
        int places;
        const char* expected;
    };
    const Case cases[] = {
        {1.2345, 2, "1.23"}, {0.125, 2, "0.12"}, {0.375, 2, "0.38"}, {2.5, 0, "2"}, {3.5, 0, "4"},
        {2.675, 2, "2.67"}, // the double is a little below 2.675
        {1234.5678, 1, "1234.6"}, {10.0, 3, "10"}, {-1.5, 0, "-2"}, {-0.4, 0, "0"}, {3.7, -1, "4"},
        {0.0001, 4, "0.0001"}, {0.00001, 5, "1E-05"}, {1e14, 0, "100000000000000"}, {1e20, 0, "1E+20"},
        {1.5e-7, 10, "1.5E-07"}, {NAN, 2, "NaN"}, {-INFINITY, 2, "-Infinity"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Utils::ToString(c.amount, c.places), c.expected) << c.amount << " to " << c.places;

    EXPECT_EQ(Utils::ToString(0.1f, 2), "0.1");
    EXPECT_EQ(Utils::ToString(2.25f, 1), "2.2");
    EXPECT_EQ(Utils::ToString(16777216.0f, 0), "16777216");
    // 1e7f takes the exponent form although the double 1e14 above is written out, and so is
    // 16777216 with its eight significant digits.
    EXPECT_EQ(Utils::ToString(1e7f, 0), "1E+07");
}

TEST(UtilsText, PercentsTruncateTheWrittenValue)
{
    // Truncation works on the decimal text, not on the product: 0.29 * 100 is slightly below 29 in
    // binary and would be cut to 28.
    struct Case {
        double coef;
        const char* expected;
    };
    const Case cases[] = {
        {0.257, "25%"}, {0.29, "29%"}, {1.0, "100%"}, {0.0, "0%"}, {-0.257, "-25%"},
        {0.004, "0%"}, {-0.004, "0%"}, {12.345, "1234%"}, {1e-10, "0%"}, {1e5, "10000000%"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Utils::ToShownPercents(c.coef), c.expected) << c.coef;
    EXPECT_EQ(Utils::ToShownPercents(0.257f), "25%");
    // Widened to double, 0.57f is a little below 0.57 and would give 56%, so the float has to be
    // written as a float.
    EXPECT_EQ(Utils::ToShownPercents(0.57f), "57%");
}

TEST(UtilsText, ShownTimePicksItsRowByTheLargestUnits)
{
    // A year is 365 days and a month 30, and "m" stands for months as well as minutes. A unit
    // after a zero one is left out: 3601 s has no minutes, so its second is dropped. 31535990 s is
    // 12 months with 431990 s left, which is 4 days; the remaining hours are not shown beside
    // months.
    struct Case {
        float seconds;
        const char* expected;
    };
    const Case cases[] = {
        {31536000, "1 y"},
        {31536000 + 2592000 + 86400, "1 y 1 m 1 d"},
        {31536000 + 2592000, "1 y 1 m"},
        {31536000 + 86400, "1 y"},
        {2592000, "1 m"},
        {2592000 + 86400, "1 m 1 d"},
        {2592000 + 3600, "1 m"},
        {31535990, "12 m 4 d"},
        {86400, "1 d"},
        {90000, "1 d 1 h"},
        {3600, "1 h"},
        {3601, "1 h"},
        {3661, "1 h 1 m 1 s"},
        {3660, "1 h 1 m"},
        {0, "0 s"},
        {59.9f, "59 s"},
        {60, "1 m"},
        {61, "1 m 1 s"},
        {86460, "1 d"},
        {120, "2 m"},
        {70 * 31536000.0f, "70 y"},
        {65.9f, "1 m 5 s"},
        {NAN, "0 s"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Utils::ToShownTime(c.seconds), c.expected) << c.seconds;
}

TEST(UtilsText, ShownTimeShortStartsAtTheLargestNonZeroUnit)
{
    // Minutes and seconds are written even when zero, larger units from the first non-zero one on,
    // without padding. At about 34 million a float holds just multiples of 4, hence the 4 seconds
    // in the case with all six units.
    struct Case {
        float seconds;
        const char* expected;
    };
    const Case cases[] = {
        {65, "1:5"},
        {0, "0:0"},
        {3600, "1:0:0"},
        {86400 + 5, "1:0:0:5"},
        {2592000 + 61, "1:0:0:1:1"},
        {31536000 + 2592000 + 86400 + 3600 + 60 + 4, "1:1:1:1:1:4"},
        {31536000 + 8, "1:0:0:0:0:8"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Utils::ToShownTimeShort(c.seconds), c.expected) << c.seconds;
}

TEST(UtilsText, TimeSplitSaturatesInsteadOfOverflowing)
{
    const auto parts = Utils::SplitShownTime(1e30f);
    // 1e30 s is about 3e22 years, far beyond an int, so the count is clamped.
    EXPECT_EQ(parts.years, INT_MAX);
    EXPECT_FALSE(Utils::ToShownTime(3.4e38f).empty());
}

TEST(UtilsHash, SingleValueForm)
{
    constexpr int64_t added = 1896451697973;
    // With zero as input, just the added constant and its shifted copy remain.
    EXPECT_EQ(Utils::ToHash(0), added ^ (added >> 7));
    EXPECT_EQ(Utils::ToHash(1), int64_t{1902642126300});
    EXPECT_EQ(Utils::ToHash(-1), int64_t{1902642122238});
    EXPECT_EQ(Utils::ToHash(INT64_MAX), int64_t{9151316345458970110}); // wraps
}

TEST(UtilsHash, CombiningForm)
{
    EXPECT_EQ(Utils::ToHash(1, 2), int64_t{3872609604712005});
    EXPECT_EQ(Utils::ToHash(1, 2, 3), int64_t{7981098701904078244});
    EXPECT_EQ(Utils::ToHash(0, 0, 0, 0), int64_t{8952110952212436713});
    const std::vector<int64_t> values{INT64_MAX};
    EXPECT_EQ(Utils::ToHash(-1, INT64_MIN, values), int64_t{7909604040525436741});
}

TEST(UtilsHash, LevelOrderAfterTheAuthoredLevels)
{
    // The endless level order draws a location from the hash of a salted level index.
    const auto sourceLocation = [](int level, int count) {
        // Keeps the low 32 bits of the hash and reads them as signed, so about half the values are
        // negative.
        const auto low = static_cast<int32_t>(static_cast<uint32_t>(Utils::ToHash(12354 + int64_t{level})));
        // The absolute value is taken in 64 bits, since that of INT_MIN does not fit in 32.
        return static_cast<int>(std::abs(int64_t{low}) % count);
    };
    std::vector<int> ten;
    // Starts at the first index after the ten authored levels. Locations may repeat: 9 comes up
    // twice here.
    for (int level = 10; level <= 17; ++level)
        ten.push_back(sourceLocation(level, 10));
    EXPECT_EQ(ten, (std::vector<int>{8, 3, 6, 9, 2, 7, 0, 9}));
    std::vector<int> seven;
    for (int level = 7; level <= 14; ++level)
        seven.push_back(sourceLocation(level, 7));
    EXPECT_EQ(seven, (std::vector<int>{4, 2, 6, 2, 3, 6, 6, 2}));
}

} // namespace
