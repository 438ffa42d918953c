// The software extended format: worked examples with exact results (every
// machine), and on x86-64 the same operations run on the x87 unit and
// compared bit for bit and flag for flag.
#include "float80.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ostream>
#include <string>

#include "extended_values.h"
#include "x87_reference.h"

namespace console::soft {

// GoogleTest finds this printer by argument-dependent lookup, which does not look inside an
// unnamed namespace, so it has to stand out here. A failed EXPECT_EQ then shows the two fields in
// hex.
void PrintTo(const Float80& v, std::ostream* out) { *out << testing_support::HexOfBits(v.sign_exponent, v.significand); }

namespace {

// Expected flags are written as sums of these, such as O | P, and compared whole: a flag too many
// fails a case just as a missing one does.
constexpr unsigned I = kInvalid, D = kDenormal, Z = kZeroDivide, O = kOverflow, U = kUnderflow, P = kInexact;

// Takes the fields in reading order, sign and exponent first, and swaps them into the order of the
// struct. Bit 15 is the sign, the 15 bits below it the exponent plus 16383, and bit 63 of the
// significand is the integer bit. F(0x4000, 0xC000000000000000) is therefore 1.5 * 2^1 = 3.
constexpr Float80 F(std::uint16_t sign_exponent, std::uint64_t significand) { return {significand, sign_exponent}; }

// Values used below, by their fields.
constexpr Float80 kZero = F(0x0000, 0), kMinusZero = F(0x8000, 0);
constexpr Float80 kOne = F(0x3FFF, 0x8000000000000000), kMinusOne = F(0xBFFF, 0x8000000000000000);
constexpr Float80 kTwo = F(0x4000, 0x8000000000000000), kThree = F(0x4000, 0xC000000000000000);
constexpr Float80 kOneUlpUp = F(0x3FFF, 0x8000000000000001);     // 1 + 2^-63
constexpr Float80 kTwoToMinus64 = F(0x3FBF, 0x8000000000000000);  // half an ulp of 1
// 1.5 * 2^-64, three quarters of an ulp of 1: past the tie, so adding it to 1 has to round up.
constexpr Float80 kThreeTwoToMinus65 = F(0x3FBF, 0xC000000000000000);
// Exponent field 0 has the same scale as field 1, 2^-16382, so the lowest significand bit weighs
// 2^-16382 * 2^-63.
constexpr Float80 kMinDenormal = F(0x0000, 1);  // 2^-16445
// One unit more carries into the integer bit and gives kMinNormal, which the arithmetic cases
// cross in both directions.
constexpr Float80 kMaxDenormal = F(0x0000, 0x7FFFFFFFFFFFFFFF);
constexpr Float80 kMinNormal = F(0x0001, 0x8000000000000000);  // 2^-16382
constexpr Float80 kMax = F(0x7FFE, 0xFFFFFFFFFFFFFFFF);
// The last bit of kMax weighs 2^(16383 - 63) = 2^16320. This is 2^16319 (0x7FBE - 0x3FFF = 16319),
// exactly the tie at which a sum with kMax overflows.
constexpr Float80 kHalfUlpOfMax = F(0x7FBE, 0x8000000000000000);
constexpr Float80 kQuarterUlpOfMax = F(0x7FBD, 0x8000000000000000);
constexpr Float80 kInfinity = F(0x7FFF, 0x8000000000000000), kMinusInfinity = F(0xFFFF, 0x8000000000000000);
// The result expected of an invalid operation that has no NaN among its operands.
constexpr Float80 kIndefinite = F(0xFFFF, 0xC000000000000000);
// Bit 62 makes a NaN quiet. The payloads differ, and so do the signs, so that a result shows which
// operand it came from.
constexpr Float80 kQuietNan = F(0x7FFF, 0xC000000000000123), kQuietNanLarger = F(0xFFFF, 0xC000000000000456);
// Bit 62 is clear and the fraction is not zero, which makes it signaling; with a zero fraction it
// would be infinity. Quieting sets bit 62 and keeps the payload 0x789.
constexpr Float80 kSignalingNan = F(0x7FFF, 0x8000000000000789);
constexpr Float80 kSignalingNanQuieted = F(0x7FFF, 0xC000000000000789);

enum class Op { Add, Sub, Mul, Div };

struct ArithmeticCase {
    const char* what;
    Op op;
    Float80 a, b;
    Float80 expected;
    unsigned flags;
};

// The switch has no default, so a compiler that checks enum switches can point out an Op added
// without a case here.
Result Apply(Op op, Float80 a, Float80 b) {
    switch (op) {
        case Op::Add: return Add(a, b);
        case Op::Sub: return Sub(a, b);
        case Op::Mul: return Mul(a, b);
        case Op::Div: return Div(a, b);
    }
    return {};
}

// Results round to nearest, ties to even. Tininess is judged after rounding to 64 bits with an
// unbounded exponent: 2^-16382 (1 - 2^-126) rounds there to 2^-16382 and is not tiny, while
// 2^-16382 (1 - 2^-64) fits in 64 bits, stays below the smallest normal and raises U. An exact
// denormal result raises no U, as the product 2^-16382 * 2^-63 shows.
const ArithmeticCase kArithmetic[] = {
    {"1 + 2^-64 is a tie, to even: 1", Op::Add, kOne, kTwoToMinus64, kOne, P},
    {"1 + 3*2^-65 rounds up", Op::Add, kOne, kThreeTwoToMinus65, kOneUlpUp, P},
    {"(1 + 2^-63) + 2^-64 is a tie, to even: up", Op::Add, kOneUlpUp, kTwoToMinus64, F(0x3FFF, 0x8000000000000002), P},
    {"1 - 2^-64 is exact", Op::Sub, kOne, kTwoToMinus64, F(0x3FFE, 0xFFFFFFFFFFFFFFFF), 0},
    {"2^-16382 * 2^-63 is the smallest denormal, exact", Op::Mul, kMinNormal, F(0x3FC0, 0x8000000000000000),
     kMinDenormal, 0},
    {"half the smallest denormal is a tie, to even: 0", Op::Mul, kMinDenormal, F(0x3FFE, 0x8000000000000000), kZero,
     D | U | P},
    {"3/4 of the smallest denormal rounds up to it", Op::Mul, kMinDenormal, F(0x3FFE, 0xC000000000000000),
     kMinDenormal, D | U | P},
    {"largest denormal + smallest denormal is the smallest normal", Op::Add, kMaxDenormal, kMinDenormal, kMinNormal, D},
    {"smallest normal - smallest denormal is the largest denormal", Op::Sub, kMinNormal, kMinDenormal, kMaxDenormal,
     D},
    {"largest + half an ulp overflows", Op::Add, kMax, kHalfUlpOfMax, kInfinity, O | P},
    {"largest + a quarter ulp stays", Op::Add, kMax, kQuarterUlpOfMax, kMax, P},
    {"-largest * 2 overflows to -infinity", Op::Mul, Negate(kMax), kTwo, kMinusInfinity, O | P},
    {"1 / 3", Op::Div, kOne, kThree, F(0x3FFD, 0xAAAAAAAAAAAAAAAB), P},
    {"2 / 3", Op::Div, kTwo, kThree, F(0x3FFE, 0xAAAAAAAAAAAAAAAB), P},
    {"3 * 3 = 9 exactly", Op::Mul, kThree, kThree, F(0x4002, 0x9000000000000000), 0},
    {"0 / 0 is invalid", Op::Div, kZero, kZero, kIndefinite, I},
    {"1 / 0 divides by zero", Op::Div, kOne, kZero, kInfinity, Z},
    {"a denormal / 0 divides by zero, no denormal flag", Op::Div, kMinDenormal, kZero, kInfinity, Z},
    {"2^-16382 (1 - 2^-126) rounds up to the smallest normal and is not tiny", Op::Mul, F(0x0001, 0x8000000000000001),
     F(0x3FFE, 0xFFFFFFFFFFFFFFFE), kMinNormal, P},
    {"2^-16382 (1 - 2^-64) is tiny, a tie that rounds up to the smallest normal", Op::Mul, kMinNormal,
     F(0x3FFE, 0xFFFFFFFFFFFFFFFF), kMinNormal, U | P},
    {"-1 / +0 is -infinity", Op::Div, kMinusOne, kZero, kMinusInfinity, Z},
    {"infinity - infinity is invalid", Op::Sub, kInfinity, kInfinity, kIndefinite, I},
    {"0 * infinity is invalid", Op::Mul, kZero, kMinusInfinity, kIndefinite, I},
    {"infinity / infinity is invalid", Op::Div, kInfinity, kMinusInfinity, kIndefinite, I},
    {"1 / infinity is 0", Op::Div, kMinusOne, kInfinity, kMinusZero, 0},
    {"x - x is +0", Op::Sub, kThree, kThree, kZero, 0},
    {"-0 + -0 is -0", Op::Add, kMinusZero, kMinusZero, kMinusZero, 0},
    {"-0 + +0 is +0", Op::Add, kMinusZero, kZero, kZero, 0},
    {"a quiet NaN passes without a flag", Op::Add, kQuietNan, kOne, kQuietNan, 0},
    {"a signaling NaN is quieted and invalid", Op::Mul, kOne, kSignalingNan, kSignalingNanQuieted, I},
    {"of two quiet NaNs the larger significand", Op::Sub, kQuietNan, kQuietNanLarger, kQuietNanLarger, 0},
    {"a quiet NaN before a signaling one", Op::Div, kSignalingNan, kQuietNan, kQuietNan, I},
    {"a NaN before an invalid 0 * infinity", Op::Mul, kInfinity, kQuietNan, kQuietNan, 0},
};

TEST(SoftExtendedTest, ArithmeticExamples) {
    for (const ArithmeticCase& c : kArithmetic) {
        const Result r = Apply(c.op, c.a, c.b);
        // Some expected values are NaNs, so this relies on a == that finds a NaN equal to itself,
        // unlike floating-point comparison.
        EXPECT_EQ(r.value, c.expected) << c.what;
        EXPECT_EQ(r.flags, c.flags) << c.what;
    }
}

TEST(SoftExtendedTest, Comparisons) {
    struct Case {
        const char* what;
        Float80 a, b;
        Order order;
        // Both comparisons must give the same order; they part in the flags. A quiet NaN is
        // invalid for the signaling one alone, a signaling NaN for both, and a denormal operand is
        // flagged by both.
        unsigned signaling_flags, quiet_flags;
    };
    const Case cases[] = {
        {"1 < 2", kOne, kTwo, Order::Less, 0, 0},
        {"-1 < 1", kMinusOne, kOne, Order::Less, 0, 0},
        {"-1 > -2", kMinusOne, Negate(kTwo), Order::Greater, 0, 0},
        {"-0 = +0", kMinusZero, kZero, Order::Equal, 0, 0},
        {"smallest denormal > 0", kMinDenormal, kZero, Order::Greater, D, D},
        {"-infinity < -largest", kMinusInfinity, Negate(kMax), Order::Less, 0, 0},
        {"largest denormal < smallest normal", kMaxDenormal, kMinNormal, Order::Less, D, D},
        {"a quiet NaN is unordered", kQuietNan, kOne, Order::Unordered, I, 0},
        {"a signaling NaN is unordered and invalid", kOne, kSignalingNan, Order::Unordered, I, I},
    };
    for (const Case& c : cases) {
        const Comparison s = CompareSignaling(c.a, c.b), q = CompareQuiet(c.a, c.b);
        EXPECT_EQ(s.order, c.order) << c.what;
        EXPECT_EQ(q.order, c.order) << c.what;
        EXPECT_EQ(s.flags, c.signaling_flags) << c.what;
        EXPECT_EQ(q.flags, c.quiet_flags) << c.what;
    }
}

TEST(SoftExtendedTest, FromInt64IsExact) {
    EXPECT_EQ(FromInt64(0), kZero);
    EXPECT_EQ(FromInt64(1), kOne);
    EXPECT_EQ(FromInt64(-1), kMinusOne);
    EXPECT_EQ(FromInt64(3), kThree);
    // 2^63 - 1 has 63 bits, so it moves up by one to set the integer bit: the significand ends in
    // E and the exponent is 62 (0x403D - 0x3FFF).
    EXPECT_EQ(FromInt64(INT64_MAX), F(0x403D, 0xFFFFFFFFFFFFFFFE));
    // The magnitude 2^63 does not fit in an int64, so a conversion that negates in the signed type
    // would overflow here.
    EXPECT_EQ(FromInt64(INT64_MIN), F(0xC03E, 0x8000000000000000));
}

// Comparing bits tells -0 from +0 and lets a NaN match itself, which == on doubles does not.
// memcpy reads them without breaking the aliasing rules.
std::uint64_t BitsOf(double d) {
    std::uint64_t bits;
    std::memcpy(&bits, &d, sizeof bits);
    return bits;
}
double DoubleOf(std::uint64_t bits) {
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
}

// Widening adds 16383 - 1023 to the exponent and moves the fraction up 11 bits, so a NaN payload
// of 1 becomes 0x800. A double denormal turns into a normal value, 2^-1074 having the exponent
// field 16383 - 1074 = 0x3BCD, yet still raises D for the operand.
TEST(SoftExtendedTest, FromDoubleIsExact) {
    struct Case {
        std::uint64_t bits;
        Float80 expected;
        unsigned flags;
    };
    const Case cases[] = {
        {0x3FF0000000000000, kOne, 0},
        {0x8000000000000000, kMinusZero, 0},
        {0x7FEFFFFFFFFFFFFF, F(0x43FE, 0xFFFFFFFFFFFFF800), 0},  // the largest double
        {0x0000000000000001, F(0x3BCD, 0x8000000000000000), D},  // 2^-1074, a double denormal
        {0x0010000000000000, F(0x3C01, 0x8000000000000000), 0},  // 2^-1022
        {0xFFF0000000000000, kMinusInfinity, 0},
        {0x7FF8000000000001, F(0x7FFF, 0xC000000000000800), 0},  // a quiet NaN keeps its payload
        {0xFFF0000000000001, F(0xFFFF, 0xC000000000000800), I},  // a signaling one is quieted
    };
    for (const Case& c : cases) {
        const Result r = FromDouble(DoubleOf(c.bits));
        EXPECT_EQ(r.value, c.expected) << std::hex << c.bits;
        EXPECT_EQ(r.flags, c.flags) << std::hex << c.bits;
    }
}

// Rounding must happen in one step, at the last place the double really has. Just above 2^-1075,
// rounding to 53 bits first would drop the final 1 and leave an exact tie, which goes to 0; the
// expected result is the smallest denormal.
TEST(SoftExtendedTest, ToDoubleRoundsOnce) {
    struct Case {
        const char* what;
        Float80 v;
        std::uint64_t expected;
        unsigned flags;
    };
    // A normal double keeps the top 53 bits, so the low 11 decide and 0x400 is the tie. With 0x400
    // the kept part is even and stays; with 0xC00 it is odd and goes up to 0x1000, fraction 2 in
    // the double. The payload 0x789 lies wholly in the dropped bits, so just the quiet bit is left
    // of that NaN.
    const Case cases[] = {
        {"1", kOne, 0x3FF0000000000000, 0},
        {"1/3 rounds down", F(0x3FFD, 0xAAAAAAAAAAAAAAAB), 0x3FD5555555555555, P},
        {"the largest double is exact", F(0x43FE, 0xFFFFFFFFFFFFF800), 0x7FEFFFFFFFFFFFFF, 0},
        {"just below 2^1024 - 2^970 rounds down", F(0x43FE, 0xFFFFFFFFFFFFFBFF), 0x7FEFFFFFFFFFFFFF, P},
        {"2^1024 - 2^970 is a tie, to even: overflow", F(0x43FE, 0xFFFFFFFFFFFFFC00), 0x7FF0000000000000, O | P},
        {"-2^1024 overflows", F(0xC3FF, 0x8000000000000000), 0xFFF0000000000000, O | P},
        {"a tie between doubles, to even: down", F(0x3FFF, 0x8000000000000400), 0x3FF0000000000000, P},
        {"a tie between doubles, to even: up", F(0x3FFF, 0x8000000000000C00), 0x3FF0000000000002, P},
        {"2^-1074 is exact", F(0x3BCD, 0x8000000000000000), 0x0000000000000001, 0},
        {"2^-1075 is a tie, to even: 0", F(0x3BCC, 0x8000000000000000), 0x0000000000000000, U | P},
        {"just above 2^-1075 rounds up", F(0x3BCC, 0x8000000000000001), 0x0000000000000001, U | P},
        {"1.5 * 2^-1074 rounds to 2^-1073", F(0x3BCD, 0xC000000000000000), 0x0000000000000002, U | P},
        {"an extended denormal underflows to -0 (no denormal flag)", F(0x8000, 5), 0x8000000000000000, U | P},
        {"infinity", kMinusInfinity, 0xFFF0000000000000, 0},
        {"a quiet NaN keeps its top payload", F(0x7FFF, 0xC000000000000800), 0x7FF8000000000001, 0},
        {"a signaling NaN is quieted", kSignalingNan, 0x7FF8000000000000, I},
    };
    for (const Case& c : cases) {
        const DoubleResult r = ToDouble(c.v);
        EXPECT_EQ(BitsOf(r.value), c.expected) << c.what;
        EXPECT_EQ(r.flags, c.flags) << c.what;
    }
}

TEST(SoftExtendedTest, ToInt64) {
    struct Case {
        const char* what;
        Float80 v;
        std::int64_t rounded;
        unsigned rounded_flags;
    };
    const Case cases[] = {
        {"2.5", F(0x4000, 0xA000000000000000), 2, P},
        {"3.5", F(0x4000, 0xE000000000000000), 4, P},
        {"-2.5", F(0xC000, 0xA000000000000000), -2, P},
        {"-0.75", F(0xBFFE, 0xC000000000000000), -1, P},
        {"0.5", F(0x3FFE, 0x8000000000000000), 0, P},
        {"a denormal (no denormal flag)", kMinDenormal, 0, P},
        {"-0", kMinusZero, 0, 0},
        {"2^63 - 1", F(0x403D, 0xFFFFFFFFFFFFFFFE), INT64_MAX, 0},
        {"2^63 - 1/2 rounds out of range", F(0x403D, 0xFFFFFFFFFFFFFFFF), INT64_MIN, I},
        {"2^63", F(0x403E, 0x8000000000000000), INT64_MIN, I},
        {"-2^63", F(0xC03E, 0x8000000000000000), INT64_MIN, 0},
        {"-2^63 - 1", F(0xC03E, 0x8000000000000001), INT64_MIN, I},
        {"infinity", kInfinity, INT64_MIN, I},
        {"a quiet NaN", kQuietNan, INT64_MIN, I},
    };
    for (const Case& c : cases) {
        const IntResult r = RoundToInt64(c.v);
        EXPECT_EQ(r.value, c.rounded) << c.what;
        EXPECT_EQ(r.flags, c.rounded_flags) << c.what;
    }
    // Tells rounding from truncation, which would give -2.
    EXPECT_EQ(RoundToInt64(FromDouble(-2.9).value).value, -3);
}

TEST(SoftExtendedTest, RoundToIntegral) {
    struct Case {
        const char* what;
        Float80 v;
        Float80 expected;
        unsigned flags;
    };
    // From 2^63 up the last significand bit weighs at least 1, so a finite value is already
    // integral and comes back unchanged: at 2^70 it weighs 2^7. Just below, 2^63 - 1/2 carries
    // into the next exponent, with no range limit as in RoundToInt64.
    const Case cases[] = {
        {"2.5 to even: 2", F(0x4000, 0xA000000000000000), kTwo, P},
        {"1.5 to even: 2", F(0x3FFF, 0xC000000000000000), kTwo, P},
        {"-0.25 keeps its sign: -0", F(0xBFFD, 0x8000000000000000), kMinusZero, P},
        {"-0.75 is -1", F(0xBFFE, 0xC000000000000000), kMinusOne, P},
        {"2^63 - 1/2 to even: 2^63", F(0x403D, 0xFFFFFFFFFFFFFFFF), F(0x403E, 0x8000000000000000), P},
        {"3 stays", kThree, kThree, 0},
        {"2^70 stays", F(0x4045, 0x8000000000000001), F(0x4045, 0x8000000000000001), 0},
        {"-infinity stays", kMinusInfinity, kMinusInfinity, 0},
        {"a signaling NaN is quieted", kSignalingNan, kSignalingNanQuieted, I},
    };
    for (const Case& c : cases) {
        const Result r = RoundToIntegral(c.v);
        EXPECT_EQ(r.value, c.expected) << c.what;
        EXPECT_EQ(r.flags, c.flags) << c.what;
    }
}

TEST(SoftExtendedTest, SignOperationsTouchOnlyTheSign) {
    EXPECT_EQ(Negate(kOne), kMinusOne);
    EXPECT_EQ(Negate(kMinusZero), kZero);
    // A signaling NaN stays signaling: the significand is untouched, where arithmetic would set
    // the quiet bit.
    EXPECT_EQ(Negate(kSignalingNan), F(0xFFFF, kSignalingNan.significand));
    EXPECT_EQ(Abs(kMinusInfinity), kInfinity);
    EXPECT_EQ(Abs(kQuietNanLarger), F(0x7FFF, kQuietNanLarger.significand));
}

#if defined(__x86_64__)

// How many operations the differential test runs: SOFT_EXTENDED_DIFF_OPS,
// or a few million.
std::uint64_t DifferentialCount() {
    const char* text = std::getenv("SOFT_EXTENDED_DIFF_OPS");
    if (text == nullptr || *text == '\0') return 3'000'000;
    // Text that is no number gives 0. The test then fails rather than passing on nothing, because
    // its check of the shares asks for 0 > 0.
    return std::strtoull(text, nullptr, 10);
}

TEST(SoftExtendedX87Test, MatchesTheX87UnitBitForBit) {
    const std::uint64_t count = DifferentialCount();
    std::uint64_t seed = 0x5EED0F0080BEEFull;
    // Base 0 accepts the 0x form in which the closing line prints the seed, so a printed seed can
    // be passed back as it is.
    if (const char* text = std::getenv("SOFT_EXTENDED_DIFF_SEED")) seed = std::strtoull(text, nullptr, 0);
    ::x87::OperandGenerator generator(seed);
    // No later line uses this object; it matters by being alive while the operations run, so it
    // has to be declared ahead of the loop.
    const ::x87::X87Environment environment;
    std::uint64_t mismatches = 0;
    std::uint64_t per_operation[::x87::kOperationCount] = {};
    const auto start = std::chrono::steady_clock::now();
    for (std::uint64_t n = 0; n < count; ++n) {
        // The operation is drawn before its operands. Changing the order or number of draws
        // changes the sequence that a given seed reproduces.
        const auto op = static_cast<::x87::Operation>(generator.Below(::x87::kOperationCount));
        const ::x87::Operands in = ::x87::Draw(generator);
        ++per_operation[static_cast<unsigned>(op)];
        const std::string mismatch = ::x87::Mismatch(op, in, ::x87::kFlagMask);
        // The count goes up for each mismatch, but just the first 20 are printed, so a broken
        // operation does not flood the log.
        if (!mismatch.empty() && ++mismatches <= 20) ADD_FAILURE() << mismatch;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(mismatches, 0u) << "of " << count << " operations";
    for (unsigned op = 0; op < ::x87::kOperationCount; ++op) {
        // Each operation must get more than a quarter of an even share, so a generator that
        // starves one cannot pass unnoticed. A very small count can fail here without a mismatch.
        EXPECT_GT(per_operation[op], count / (4 * ::x87::kOperationCount)) << ::x87::NameOf(static_cast<::x87::Operation>(op));
    }
    std::printf("%llu operations (seed %#llx) against the x87 unit in %.2f s\n", static_cast<unsigned long long>(count),
                static_cast<unsigned long long>(seed), seconds);
}

// Every pair of a set of edge values through every operation: the special
// cases (NaN pairs with equal significands, zeros of both signs, infinities
// against denormals) meet each other deterministically.
TEST(SoftExtendedX87Test, EdgeValuesInEveryPairing) {
    // Besides the named constants: signaling NaNs with the smallest and largest payload, the
    // indefinite NaN with its sign flipped, and values around the int64 limit, the overflow tie of
    // double and half its smallest denormal.
    const Float80 values[] = {
        kZero, kMinusZero, kOne, kMinusOne, kTwo, kThree, kOneUlpUp, kTwoToMinus64, kMinDenormal, Negate(kMinDenormal),
        kMaxDenormal, kMinNormal, Negate(kMinNormal), kMax, Negate(kMax), kInfinity, kMinusInfinity, kIndefinite,
        kQuietNan, Negate(kQuietNan), kQuietNanLarger, kSignalingNan, Negate(kSignalingNan),
        F(0x7FFF, 0x8000000000000001), F(0xFFFF, 0xBFFFFFFFFFFFFFFF), F(0x7FFF, 0xC000000000000000),
        F(0x403E, 0x8000000000000000), F(0xC03E, 0x8000000000000000), F(0x403D, 0xFFFFFFFFFFFFFFFF),
        F(0x3FFE, 0x8000000000000000), F(0xBFFE, 0xC000000000000000), F(0x43FE, 0xFFFFFFFFFFFFFC00),
        F(0x3BCC, 0x8000000000000000), F(0x0001, 0xFFFFFFFFFFFFFFFF), F(0x3FFE, 0xFFFFFFFFFFFFFFFF),
    };
    const ::x87::X87Environment environment;
    int mismatches = 0;
    for (unsigned op = 0; op < ::x87::kOperationCount; ++op) {
        for (const Float80 a : values) {
            // Pairs are taken in both orders and with themselves, since subtraction, division and
            // the choice between two NaNs can depend on the order.
            for (const Float80 b : values) {
                ::x87::Operands in{};
                in.a = a;
                in.b = b;
                // The double is made from the same pair: the sign and exponent of a are mixed into
                // the low 16 bits of b's significand. With a = +0 and b = 1 this is
                // 0x8000000000000000, the double -0; with a = 1 it is 0x8000000000003FFF, a
                // negative denormal.
                in.d = DoubleOf(b.significand ^ a.sign_exponent);
                // The significand read as a signed number gives edge integers as well: 1 yields
                // INT64_MIN, the largest denormal INT64_MAX and the largest finite value -1.
                in.i = static_cast<std::int64_t>(a.significand);
                const std::string mismatch = ::x87::Mismatch(static_cast<::x87::Operation>(op), in, ::x87::kFlagMask);
                if (!mismatch.empty() && ++mismatches <= 20) ADD_FAILURE() << mismatch;
            }
        }
    }
    EXPECT_EQ(mismatches, 0);
}

#endif

}  // namespace
}  // namespace console::soft
