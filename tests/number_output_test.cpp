// Number texts: integer, scientific and fixed-point forms, and the digit
// algorithms they are built from.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>

#include "console.h"
#include "extended_values.h"
#include "number_text.h"
#include "shell.h"

namespace console {
namespace {

using namespace testing_support;

// An extended value from its x87 fields.
extended FromFields(bool negative, unsigned exponent, std::uint64_t significand) {
    return extended::FromBits(significand, static_cast<std::uint16_t>((negative ? 0x8000u : 0u) | exponent));
}

// The extended value nearest to a decimal (glibc's strtold rounds correctly).
extended Nearest(const char* decimal) { return Ext(std::strtold(decimal, nullptr)); }

extended Pow2(int n) { return Ext(std::ldexp(1.0L, n)); }

// Widens a double exactly, as the callers of the real writes do.
extended Widen(double v) { return extended(v); }

const extended kSignallingNan = FromFields(false, 0x7FFF, 0x8000000000000001u);
const extended kNegativeNan = FromFields(true, 0x7FFF, 0xC000000000000000u);

// A digit string from the characters D0 D1 ...; the rest stays 0.
DigitString Digits(const std::string& text) {
    DigitString d{};
    for (std::size_t i = 0; i < text.size(); ++i)
        d.digits[i] = static_cast<unsigned char>(text[i] - '0');
    return d;
}

// D0 .. Dlast as characters.
std::string DigitsText(const DigitString& d, int last) {
    std::string text;
    for (int i = 0; i <= last; ++i) text += static_cast<char>('0' + d.digits[i]);
    return text;
}

std::string Text(const NumberText& text) { return std::string(text.view()); }

// ---------------------------------------------------------------------------
// Whole numbers.

struct IntegerCase {
    int64 value;
    const char* expected;
};

TEST(IntegerTextTest, WritesPlainDecimalWithMinusForNegatives) {
    const IntegerCase cases[] = {
        {0, "0"},
        {-5, "-5"},
        {255, "255"},
        {10, "10"},
        {-1, "-1"},
        {std::numeric_limits<integer>::max(), "2147483647"},
        {std::numeric_limits<integer>::min(), "-2147483648"},
        {10000000000, "10000000000"},
        {std::numeric_limits<int64>::max(), "9223372036854775807"},
        {std::numeric_limits<int64>::min(), "-9223372036854775808"},
    };
    for (const auto& c : cases) EXPECT_EQ(Text(IntegerText(c.value)), c.expected) << c.value;
}

// ---------------------------------------------------------------------------
// The digit algorithms.

struct NormalizeCase {
    extended m;
    extended x;
    integer k;
};

TEST(NormalizeDecimalTest, ScalesIntoOneToSixteenExactlyWherePowersAreExact) {
    const NormalizeCase cases[] = {
        {0.0, 0.0, 0},
        {1.0, 1.0, 0},
        {12.5, 12.5, 0},
        {15.5, 15.5, 0},
        {16.0, Ext(1.6L), 1},  // one rounded division: the extended value nearest to 1.6
        {100.0, 10.0, 1},
        {150.0, 1.5, 2},
        {1e20, 10.0, 19},
        {0.5, 5.0, -1},
        {0.125, 1.25, -1},
    };
    for (const auto& c : cases) {
        const ScaledDecimal r = NormalizeDecimal(c.m);
        EXPECT_EQ(r.x, c.x) << ToLongDouble(c.m);
        EXPECT_EQ(r.k, c.k) << ToLongDouble(c.m);
    }
}

TEST(NormalizeDecimalTest, ReachesTheEndsOfTheExtendedRange) {
    struct Case {
        extended m;
        double x;  // the leading digits of m / 10^k
        integer k;
    };
    const Case cases[] = {
        {kMax, 11.8973149535723176, 4931},  // x may reach 10
        {kDenormMin, 3.64519953188247460, -4951},
        {kMinNormal, 3.36210314311209350, -4932},
        {Widen(DBL_TRUE_MIN), 4.94065645841246544, -324},
    };
    for (const auto& c : cases) {
        const ScaledDecimal r = NormalizeDecimal(c.m);
        EXPECT_EQ(r.k, c.k);
        EXPECT_NEAR(static_cast<double>(ToLongDouble(r.x)), c.x, c.x * 1e-14);
    }
}

TEST(MakeDigitStringTest, SplitsTensUnitsAndSeventeenDecimals) {
    struct Case {
        extended x;
        const char* expected;  // D0..D18
    };
    const Case cases[] = {
        {0.0, "0000000000000000000"},
        {1.5, "0150000000000000000"},
        {12.5, "1250000000000000000"},
        {9.0, "0900000000000000000"},
        {10.0, "1000000000000000000"},
        // x * 10^17 = 381469726562.5 exactly: the tie goes to the even whole number.
        {Pow2(-18), "0000000381469726562"},
        // 1144409179687.5: up to the even one.
        {3 * Pow2(-18), "0000001144409179688"},
        // The largest value below 16 rounds to 1.6 * 10^18.
        {16.0 - Pow2(-60), "1600000000000000000"},
        {Nearest("12.3456789012345678"), "1234567890123456780"},
        {Ext(1e-30L), "0000000000000000000"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DigitsText(MakeDigitString(c.x), 18), c.expected) << ToLongDouble(c.x);
}

TEST(MakeDigitStringTest, DigitsAreTheWholeNumberOfXTimesTenTo17) {
    // D0..D18 read as one number are x * 10^17 rounded to a whole number,
    // over values drawn across [0, 16) and every power of two in it.
    std::mt19937_64 random(17);
    std::vector<extended> values;
    for (int e = -70; e <= 3; ++e) values.push_back(Pow2(e));
    for (int i = 0; i < 20000; ++i)
        values.push_back(extended::FromBits(random() | (1ULL << 63), static_cast<std::uint16_t>(16386 - static_cast<int>(random() % 70))));
    for (const extended x : values) {
        const auto whole = static_cast<std::uint64_t>(StoreComp(RoundToWhole(x * Ext(1e17L))));
        std::string expected = std::to_string(whole);
        expected.insert(0, 19 - expected.size(), '0');
        ASSERT_EQ(DigitsText(MakeDigitString(x), 18), expected) << ToLongDouble(x);
    }
}

TEST(RoundDigitStringTest, OnlyTheNextDigitDecidesAndCarriesPropagate) {
    struct Case {
        const char* digits;  // D0..D18
        integer p;
        const char* expected;  // D0..Dp after rounding
    };
    const Case cases[] = {
        {"0123454999999999999", 5, "012345"},  // a 4 rounds down whatever follows
        {"0123455000000000000", 5, "012346"},  // a 5 rounds up though only zeros follow
        {"0199999999999999999", 1, "02"},
        {"0129999500000000000", 5, "013000"},  // carry through nines
        {"0999999999999999999", 3, "1000"},    // carry into D0
        {"0999999999999999999", 17, "100000000000000000"},
        {"1599999999999999999", 1, "16"},
        {"0000000000000000015", 17, "000000000000000002"},  // D18 decides at p = 17
        {"0000000000000000014", 17, "000000000000000001"},
        {"0999999999999999999", 18, "0999999999999999999"},  // nothing past D18 to decide
    };
    for (const auto& c : cases) {
        DigitString d = Digits(c.digits);
        RoundDigitString(d, c.p);
        EXPECT_EQ(DigitsText(d, c.p), c.expected) << c.digits << " at " << c.p;
    }
}

TEST(RoundDigitStringTest, AppendsZerosBeyondTheMadeDigits) {
    for (const integer p : {19, 25, 255}) {
        DigitString d = Digits("0123456789012345678");
        std::memset(d.digits + 19, 7, sizeof d.digits - 19);
        RoundDigitString(d, p);
        EXPECT_EQ(DigitsText(d, p), "0123456789012345678" + std::string(p - 18, '0')) << p;
    }
}

// ---------------------------------------------------------------------------
// The scientific form.

struct ScientificCase {
    extended value;
    const char* expected;
};

TEST(RealScientificTextTest, DefaultWidthExamples) {
    const ScientificCase cases[] = {
        {1.5, " 1.50000000000000E+0000"},
        {0.0, " 0.00000000000000E+0000"},
        {-0.0, "-0.00000000000000E+0000"},
        {1.0, " 1.00000000000000E+0000"},
        {10.0, " 1.00000000000000E+0001"},
        {Widen(0.1), " 1.00000000000000E-0001"},
        {Widen(-0.001), "-1.00000000000000E-0003"},
        {Nearest("-0.001"), "-1.00000000000000E-0003"},
        {123456789.125, " 1.23456789125000E+0008"},
        {Widen(1e20), " 1.00000000000000E+0020"},
        {Widen(2.0 / 3.0), " 6.66666666666667E-0001"},
        // The 16th significant digit rounds the 15th, below 10 or not after scaling.
        {1000000000000005.0, " 1.00000000000001E+0015"},
        {2000000000000005.0, " 2.00000000000001E+0015"},
        {Nearest("12.3456789012345678"), " 1.23456789012346E+0001"},
        // A carry through all the nines moves the exponent.
        {Nearest("9.99999999999999999"), " 1.00000000000000E+0001"},
        {Widen(DBL_MAX), " 1.79769313486232E+0308"},
        {Widen(DBL_MIN), " 2.22507385850720E-0308"},
        {Widen(DBL_TRUE_MIN), " 4.94065645841247E-0324"},
        {kMax, " 1.18973149535723E+4932"},
        {-kMax, "-1.18973149535723E+4932"},
        {kMinNormal, " 3.36210314311209E-4932"},
        {kDenormMin, " 3.64519953188247E-4951"},
        {FromFields(false, 0, 0x7FFFFFFFFFFFFFFFu), " 3.36210314311209E-4932"},
        {static_cast<extended>(std::numeric_limits<comp>::max()), " 9.22337203685478E+0018"},
        {kInf, "                   +Inf"},
        {-kInf, "                   -Inf"},
        {kNan, "                    Nan"},
        {kNegativeNan, "                    Nan"},
        {kSignallingNan, "                    Nan"},
        // All-ones exponent without the integer bit: not an infinity.
        {FromFields(false, 0x7FFF, 0), "                    Nan"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Text(RealScientificText(c.value, 23)), c.expected) << c.expected;
}

TEST(RealScientificTextTest, WidthSetsTheDigitCountAndPadding) {
    struct Case {
        extended value;
        integer width;
        std::string expected;
    };
    const Case cases[] = {
        {1.5, 0, " 1.5E+0000"},
        {1.5, -7, " 1.5E+0000"},
        {1.5, std::numeric_limits<integer>::min(), " 1.5E+0000"},
        {1.5, 10, " 1.5E+0000"},
        {1.5, 11, " 1.50E+0000"},
        {-1.5, 11, "-1.50E+0000"},
        {Pow2(64), 26, " 1.84467440737095516E+0019"},  // 18 digits, nothing rounded
        {Nearest("12.3456789012345678"), 26, " 1.23456789012345678E+0001"},
        {1.5, 30, "     1.50000000000000000E+0000"},
        {1.5, 300, std::string(229, ' ') + " 1.50000000000000000E+0000"},
        {Ext(9.96L), 0, " 1.0E+0001"},  // carry into D0 with two digits
        {Ext(9.94L), 0, " 9.9E+0000"},
        {kInf, 0, "+Inf"},
        {kInf, 6, "  +Inf"},
        {kNan, 300, std::string(252, ' ') + "Nan"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Text(RealScientificText(c.value, c.width)), c.expected) << c.width;
}

// ---------------------------------------------------------------------------
// The fixed-point form.

struct FixedCase {
    extended value;
    integer width;
    integer decimals;
    std::string expected;
};

TEST(RealFixedTextTest, Examples) {
    const FixedCase cases[] = {
        {1.5, 0, 3, "1.500"},
        {0.0, 0, 3, "0.000"},
        {-0.0, 0, 3, "-0.000"},
        {Widen(-0.0004), 0, 3, "-0.000"},
        {Widen(-0.001), 0, 3, "-0.001"},
        {Widen(-0.001), 0, 2, "-0.00"},
        {123456789.125, 0, 3, "123456789.125"},
        {123456789.125, 0, 2, "123456789.13"},
        // A dropped 5 rounds the magnitude up.
        {0.125, 0, 2, "0.13"},
        {-0.125, 0, 2, "-0.13"},
        {0.0625, 0, 3, "0.063"},
        {2.5, 0, 0, "3"},
        {0.5, 0, 0, "1"},
        {-0.5, 0, 0, "-1"},
        {Ext(0.4L), 0, 0, "0"},
        {Widen(9.9996), 0, 3, "10.000"},
        {12.5, 0, 2, "12.50"},
        {Widen(1e20), 0, 3, "100000000000000000000.000"},
        {Pow2(64), 0, 3, "18446744073709551600.000"},
        {static_cast<extended>(std::numeric_limits<comp>::min()), 0, 3,
         "-9223372036854775810.000"},
        {Widen(1e36), 0, 3, "1000000000000000042000000000000000000.000"},
        {Pow2(120) - Pow2(56), 0, 1, "1329227995784915873000000000000000000.0"},
        {Widen(0.1), 0, 20, "0.10000000000000001000"},
        {Widen(1e-300), 0, 3, "0.000"},
        {-kDenormMin, 0, 3, "-0.000"},
        // Widths the programs use: a text is padded, never cut.
        {-10.0, 4, 1, "-10.0"},
        {-8.0, 4, 1, "-8.0"},
        {0.0, 4, 1, " 0.0"},
        {10.0, 4, 1, "10.0"},
        {7.0, 6, 2, "  7.00"},
        {11.0, 6, 2, " 11.00"},
        {1.5, -3, 3, "1.500"},
        {1.5, 300, 3, std::string(250, ' ') + "1.500"},
        // From 2^120 on, the scientific form of the same width.
        {Pow2(120), 0, 1, " 1.3E+0036"},
        {Widen(1.5e36), 6, 2, " 1.5E+0036"},
        {Widen(-2.5e40), 0, 3, "-2.5E+0040"},
        {Widen(1e300), 0, 3, " 1.0E+0300"},
        {Pow2(120), 14, 3, " 1.32923E+0036"},
        {kMax, 0, 3, " 1.2E+4932"},
        // A negative count of decimals selects the scientific form.
        {1.5, 0, -1, " 1.5E+0000"},
        {1.5, 23, -3, " 1.50000000000000E+0000"},
        {kInf, 0, 3, "+Inf"},
        {kInf, 6, 2, "  +Inf"},
        {-kInf, 6, 2, "  -Inf"},
        {kNan, 6, 2, "   Nan"},
        {kNegativeNan, 0, 2, "Nan"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Text(RealFixedText(c.value, c.width, c.decimals)), c.expected) << c.expected;
}

TEST(RealFixedTextTest, DecimalsAreCappedSoTheTextFitsInTwoHundredFiftyFiveBytes) {
    EXPECT_EQ(Text(RealFixedText(1.5, 0, 1000)), "1.5" + std::string(215, '0'));
    EXPECT_EQ(Text(RealFixedText(1.5, 0, std::numeric_limits<integer>::max())),
              "1.5" + std::string(215, '0'));

    // The longest text: a sign, 37 integer digits, the point and 216 decimals.
    const NumberText longest = RealFixedText(-(Pow2(120) - Pow2(56)), 300, 1000);
    EXPECT_EQ(longest.size, 255u);
    EXPECT_EQ(Text(longest),
              "-1329227995784915873000000000000000000." + std::string(216, '0'));
}

// ---------------------------------------------------------------------------
// Properties over random finite values.

// A random finite value: any sign, any exponent field but all ones; the
// integer bit set for normals and clear for denormals.
extended RandomFinite(std::mt19937_64& rng, unsigned min_exponent, unsigned max_exponent) {
    const bool negative = (rng() & 1) != 0;
    const auto exponent =
        std::uniform_int_distribution<unsigned>(min_exponent, max_exponent)(rng);
    std::uint64_t significand = rng();
    if (exponent == 0)
        significand &= ~(std::uint64_t{1} << 63);
    else
        significand |= std::uint64_t{1} << 63;
    return FromFields(negative, exponent, significand);
}

bool SignBit(extended v) { return v.Fields().negative; }

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// True for ' d.ddddddddddddddE+dddd' with '-' in the sign place for negatives.
::testing::AssertionResult HasDefaultShape(const std::string& t, bool negative) {
    bool ok = t.size() == 23 && t[0] == (negative ? '-' : ' ') && IsDigit(t[1]) && t[2] == '.' &&
              t[17] == 'E' && (t[18] == '+' || t[18] == '-');
    for (int i = 3; ok && i < 17; ++i) ok = IsDigit(t[i]);
    for (int i = 19; ok && i < 23; ++i) ok = IsDigit(t[i]);
    if (ok) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "'" << t << "'";
}

TEST(RealScientificTextTest, DefaultFormHasItsShapeForRandomValues) {
    std::mt19937_64 rng(20240501);
    for (int n = 0; n < 50000; ++n) {
        const extended v = RandomFinite(rng, 0, 0x7FFE);
        const std::string t = Text(RealScientificText(v, 23));
        ASSERT_TRUE(HasDefaultShape(t, SignBit(v)));
        // A nonzero value starts with a significant digit.
        if (v != 0) {
            ASSERT_NE(t[1], '0') << t;
        }
        const int exponent = std::atoi(t.c_str() + 18);
        ASSERT_GE(exponent, -4951) << t;
        ASSERT_LE(exponent, 4932) << t;
    }
}

// The C library prints the correctly rounded 15 digits. Ours come from a
// scaled value whose error stays far below 0.02 of the 15th digit's unit, so
// they must agree whenever the exact value is not within that distance of a
// halfway point between two 15-digit texts.
TEST(RealScientificTextTest, DefaultFormAgreesWithCorrectRoundingAwayFromHalfway) {
    std::mt19937_64 rng(7);
    int compared = 0;
    for (int n = 0; n < 50000; ++n) {
        const extended v = RandomFinite(rng, 0, 0x7FFE);
        char exact[64];
        std::snprintf(exact, sizeof exact, "%.29Le", ToLongDouble(Abs(v)));
        // exact: d.<29 digits>e..; the digits after the 15th significant one.
        const double tail = std::strtod(("0." + std::string(exact + 16, 14)).c_str(), nullptr);
        if (std::fabs(tail - 0.5) < 0.02) continue;

        char rounded[64];
        std::snprintf(rounded, sizeof rounded, "%.14Le", ToLongDouble(Abs(v)));
        const int exponent = std::atoi(std::strchr(rounded, 'e') + 1);
        char expected[64];
        std::snprintf(expected, sizeof expected, "%c%.16sE%c%04d", SignBit(v) ? '-' : ' ', rounded,
                      exponent < 0 ? '-' : '+', std::abs(exponent));
        ASSERT_EQ(Text(RealScientificText(v, 23)), expected) << exact;
        ++compared;
    }
    EXPECT_GT(compared, 45000);
}

TEST(RealFixedTextTest, KeepsWidthAndDecimalsForRandomValues) {
    std::mt19937_64 rng(12345);
    for (int n = 0; n < 50000; ++n) {
        // Half the values near the range where the fixed form shows digits.
        const extended v = n % 2 == 0 ? RandomFinite(rng, 0, 0x7FFE)
                                      : RandomFinite(rng, 16383 - 80, 16383 + 121);
        const auto width = static_cast<integer>(rng() % 41);
        const auto decimals = static_cast<integer>(rng() % 21);
        const std::string t = Text(RealFixedText(v, width, decimals));
        ASSERT_GE(t.size(), static_cast<std::size_t>(width)) << t;
        ASSERT_LE(t.size(), 255u) << t;

        const std::size_t start = t.find_first_not_of(' ');
        ASSERT_NE(start, std::string::npos) << t;
        ASSERT_EQ(t[start] == '-', SignBit(v)) << t;

        const bool fallback = Abs(v) >= Pow2(120);
        ASSERT_EQ(t.find('E') != std::string::npos, fallback) << t;
        if (fallback) continue;
        const std::size_t point = t.find('.');
        if (decimals == 0) {
            ASSERT_EQ(point, std::string::npos) << t;
        } else {
            ASSERT_NE(point, std::string::npos) << t;
            ASSERT_EQ(t.size() - point - 1, static_cast<std::size_t>(decimals)) << t;
        }
        // Read back, the text is the value to within half a unit of its last
        // decimal and the precision of the digit string: 17 decimals below
        // 10, 18 significant digits above.
        const extended back = Ext(std::strtold(t.c_str(), nullptr));
        const extended allowed = 0.5 * std::pow(10.0, -decimals) * (1 + Ext(1e-15L)) + Ext(1e-17L) +
                                 Abs(v) * Ext(1e-17L);
        ASSERT_LE(Abs(back - v), allowed) << t;
    }
}

// Makes texts for every kind of value with invalid operation, division by
// zero and overflow stopping the program, as in the programs; returns the
// texts' total length.
std::size_t MakeTextsWithFaultsStopping() {
    InitArithmetic();  // the programs' arithmetic: a fault stops with status 1
    std::mt19937_64 rng(99);
    const extended specials[] = {0.0, -0.0, kInf, -kInf, kNan, kNegativeNan, kSignallingNan,
                                 kMax,
                                 kDenormMin,
                                 FromFields(false, 0, 0x7FFFFFFFFFFFFFFFu), Ext(9.9996L), 16.0 - Pow2(-60)};
    std::size_t total = 0;
    for (int n = 0; n < 20000; ++n) {
        const extended v = n < 12 ? specials[n] : RandomFinite(rng, 0, 0x7FFE);
        total += RealScientificText(v, 23).size + RealScientificText(v, 300).size;
        for (const integer decimals : {-1, 0, 3, 20, 1000})
            total += RealFixedText(v, 6, decimals).size;
    }
    return total;
}

#if GTEST_HAS_DEATH_TEST
TEST(NumberTextDeathTest, RaisesNoArithmeticFault) {
    EXPECT_EXIT(std::_Exit(MakeTextsWithFaultsStopping() > 0 ? 0 : 2), ::testing::ExitedWithCode(0), "");
}
#else
// Without a child process the faults would end this very test program,
// with status 1: ctest then reports the whole binary as failed.
TEST(NumberText, RaisesNoArithmeticFault) { EXPECT_GT(MakeTextsWithFaultsStopping(), 0u); }
#endif

// ---------------------------------------------------------------------------
// The texts follow one another in the pending output with no separator.

TEST(NumberTexts, FollowOneAnotherInThePendingOutput) {
    std::string captured;
    const shell::Sink sink{[](void* out, const char* bytes, std::size_t size) {
                               static_cast<std::string*>(out)->append(bytes, size);
                               return IoError{};
                           },
                           &captured};
    shell::Writer writer(sink);
    const std::string texts[] = {"x=",
                                 std::string(RealScientificText(1.5, 23).view()),
                                 " x=",
                                 std::string(RealFixedText(1.5, 0, 3).view()),
                                 " a=",
                                 std::string(IntegerText(-2147483647 - 1).view()),
                                 std::string(IntegerText(10000000000).view()),
                                 std::string(RealFixedText(-10.0, 4, 1).view())};
    for (const std::string& text : texts) EXPECT_EQ(writer.Append(text).code, 0);
    EXPECT_EQ(writer.Flush().code, 0);
    EXPECT_EQ(captured, "x= 1.50000000000000E+0000 x=1.500 a=-214748364810000000000-10.0");
}

}  // namespace
}  // namespace console
