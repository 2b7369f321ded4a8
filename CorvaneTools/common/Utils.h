#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <random>
#include <ranges>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include <boost/describe/enumerators.hpp>
#include <boost/mp11/algorithm.hpp>

namespace CorvaneTools {

/// A duration split into calendar-like units (a year is 365 days, a month 30 days).
struct ShownTimeParts {
    int years = 0;
    int months = 0;
    int days = 0;
    int hours = 0;
    int minutes = 0;
    int seconds = 0;
};

/// Random draws, number helpers and number texts shared by the whole framework.
/// Every draw uses one generator; it is seeded from the device unless SetSeed is called.
class Utils {
public:
    Utils() = delete;

    /// Reseeds the shared generator so that a run can be repeated.
    static void SetSeed(uint64_t seed);
    static std::mt19937_64& Generator();

    /// Uniform float in [from, to], both ends included.
    static float Random(float from, float to);
    /// Uniform integer in [from, to], both ends included.
    static int Random(int from, int to);
    /// Uniform float between min(v1, v2) and max(v1, v2).
    static float RandomBetween(float v1, float v2);
    /// Uniform integer in [0, count); 0 when count is 0 or 1 (or negative).
    static int RandomInd(int count);
    template <std::ranges::sized_range List>
    static int RandomInd(const List& list) { return RandomInd(static_cast<int>(std::ranges::size(list))); }
    template <std::ranges::random_access_range List>
    static auto RandomElement(const List& list, std::ranges::range_value_t<List> ifEmpty)
        -> std::ranges::range_value_t<List>;
    /// Index of a random element meeting condition, -1 when none does.
    template <std::ranges::random_access_range List, class Condition>
    static int RandomIndWhere(const List& list, Condition&& condition);
    /// True when a uniform float in [0, 1] is below chance.
    static bool Chance(float chance);
    /// Index drawn with the given weights (see PickFromProbabilities); -1 for no weights.
    static int RandomFromProbabilities(std::span<const float> weights);
    /// The pick of RandomFromProbabilities for a given uniform draw t in [0, 1].
    static int PickFromProbabilities(std::span<const float> weights, float t);
    /// Uniform integer in [-2^31, 2^31 - 1).
    static int32_t RandomInt();
    /// RandomInt() * 2^32 + RandomInt(), wrapping.
    static int64_t RandomLong();
    /// A uniformly chosen declared value of an enum described with BOOST_DESCRIBE_ENUM.
    template <class T>
    static T RandomEnumElement();
    template <class T>
    static T RandomValue() { return RandomEnumElement<T>(); }
    /// A new list with the items in random order.
    template <std::ranges::input_range Items>
    static auto Shuffle(const Items& items) -> std::vector<std::ranges::range_value_t<Items>>;

    static double MoveTowards(double curr, double tgt, double maxDelta);
    /// base^power computed in 32-bit float, rounded half to even (2^-1 gives 0); saturates at the int range.
    static int Pow(int base, int power);
    /// v multiplied by itself power times; 1 when power <= 0.
    static float PowerInt(float v, int power);
    static double PowerInt(double v, int power);

    /// The value rounded to decimalPlaces decimals (halves to even), shortest form, "." separator.
    static std::string ToString(float amount, int decimalPlaces);
    static std::string ToString(double amount, int decimalPlaces);
    /// coef * 100 truncated toward zero followed by "%".
    static std::string ToShownPercents(float coef);
    static std::string ToShownPercents(double coef);
    /// Splits seconds in 32-bit float arithmetic, each part truncated toward zero.
    static ShownTimeParts SplitShownTime(float seconds);
    /// "1 h 5 m 3 s" style text of the largest units.
    static std::string ToShownTime(float seconds);
    /// "1:5:3" style text from the largest non-zero unit down to seconds.
    static std::string ToShownTimeShort(float seconds);

    /// Single-value hash: the first step of the combining form.
    static int64_t ToHash(int64_t value);
    /// Hash combine of a, b and then each of values, in order.
    static int64_t ToHash(int64_t a, int64_t b, std::span<const int64_t> values);
    template <std::convertible_to<int64_t>... Values>
    static int64_t ToHash(int64_t a, int64_t b, Values... values)
    {
        const std::array<int64_t, sizeof...(Values)> list{static_cast<int64_t>(values)...};
        return ToHash(a, b, std::span<const int64_t>(list));
    }

private:
    /// Uniform integer in [0, bound); 0 when bound is 0.
    static uint64_t UniformBelow(uint64_t bound);
    /// Uniform float in [0, 1], both ends included.
    static float Uniform01();
};

template <std::ranges::random_access_range List>
auto Utils::RandomElement(const List& list, std::ranges::range_value_t<List> ifEmpty)
    -> std::ranges::range_value_t<List>
{
    if (std::ranges::empty(list))
        return ifEmpty;
    return std::ranges::begin(list)[RandomInd(list)];
}

template <std::ranges::random_access_range List, class Condition>
int Utils::RandomIndWhere(const List& list, Condition&& condition)
{
    std::vector<int> matching;
    int index = 0;
    for (const auto& item : list) {
        if (condition(item))
            matching.push_back(index);
        ++index;
    }
    if (matching.empty())
        return -1;
    return matching[static_cast<size_t>(RandomInd(matching))];
}

template <class T>
T Utils::RandomEnumElement()
{
    using Descriptors = boost::describe::describe_enumerators<T>;
    constexpr size_t count = boost::mp11::mp_size<Descriptors>::value;
    static_assert(count > 0, "the enum declares no described values");
    std::array<T, count> values{};
    size_t i = 0;
    boost::mp11::mp_for_each<Descriptors>([&](auto descriptor) { values[i++] = descriptor.value; });
    return values[static_cast<size_t>(RandomInd(static_cast<int>(count)))];
}

template <std::ranges::input_range Items>
auto Utils::Shuffle(const Items& items) -> std::vector<std::ranges::range_value_t<Items>>
{
    std::vector<std::ranges::range_value_t<Items>> result(std::ranges::begin(items), std::ranges::end(items));
    const int count = static_cast<int>(result.size());
    for (int i = 0; i < count - 1; ++i) {
        const int j = Random(i, count - 1);
        std::swap(result[static_cast<size_t>(i)], result[static_cast<size_t>(j)]);
    }
    return result;
}

} // namespace CorvaneTools
