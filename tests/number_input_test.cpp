// Integer and real number words, and the power-of-ten scaling.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "extended_values.h"
#include "number_word.h"
#include "powers_of_ten.h"

namespace console {
namespace {

using namespace testing_support;

struct IntegerCase {
    int bits;
    const char* word;
    bool valid;
    int64_t value;
};

TEST(ConvertIntegerWord, DecimalAndHexadecimalWordsOfBothWidths) {
    const IntegerCase cases[] = {
        {32, "+17", true, 17}, {32, "007", true, 7}, {32, "-0", true, 0}, {32, "42", true, 42},
        {32, "$1F", true, 31}, {32, "x1F", true, 31}, {32, "X1f", true, 31}, {32, "0x1F", true, 31}, {32, "0X1F", true, 31},
        {32, "-$10", true, -16}, {32, "+$10", true, 16},
        {32, "2147483647", true, 2147483647}, {32, "-2147483648", true, -2147483648LL},
        {32, "0000000000000000000000000000042", true, 42},
        {32, "$FFFFFFFF", true, -1}, {32, "$80000000", true, -2147483648LL}, {32, "-$FFFFFFFF", true, 1},
        {32, "-$80000000", true, -2147483648LL}, {32, "$0000000FF", true, 255}, {32, "$00000000000", true, 0},
        {32, "1F", false, 0}, {32, "0x", false, 0}, {32, "$", false, 0}, {32, "+", false, 0}, {32, "-", false, 0},
        {32, "--5", false, 0}, {32, "5-", false, 0}, {32, "1.0", false, 0}, {32, "1e3", false, 0}, {32, "", false, 0},
        {32, "2147483648", false, 0}, {32, "-2147483649", false, 0}, {32, "99999999999", false, 0},
        {32, "99999999999999999999999", false, 0},  // far beyond 64 bits too
        {32, "$100000000", false, 0}, {32, "$G", false, 0}, {32, "00x1", false, 0}, {32, "0x-1", false, 0},
        {32, "+-1", false, 0}, {32, "$$1", false, 0}, {32, "1 ", false, 0},

        {64, "9223372036854775807", true, INT64_MAX}, {64, "-9223372036854775808", true, INT64_MIN},
        {64, "10000000000", true, 10000000000LL}, {64, "$FFFFFFFF", true, 0xFFFFFFFFLL},
        {64, "$FFFFFFFFFFFFFFFF", true, -1}, {64, "$8000000000000000", true, INT64_MIN},
        {64, "-$8000000000000000", true, INT64_MIN}, {64, "-$FFFFFFFFFFFFFFFF", true, 1},
        {64, "0x00007FFFFFFFFFFFFFFF", true, INT64_MAX},
        {64, "9223372036854775808", false, 0}, {64, "-9223372036854775809", false, 0},
        {64, "$10000000000000000", false, 0},  // 17 significant digits
        {64, "18446744073709551616", false, 0},
    };
    for (const IntegerCase& c : cases) {
        SCOPED_TRACE(std::string(c.word) + " as " + std::to_string(c.bits) + " bits");
        int64_t value = 12345;
        EXPECT_EQ(ConvertIntegerWord(c.word, c.bits, value), c.valid);
        if (c.valid) {
            EXPECT_EQ(value, c.value);
        }
    }
}

TEST(ConvertRealWord, ValidWords) {
    struct Case {
        const char* word;
        extended value;
    };
    const Case cases[] = {
        {"1.5", 1.5}, {"1.5e3", 1500}, {"1.5E+3", 1500}, {"15e-1", 1.5}, {".5", 0.5},
        {"5.", 5}, {"-.5", -0.5}, {"+2", 2}, {"007.250", 7.25},
        {".", 0}, {"e5", 0}, {".e1", 0}, {"-.", -0.0}, {"-0", -0.0}, {"0e6000", 0},
        {"1e6000", kInf}, {"-1e6000", -kInf}, {"1e4294967297", kInf}, {"1e-6000", 0},
        {"-1e-6000", -0.0}, {"1e000000000000000000000000000000000000000000000001", 10},
        {"0.1", extended(1) / 10}, {"100000000000000000000000000", Ext(1e26L)},
        {"0.0000000000000000000000000000000000000000000000000000000000001", Ext(1e-61L)},
        {"1e4932", Ext(1e4932L)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        const RealWord r = ConvertRealWord(c.word);
        EXPECT_TRUE(r.valid);
        EXPECT_TRUE(SameBits(r.value, c.value)) << r.value << " vs " << c.value;
    }
}

TEST(ConvertRealWord, DigitByDigitRoundingIsTheRule) {
    // Twenty significant digits: each v*10+d step rounds, and the result is
    // the stepwise one, not necessarily the nearest extended value.
    for (const char* word : {"12345678901234567890123", "18446744073709551615", "18446744073709551616",
                             "99999999999999999999", "9999999999999999999999999999999999999999999999999999999999999999",
                             "184467440737095516169"}) {
        extended v = 0;
        for (const char* p = word; *p; ++p) {
            v = v * 10;
            v = v + (*p - '0');
        }
        EXPECT_TRUE(SameBits(ConvertRealWord(word).value, v)) << word;
    }
    // 1e-4940 scales into the denormals without a fault.
    const extended tiny = ConvertRealWord("1e-4940").value;
    EXPECT_GT(tiny, 0);
    EXPECT_LT(tiny, kMinNormal);
}

TEST(ConvertRealWord, DigitRunsOnBothSidesOfThePointCountAsOneMantissa) {
    // The mantissa's digits before and after the point are one run of
    // v*10+d steps, then one scaling by 10^(exponent - decimals): whatever
    // side the 19th and 20th digits fall on, and with leading zeros among
    // them. Invalid words hand back the stepwise value of the digits before
    // the offending byte.
    struct Case {
        const char* word;
        const char* digits;  // the mantissa's digits, in order
        std::int32_t scale;  // the power of ten applied to them, 0 when invalid
        bool valid;
    };
    const Case cases[] = {
        {"1234567890.1234567890123", "12345678901234567890123", -13, true},
        {"1844674407370955161.5", "18446744073709551615", -1, true},
        {"1844674407370955161.6", "18446744073709551616", -1, true},
        {"184467440737095516.16e2", "18446744073709551616", 0, true},
        {".123456789012345678901234", "123456789012345678901234", -24, true},
        {"0000000000000000000000012345.5", "00000000000000000000000123455", -1, true},
        {"99999999999999999999.9e-3", "999999999999999999999", -4, true},
        {"-12345678901234567890.12", "1234567890123456789012", -2, true},
        {"123456789012345678901x", "123456789012345678901", 0, false},
        {"12345678901.234567890123:", "12345678901234567890123", 0, false},
        {"1234567890123456789.012e+", "1234567890123456789012", 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        extended v = 0;
        for (const char* p = c.digits; *p; ++p) {
            v = v * 10;
            v = v + (*p - '0');
        }
        v = ScaleByPowerOfTen(v, c.scale);
        if (c.word[0] == '-') v = -v;
        const RealWord r = ConvertRealWord(c.word);
        EXPECT_EQ(r.valid, c.valid);
        EXPECT_TRUE(SameBits(r.value, v)) << r.value << " vs " << v;
    }
}

TEST(ConvertRealWord, InvalidWordsHandBackTheirLeadingDigits) {
    struct Case {
        const char* word;
        extended value;
    };
    const Case cases[] = {
        {"E", 0}, {"5e", 5}, {"5e+", 5}, {"1.2.3", 12}, {"1,5", 1}, {"$10", 0}, {"0x10", 0},
        {"inf", 0}, {"nan", 0}, {"+", 0}, {"-", 0}, {"", 0}, {"12x", 12}, {"-3.5e+", 35},
        {"1e5x", 1}, {"--1", 0}, {"1e+-5", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        const RealWord r = ConvertRealWord(c.word);
        EXPECT_FALSE(r.valid);
        EXPECT_TRUE(SameBits(r.value, c.value)) << r.value;
    }
}

// 10^n rounded to a 64-bit significand, nearest with ties to even, computed
// exactly with a big integer of 32-bit words (least significant first).
extended NearestPowerOfTen(int n) {
    std::vector<std::uint32_t> words{1};
    for (int i = 0; i < n; ++i) {
        std::uint64_t carry = 0;
        for (std::uint32_t& w : words) {
            const std::uint64_t product = std::uint64_t{w} * 10 + carry;
            w = static_cast<std::uint32_t>(product);
            carry = product >> 32;
        }
        if (carry != 0) words.push_back(static_cast<std::uint32_t>(carry));
    }
    const auto bit = [&](long i) { return i >= 0 && (words[static_cast<std::size_t>(i / 32)] >> (i % 32)) & 1; };
    long top = static_cast<long>(words.size()) * 32 - 1;
    while (!bit(top)) --top;
    std::uint64_t significand = 0;
    for (long i = top; i > top - 64; --i) significand = significand << 1 | (bit(i) ? 1 : 0);
    bool sticky = false;
    for (long i = top - 65; i >= 0 && !sticky; --i) sticky = bit(i);
    const bool round_bit = bit(top - 64);
    long exponent = top;
    if (round_bit && (sticky || (significand & 1))) {
        if (++significand == 0) {
            significand = std::uint64_t{1} << 63;
            ++exponent;
        }
    }
    return extended::FromBits(significand, static_cast<std::uint16_t>(16383 + exponent));
}

TEST(PowerTables, EveryEntryIsTheNearestExtendedValue) {
    const auto nearest = [](int exponent) { return NearestPowerOfTen(exponent); };
    // The exact computation agrees with the C library where both are known.
    EXPECT_TRUE(SameBits(NearestPowerOfTen(0), 1.0));
    EXPECT_TRUE(SameBits(NearestPowerOfTen(22), 1e22));
    EXPECT_TRUE(SameBits(NearestPowerOfTen(27), Ext(1e27L)));
    for (int i = 0; i < 32; ++i) EXPECT_TRUE(SameBits(kSmallPowers[i], nearest(i))) << i;
    for (int i = 1; i <= 15; ++i) EXPECT_TRUE(SameBits(kMediumPowers[i - 1], nearest(32 * i))) << i;
    for (int j = 1; j <= 9; ++j) EXPECT_TRUE(SameBits(kLargePowers[j - 1], nearest(512 * j))) << j;
}

// Exact step arithmetic for the scaling's oracle, on positive normal
// operands: the exact product or quotient of two extended values, as a
// 128-bit integer times a power of two, rounded once to the extended format
// (nearest, ties to even, with its denormals, its zero and its infinity).
// Independent of the arithmetic under test: only integer operations.
__extension__ typedef unsigned __int128 Wide;

// m * 2^e, plus a little more when `inexact` (a remainder below m's last
// bit), rounded to an extended value.
extended RoundedExactly(Wide m, long e, bool inexact) {
    int top = 127;
    while (((m >> top) & 1) == 0) --top;
    const long biased = e + top + 16383;
    // The weight of the result's last bit: 2^(e + top - 63) for a normal
    // result, 2^-16445 for a denormal one.
    const long last = biased >= 1 ? e + top - 63 : -16445;
    const long drop = last - e;  // bits of m below the result's last bit
    Wide kept = m;
    bool half = false, below = inexact;
    if (drop > 128) {
        kept = 0;
        below = below || m != 0;
    } else if (drop > 0) {
        kept = drop == 128 ? 0 : m >> drop;
        half = ((m >> (drop - 1)) & 1) != 0;
        below = below || (m & ((Wide{1} << (drop - 1)) - 1)) != 0;
    } else {
        kept = m << -drop;  // at most 63 bits up: m has 64 or more
    }
    if (half && (below || (kept & 1) != 0)) ++kept;
    // A carry out of the significand moves the value up one binade; a
    // denormal that rounds up to 2^63 is the smallest normal.
    long exponent = biased >= 1 ? biased : 0;
    if (kept >> 64 != 0) {
        kept >>= 1;
        ++exponent;
    } else if (exponent == 0 && (kept >> 63) != 0) {
        exponent = 1;
    }
    if (exponent >= 0x7FFF) return kInf;
    return extended::FromBits(static_cast<std::uint64_t>(kept), static_cast<std::uint16_t>(exponent));
}

// The exponent of a positive normal value's significand's last bit.
long LastBitExponent(extended v) { return static_cast<long>(v.Fields().exponent) - 16383 - 63; }

extended ExactProduct(extended a, extended b) {
    const Wide m = Wide{a.Fields().significand} * b.Fields().significand;
    return RoundedExactly(m, LastBitExponent(a) + LastBitExponent(b), false);
}

extended ExactQuotient(extended a, extended b) {
    // 64 or 65 bits of quotient, then two more from the remainder, so that
    // the rounding bit is a quotient bit and only the rest is `inexact`.
    const Wide divisor = b.Fields().significand;
    const Wide dividend = Wide{a.Fields().significand} << 64;
    const Wide more = (dividend % divisor) << 2;
    const Wide quotient = (dividend / divisor) << 2 | more / divisor;
    return RoundedExactly(quotient, LastBitExponent(a) - 66 - LastBitExponent(b), more % divisor != 0);
}

TEST(ScaleByPowerOfTen, TheExactStepArithmeticRoundsAsTheFormatDoes) {
    // The oracle's own cases, each worked by hand.
    const extended three = 3, one = 1;
    EXPECT_TRUE(SameBits(ExactProduct(three, three), 9));
    EXPECT_TRUE(SameBits(ExactQuotient(three, 4), 0.75));
    // 1/3: 0xAAAA...AAAB (the last bit rounded up) times 2^-65.
    EXPECT_TRUE(SameBits(ExactQuotient(one, three), extended::FromBits(0xAAAAAAAAAAAAAAAB, 16383 - 2)));
    // 2/3: the same digits one binade up, ...AAAA rounded up to ...AAAB.
    EXPECT_TRUE(SameBits(ExactQuotient(2, three), extended::FromBits(0xAAAAAAAAAAAAAAAB, 16383 - 1)));
    // (1 + 2^-63)^2 = 1 + 2^-62 + 2^-126: the last term is below the last bit.
    const extended above_one = extended::FromBits(0x8000000000000001, 16383);
    EXPECT_TRUE(SameBits(ExactProduct(above_one, above_one), extended::FromBits(0x8000000000000002, 16383)));
    // A tie, to even: (2^64 - 1) * 3 = 0x2FFFFFFFFFFFFFFFD, two bits over.
    const extended all_ones = extended::FromBits(~std::uint64_t{0}, 16383 + 63);
    EXPECT_TRUE(SameBits(ExactProduct(all_ones, three), extended::FromBits(0xBFFFFFFFFFFFFFFF, 16383 + 65)));
    // The range's ends: past the largest value, into the denormals, below
    // half the smallest denormal.
    EXPECT_TRUE(SameBits(ExactProduct(kMax, 2), kInf));
    EXPECT_TRUE(SameBits(ExactQuotient(kMinNormal, 4), extended::FromBits(std::uint64_t{1} << 61, 0)));
    EXPECT_TRUE(SameBits(ExactQuotient(kMinNormal, extended::FromBits(std::uint64_t{1} << 63, 16383 + 64)), 0));
}

TEST(ScaleByPowerOfTen, StepsThroughTheThreeTables) {
    // Each step multiplies (divides) by the power nearest to 10^k, rounded
    // once: the expected values take both from exact integer arithmetic
    // (NearestPowerOfTen, ExactProduct, ExactQuotient), not from the tables
    // or the arithmetic under test.
    const extended v = 1.25;
    const auto up = [&](std::initializer_list<int> powers) {
        extended r = v;
        for (const int k : powers) r = ExactProduct(r, NearestPowerOfTen(k));
        return r;
    };
    const auto down = [&](std::initializer_list<int> powers) {
        extended r = v;
        for (const int k : powers) r = ExactQuotient(r, NearestPowerOfTen(k));
        return r;
    };
    struct Case {
        std::int32_t n;
        extended expected;
    };
    const Case cases[] = {
        {0, v},
        {1, up({1})},
        {31, up({31})},
        {32, up({0, 32})},
        {511, up({31, 480})},
        {512, up({0, 512})},
        {545, up({1, 32, 512})},
        {4931, up({3, 320, 4608})},
        {-1, down({1})},
        {-32, down({0, 32})},
        {-545, down({1, 32, 512})},
        {-5119, down({31, 480, 4608})},
        {5120, kInf},
        {-5120, 0},
        {INT32_MAX, kInf},
        {INT32_MIN, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.n);
        EXPECT_TRUE(SameBits(ScaleByPowerOfTen(v, c.n), c.expected)) << ScaleByPowerOfTen(v, c.n);
    }
    // Beyond the tables the sign of v plays no part.
    EXPECT_TRUE(SameBits(ScaleByPowerOfTen(-v, 6000), kInf));
    EXPECT_TRUE(SameBits(ScaleByPowerOfTen(-v, -6000), 0));
}

}  // namespace
}  // namespace console
