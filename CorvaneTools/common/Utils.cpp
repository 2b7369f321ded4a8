/*
 * Supplies random draws, number and duration formatting, and integer hashing. The random methods
 * all draw from one process-wide generator, mostly through UniformBelow, so after SetSeed the
 * results depend on the order and number of calls made anywhere in the program. Number texts are
 * built from the shortest digits that read back as the same value, which ToShortestDecimal splits
 * into sign, digits and exponent. Both duration texts start from SplitShownTime. The hash
 * overloads chain HashStep, feeding each result into the next step.
 */
#include "CorvaneTools/common/Utils.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <limits>
#include <numeric>

namespace CorvaneTools {

namespace {

std::mt19937_64& SharedGenerator()
{
    // Created on first use and seeded with 64 bits from two device draws, unless SetSeed replaces
    // that state later.
    static std::mt19937_64 generator{[] {
        std::random_device device;
        return (static_cast<uint64_t>(device()) << 32) ^ device();
    }()};
    return generator;
}

// Out-of-range float to int conversion is undefined in C++, so it saturates instead.
int TruncToInt(float value)
{
    if (std::isnan(value))
        return 0;
    // INT_MAX has no exact float form, so the test is against 2^31, the first float that no longer
    // fits.
    if (value >= 2147483648.0f)
        return INT_MAX;
    if (value <= -2147483648.0f)
        return INT_MIN;
    return static_cast<int>(value);
}

int RoundHalfEvenToInt(double value)
{
    if (std::isnan(value))
        return 0;
    // Works from the floor, so negatives follow the same rule: 2.5 gives 2, 3.5 gives 4, and -2.5
    // has floor -3, which is odd, so it goes up to -2.
    double rounded = std::floor(value);
    const double fraction = value - rounded;
    if (fraction > 0.5 || (fraction == 0.5 && std::fmod(rounded, 2.0) != 0.0))
        rounded += 1.0;
    if (rounded >= 2147483647.0)
        return INT_MAX;
    if (rounded <= -2147483648.0)
        return INT_MIN;
    return static_cast<int>(rounded);
}

template <class F>
std::string NonFiniteText(F value)
{
    if (std::isnan(value))
        return "NaN";
    return value < 0 ? "-Infinity" : "Infinity";
}

/// A finite value as its shortest round-trip digits: ±d.ddd × 10^exponent.
struct ShortestDecimal {
    bool negative = false;
    std::string digits;
    int exponent = 0;
};

template <class F>
ShortestDecimal ToShortestDecimal(F value)
{
    char buffer[64];
    // Scientific form without a precision gives the fewest digits that read back exactly: 0.29 is
    // written "2.9e-01" and ends up as digits "29" with exponent -1. The value must be finite,
    // since the code below relies on finding an "e".
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
    const std::string_view text(buffer, static_cast<size_t>(result.ptr - buffer));
    ShortestDecimal decimal;
    size_t i = 0;
    if (text[i] == '-') {
        decimal.negative = true;
        ++i;
    }
    for (; i < text.size() && text[i] != 'e'; ++i)
        if (text[i] != '.')
            decimal.digits += text[i];
    const std::string_view exponent = text.substr(i + 1);
    // from_chars accepts a minus sign but not a plus, so the plus is skipped.
    const char* begin = exponent.data() + (exponent.front() == '+' ? 1 : 0);
    std::from_chars(begin, exponent.data() + exponent.size(), decimal.exponent);
    return decimal;
}

// The platform's general number form: fixed notation unless the exponent is far out, then
// "1.5E+20" style; maxFixedDigits is the type's default precision (15 for double, 7 for float).
template <class F>
std::string ToGeneralText(F value, int maxFixedDigits)
{
    if (!std::isfinite(value))
        return NonFiniteText(value);
    if (value == 0)
        return "0"; // negative zero reads as a glitch in a shown number
    const ShortestDecimal decimal = ToShortestDecimal(value);
    const int digitCount = static_cast<int>(decimal.digits.size());
    const int scale = decimal.exponent + 1; // digits before the decimal point
    std::string text = decimal.negative ? "-" : "";
    // Taking the larger of the two limits keeps a long integer in fixed form when all its digits
    // are significant: the double 1234567890123456 has scale 16 and 16 digits and stays fixed,
    // while 1e15 has scale 16 but one digit and becomes "1E+15". At the small end 0.0001 has scale
    // -3 and stays fixed, and 0.00001 becomes "1E-05".
    if (scale > std::max(digitCount, maxFixedDigits) || scale < -3) {
        text += decimal.digits[0];
        if (digitCount > 1)
            text += "." + decimal.digits.substr(1);
        const int exponent = decimal.exponent;
        text += exponent < 0 ? "E-" : "E+";
        const std::string exponentDigits = std::to_string(std::abs(exponent));
        if (exponentDigits.size() < 2)
            text += '0';
        text += exponentDigits;
    } else if (scale <= 0) {
        // For 0.05 the digits are "5" and scale is -1, so one zero goes between the point and the
        // digits.
        text += "0." + std::string(static_cast<size_t>(-scale), '0') + decimal.digits;
    } else if (scale >= digitCount) {
        // For 1500 the digits are "15" and scale is 4, so two zeros are appended.
        text += decimal.digits + std::string(static_cast<size_t>(scale - digitCount), '0');
    } else {
        text += decimal.digits.substr(0, static_cast<size_t>(scale)) + "." +
                decimal.digits.substr(static_cast<size_t>(scale));
    }
    return text;
}

template <class F>
std::string RoundedText(F amount, int decimalPlaces, int maxFixedDigits)
{
    if (!std::isfinite(amount))
        return NonFiniteText(amount);
    // Beyond a few hundred places rounding changes no float or double any more.
    decimalPlaces = std::clamp(decimalPlaces, 0, 400);
    // to_chars rounds the exact binary value, with exact ties to even.
    char buffer[800];
    // The buffer holds the longest case: a double has at most 309 integer digits, and a sign, a
    // point and 400 places bring that to 711.
    const auto written =
        std::to_chars(buffer, buffer + sizeof buffer, amount, std::chars_format::fixed, decimalPlaces);
    // Reading the rounded text back drops trailing zeros, so 2.5 to two places is written "2.50"
    // but shown as "2.5". A small negative that rounds to "-0.0" comes out as "0".
    F rounded = 0;
    std::from_chars(buffer, written.ptr, rounded);
    return ToGeneralText(rounded, maxFixedDigits);
}

// Works on the shortest digits rather than coef * 100 in binary, so that 0.29 shows 29%, not 28%.
template <class F>
std::string PercentText(F coef)
{
    if (!std::isfinite(coef))
        return NonFiniteText(coef) + "%";
    if (coef == 0)
        return "0%";
    const ShortestDecimal decimal = ToShortestDecimal(coef);
    // exponent + 1 digits stand before the decimal point, and multiplying by 100 moves it two
    // further. For 0.005 this is 0, so no whole percent is left.
    const int integerDigits = decimal.exponent + 1 + 2;
    if (integerDigits <= 0)
        return "0%";
    // Cuts rather than rounds, so 0.999 shows "99%" and a value just short of 1 never shows as
    // 100%.
    std::string integer = decimal.digits.substr(0, static_cast<size_t>(integerDigits));
    // Pads when there are fewer digits than places: 1.5 has digits "15" and needs three, giving
    // "150%".
    integer.append(static_cast<size_t>(integerDigits) - integer.size(), '0');
    return (decimal.negative ? "-" : "") + integer + "%";
}

int64_t HashStep(uint64_t x)
{
    // Shifted as a signed value, so the sign bit is copied in from the left. An unsigned shift
    // would give other hashes for negative values.
    const auto h = static_cast<int64_t>(x);
    return h ^ (h >> 7);
}

// Changing either constant changes the hashes, including any that were stored earlier.
constexpr uint64_t hashMultiplier = 2049;
constexpr uint64_t hashAdded = 1896451697973;

} // namespace

void Utils::SetSeed(uint64_t seed)
{
    SharedGenerator().seed(seed);
}

std::mt19937_64& Utils::Generator()
{
    return SharedGenerator();
}

uint64_t Utils::UniformBelow(uint64_t bound)
{
    if (bound == 0)
        return 0;
    // Rejects the lowest (2^64 mod bound) values so that every remainder is equally likely.
    const uint64_t threshold = (0 - bound) % bound;
    for (;;) {
        // For a bound of 3 the threshold is 1, so only the value 0 is drawn again, and the 2^64 -
        // 1 values left divide evenly by 3. One call can therefore use up more than one draw.
        const uint64_t x = SharedGenerator()();
        if (x >= threshold)
            return x % bound;
    }
}

float Utils::Uniform01()
{
    // Both ends can come up: the draw is a whole number from 0 to 2^24, and a float holds each of
    // these exactly.
    constexpr uint64_t steps = uint64_t{1} << 24;
    return static_cast<float>(UniformBelow(steps + 1)) / static_cast<float>(steps);
}

float Utils::Random(float from, float to)
{
    return std::lerp(from, to, Uniform01());
}

int Utils::Random(int from, int to)
{
    if (from > to)
        std::swap(from, to);
    // Both ends are included, so 1 to 6 has a span of 6. The difference is taken in 64 bits
    // because the full int range has a span of 2^32.
    const auto span = static_cast<uint64_t>(static_cast<int64_t>(to) - from) + 1;
    return static_cast<int>(from + static_cast<int64_t>(UniformBelow(span)));
}

float Utils::RandomBetween(float v1, float v2)
{
    return Random(std::min(v1, v2), std::max(v1, v2));
}

int Utils::RandomInd(int count)
{
    // Also answers 0 for a count of 0 or less, so the caller must check for an empty list before
    // using the index. No draw is used up here.
    if (count <= 1)
        return 0;
    return static_cast<int>(UniformBelow(static_cast<uint64_t>(count)));
}

bool Utils::Chance(float chance)
{
    return Uniform01() < chance;
}

int Utils::RandomFromProbabilities(std::span<const float> weights)
{
    return PickFromProbabilities(weights, Uniform01());
}

int Utils::PickFromProbabilities(std::span<const float> weights, float t)
{
    if (weights.empty())
        return -1;
    // Scaling by the sum means the weights need not add up to 1. With weights 1 and 3 and t = 0.5,
    // x starts at 2, drops to 1, then to -2, which picks index 1.
    float x = std::accumulate(weights.begin(), weights.end(), 0.0f) * t;
    for (size_t i = 0; i < weights.size(); ++i) {
        x -= weights[i];
        // Strictly below zero, so that a draw of 0 does not pick a leading zero weight.
        if (x < 0)
            return static_cast<int>(i);
    }
    // A draw of exactly 1 (or rounding) falls off the end; a zero weight must still never be picked.
    for (size_t i = weights.size(); i-- > 0;)
        if (weights[i] > 0)
            return static_cast<int>(i);
    return static_cast<int>(weights.size()) - 1;
}

int32_t Utils::RandomInt()
{
    return static_cast<int32_t>(INT32_MIN + static_cast<int64_t>(UniformBelow(uint64_t{0xFFFFFFFF})));
}

int64_t Utils::RandomLong()
{
    // The two halves are drawn in separate statements, which fixes their order and so keeps the
    // result repeatable for a given seed.
    const auto high = static_cast<uint64_t>(static_cast<int64_t>(RandomInt()));
    const auto low = static_cast<uint64_t>(static_cast<int64_t>(RandomInt()));
    return static_cast<int64_t>((high << 32) + low);
}

double Utils::MoveTowards(double curr, double tgt, double maxDelta)
{
    // Lands exactly on tgt when the step would reach or pass it: from 7 towards 10 with a step of
    // 5 the result is 10.
    if (maxDelta >= std::abs(curr - tgt))
        return tgt;
    return curr < tgt ? curr + maxDelta : curr - maxDelta;
}

int Utils::Pow(int base, int power)
{
    // The result is narrowed to float before rounding, so large powers keep only float precision:
    // 3 to the 16th is 43046721 but gives 43046720. Results beyond int saturate, and 2 to the
    // power -1 rounds to 0.
    const auto result = static_cast<float>(
        std::pow(static_cast<double>(static_cast<float>(base)), static_cast<double>(static_cast<float>(power))));
    return RoundHalfEvenToInt(result);
}

float Utils::PowerInt(float v, int power)
{
    // A power of 0 or less skips the loop and gives 1.
    float result = 1;
    for (int i = 0; i < power; ++i)
        result *= v;
    return result;
}

double Utils::PowerInt(double v, int power)
{
    double result = 1;
    for (int i = 0; i < power; ++i)
        result *= v;
    return result;
}

std::string Utils::ToString(float amount, int decimalPlaces)
{
    return RoundedText(amount, decimalPlaces, 7);
}

std::string Utils::ToString(double amount, int decimalPlaces)
{
    return RoundedText(amount, decimalPlaces, 15);
}

std::string Utils::ToShownPercents(float coef)
{
    return PercentText(coef);
}

std::string Utils::ToShownPercents(double coef)
{
    return PercentText(coef);
}

ShownTimeParts Utils::SplitShownTime(float seconds)
{
    float rest = seconds;
    const auto take = [&rest](float unit) {
        // Truncates towards zero, so negative durations give negative parts: -90 seconds splits
        // into -1 minute and -30 seconds.
        const int count = TruncToInt(rest / unit);
        rest -= static_cast<float>(count) * unit;
        return count;
    };
    ShownTimeParts parts;
    // The units must be taken from largest to smallest, as each call leaves its remainder in rest.
    // A year is 365 days and a month 30, so 364 days come out as 12 months and 4 days.
    parts.years = take(31536000.0f);
    parts.months = take(2592000.0f);
    parts.days = take(86400.0f);
    parts.hours = take(3600.0f);
    parts.minutes = take(60.0f);
    parts.seconds = TruncToInt(rest);
    return parts;
}

std::string Utils::ToShownTime(float seconds)
{
    const ShownTimeParts t = SplitShownTime(seconds);
    const auto n = [](int value) { return std::to_string(value); };
    if (t.years != 0) {
        // A zero unit ends the text even if smaller ones are not zero: 366 days show as "1 y", and
        // 3605 seconds as "1 h" further down.
        if (t.months == 0)
            return n(t.years) + " y";
        if (t.days != 0)
            return n(t.years) + " y " + n(t.months) + " m " + n(t.days) + " d";
        return n(t.years) + " y " + n(t.months) + " m";
    }
    if (t.months != 0)
        return t.days == 0 ? n(t.months) + " m" : n(t.months) + " m " + n(t.days) + " d";
    if (t.days != 0)
        return t.hours == 0 ? n(t.days) + " d" : n(t.days) + " d " + n(t.hours) + " h";
    if (t.hours != 0) {
        if (t.minutes == 0)
            return n(t.hours) + " h";
        if (t.seconds != 0)
            return n(t.hours) + " h " + n(t.minutes) + " m " + n(t.seconds) + " s";
        return n(t.hours) + " h " + n(t.minutes) + " m";
    }
    if (t.minutes == 0)
        return n(t.seconds) + " s";
    if (t.seconds == 0)
        return n(t.minutes) + " m";
    return n(t.minutes) + " m " + n(t.seconds) + " s";
}

std::string Utils::ToShownTimeShort(float seconds)
{
    const ShownTimeParts t = SplitShownTime(seconds);
    const int all[] = {t.years, t.months, t.days, t.hours, t.minutes, t.seconds};
    // Minutes and seconds are always shown; larger units from the largest non-zero one.
    size_t first = 4;
    // Zeros after the first shown unit are kept, so a number's place from the right tells its
    // unit. Numbers are not padded: 3605 seconds give "1:0:5".
    for (size_t i = 0; i < 4; ++i) {
        if (all[i] != 0) {
            first = i;
            break;
        }
    }
    std::string text;
    for (size_t i = first; i < std::size(all); ++i) {
        if (!text.empty())
            text += ':';
        text += std::to_string(all[i]);
    }
    return text;
}

int64_t Utils::ToHash(int64_t value)
{
    // Computed unsigned because the product may overflow, which wraps there but is undefined for
    // signed integers.
    return HashStep(static_cast<uint64_t>(value) * hashMultiplier + hashAdded);
}

int64_t Utils::ToHash(int64_t a, int64_t b, std::span<const int64_t> values)
{
    int64_t x = ToHash(a);
    // Each value is added to the running hash before the multiplication, so the order of the
    // values matters. hashAdded enters only through the first step, in ToHash(a).
    x = HashStep((static_cast<uint64_t>(x) + static_cast<uint64_t>(b)) * hashMultiplier);
    for (const int64_t v : values)
        x = HashStep((static_cast<uint64_t>(x) + static_cast<uint64_t>(v)) * hashMultiplier);
    return x;
}

} // namespace CorvaneTools
