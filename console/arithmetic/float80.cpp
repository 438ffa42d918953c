// The 80-bit extended format in software. Each operation unpacks its
// operands, settles the special ones (NaN, infinity, zero), computes the
// exact result's significand in 128 bits (the bits below the kept ones
// exact or, where bits are shifted out, with a sticky bit) and hands it to
// Round, the one routine that rounds, makes denormals, overflows and raises
// the flags, for the extended format and for double alike.
#include "float80.h"

#include <bit>
#include <utility>

#include "float80_internal.h"
#include "float80_specialize.h"

namespace console::soft {
namespace detail {
namespace {

// ---------------------------------------------------------------------------
// Rounding: the one place where a result is rounded, made denormal or
// overflows.

// A rounded magnitude in a format with P significand bits: the biased
// exponent field (0 for a denormal or zero, the maximum for infinity), the P
// significand bits with the integer bit (clear for a denormal), the flags.
struct Rounded {
    std::uint64_t significand;
    int exponent;
    unsigned flags;
};

// Whether rounding up carried out of the top of P bits (for P = 64 the sum
// wrapped to 0). Requires a normal significand, top bit set before rounding.
template <int P>
constexpr bool Carried(std::uint64_t kept) {
    if constexpr (P == 64) return kept == 0;
    else return (kept >> P) != 0;
}

// Rounds significand * 2^(exponent - bias - 127) to P bits, nearest-even,
// in a format whose exponent field 0 holds denormals and kMaxField means
// infinity. Requires bit 127 of `significand` set; `exponent` any value (it
// is the biased exponent the rounded value has before any denormal shift).
// Underflow is raised for a result that is tiny and inexact.
template <int P, int kMaxField>
Rounded Round(int exponent, U128 significand) {
    static_assert(P >= 2 && P <= 64);
    constexpr int kDropped = 128 - P;
    constexpr U128 kHalf = U128{1} << (kDropped - 1);
    constexpr U128 kDroppedMask = (U128{1} << kDropped) - 1;
    constexpr std::uint64_t kTopBit = std::uint64_t{1} << (P - 1);
    unsigned flags = 0;
    // Step 1: a value below the smallest normal is shifted to the denormal
    // position, where the exponent field is 0. It is tiny (and underflows
    // when inexact) unless, rounded to P bits with an unbounded exponent, it
    // would reach the smallest normal: the x87 unit judges tininess after
    // rounding.
    const bool denormal = exponent < 1;
    bool tiny = false;
    if (denormal) [[unlikely]] {
        tiny = exponent < 0 || significand <= ~U128{0} - kHalf;  // adding half carries out of the top?
        significand = ShiftRightJam(significand, 1 - exponent);
        exponent = 0;
    }
    // Step 2: round to nearest, ties to even.
    const U128 rest = significand & kDroppedMask;
    auto kept = static_cast<std::uint64_t>(significand >> kDropped);
    kept += static_cast<std::uint64_t>(rest > kHalf || (rest == kHalf && (kept & 1) != 0));
    if (rest != 0) flags = tiny ? kInexact | kUnderflow : kInexact;
    // Step 3: a carry out of the top bit. A denormal that reaches the
    // integer bit is the smallest normal; a normal that passes it (for
    // P = 64 the sum wraps to 0) is the next power of two.
    if (denormal) [[unlikely]] {
        exponent = (kept & kTopBit) != 0 ? 1 : 0;
    } else if (Carried<P>(kept)) {
        kept = kTopBit;
        ++exponent;
    }
    // Step 4: overflow to infinity.
    if (exponent >= kMaxField) [[unlikely]] return {kTopBit, kMaxField, kOverflow | kInexact};
    return {kept, exponent, flags};
}

// Rounds (-1)^sign * significand * 2^(exponent - kExponentBias - 127) to the extended
// format. Requires bit 127 of `significand` set.
inline Result RoundPack(unsigned sign, int exponent, U128 significand, unsigned flags) {
    const Rounded r = Round<64, kExponentAllOnes>(exponent, significand);
    return {Pack(sign, r.exponent, r.significand), flags | r.flags};
}

// The same for any non-zero `significand`: it is normalized first.
inline Result NormalizeRoundPack(unsigned sign, int exponent, U128 significand, unsigned flags) {
    const int shift = CountLeadingZeros(significand);
    return RoundPack(sign, exponent - shift, significand << shift, flags);
}

}  // namespace
}  // namespace detail

using namespace detail;

namespace {

// ---------------------------------------------------------------------------
// Arithmetic.

// a + b when b's sign is flipped by `negate_b` (1 for a subtraction).
Result AddSigned(Float80 a, Float80 b, unsigned negate_b) {
    const unsigned flags = DenormalFlag(a) | DenormalFlag(b);
    const unsigned sign_a = SignOf(a), sign_b = SignOf(b) ^ negate_b;
    int exp_a = ExponentOf(a), exp_b = ExponentOf(b);
    // Step 1: NaNs and infinities.
    if (exp_a == kExponentAllOnes || exp_b == kExponentAllOnes) [[unlikely]] {
        if (IsNan(a) || IsNan(b)) return PropagateNan(a, b, 0);
        if (exp_a == kExponentAllOnes && exp_b == kExponentAllOnes && sign_a != sign_b) return {kIndefinite, kInvalid};
        return {exp_a == kExponentAllOnes ? Infinity(sign_a) : Infinity(sign_b), flags};
    }
    // Step 2: zeros. Of two zeros the sum is -0 only when both are -0; a zero
    // leaves the other operand as it is.
    if (b.significand == 0) [[unlikely]] {
        if (a.significand == 0) return {Zero(sign_a & sign_b), flags};
        return {a, flags};
    }
    if (a.significand == 0) [[unlikely]] return {Pack(sign_b, exp_b, b.significand), flags};
    // Step 3: the larger magnitude first. A denormal is taken with exponent
    // 1 and its leading zeros, which keeps the significands comparable.
    std::uint64_t sig_a = a.significand, sig_b = b.significand;
    exp_a += exp_a == 0;
    exp_b += exp_b == 0;
    unsigned sign = sign_a;
    if (exp_a < exp_b || (exp_a == exp_b && sig_a < sig_b)) {
        std::swap(sig_a, sig_b);
        std::swap(exp_a, exp_b);
        sign = sign_b;
    }
    // Step 4: align with 63 guard bits below the significands, so that up to
    // a difference of 63 nothing is lost; beyond it the bits shifted out are
    // kept as a sticky bit, and the sum loses at most one leading bit, so the
    // sticky bit stays far below the rounding position.
    const U128 larger = U128{sig_a} << 63;
    const U128 smaller = ShiftRightJam(U128{sig_b} << 63, exp_a - exp_b);
    if (sign_a == sign_b) return NormalizeRoundPack(sign, exp_a + 1, larger + smaller, flags);
    const U128 difference = larger - smaller;
    if (difference == 0) return {Zero(0), flags};  // x - x is +0 when rounding to nearest
    return NormalizeRoundPack(sign, exp_a + 1, difference, flags);
}

}  // namespace

Result Add(Float80 a, Float80 b) { return AddSigned(a, b, 0); }
Result Sub(Float80 a, Float80 b) { return AddSigned(a, b, 1); }

Result Mul(Float80 a, Float80 b) {
    const unsigned flags = DenormalFlag(a) | DenormalFlag(b);
    const unsigned sign = SignOf(a) ^ SignOf(b);
    // Step 1: NaNs, infinities (0 * infinity is invalid) and zeros.
    if (ExponentOf(a) == kExponentAllOnes || ExponentOf(b) == kExponentAllOnes) [[unlikely]] {
        if (IsNan(a) || IsNan(b)) return PropagateNan(a, b, 0);
        if (a.significand == 0 || b.significand == 0) return {kIndefinite, kInvalid};
        return {Infinity(sign), flags};
    }
    if (a.significand == 0 || b.significand == 0) [[unlikely]] return {Zero(sign), flags};
    // Step 2: the exact product of the normalized significands, 127 or 128
    // bits long.
    const Unpacked x = Normalize(a), y = Normalize(b);
    const U128 product = U128{x.significand} * y.significand;
    return NormalizeRoundPack(sign, x.exponent + y.exponent - kExponentBias + 1, product, flags);
}

namespace {

// dividend / divisor and its remainder. Requires a quotient below 2^64.
// x86-64 divides 128 bits by 64 in one instruction, exactly this; the
// compiler's 128-bit division is a library call that finds its way there
// through tests for the general case.
inline void DivideWide(U128 dividend, std::uint64_t divisor, std::uint64_t& quotient, std::uint64_t& remainder) {
#if defined(__x86_64__)
    asm("divq %4"
        : "=a"(quotient), "=d"(remainder)
        : "a"(static_cast<std::uint64_t>(dividend)), "d"(static_cast<std::uint64_t>(dividend >> 64)), "rm"(divisor)
        : "cc");
#else
    quotient = static_cast<std::uint64_t>(dividend / divisor);
    remainder = static_cast<std::uint64_t>(dividend - U128{quotient} * divisor);
#endif
}

}  // namespace

Result Div(Float80 a, Float80 b) {
    const unsigned flags = DenormalFlag(a) | DenormalFlag(b);
    const unsigned sign = SignOf(a) ^ SignOf(b);
    const bool a_special = ExponentOf(a) == kExponentAllOnes, b_special = ExponentOf(b) == kExponentAllOnes;
    // Step 1: NaNs, infinities and zeros: infinity/infinity and 0/0 are
    // invalid, a non-zero value over 0 divides by zero.
    if (a_special || b_special) [[unlikely]] {
        if (IsNan(a) || IsNan(b)) return PropagateNan(a, b, 0);
        if (a_special && b_special) return {kIndefinite, kInvalid};
        return {a_special ? Infinity(sign) : Zero(sign), flags};
    }
    if (b.significand == 0) [[unlikely]] {
        if (a.significand == 0) return {kIndefinite, kInvalid};
        return {Infinity(sign), kZeroDivide};
    }
    if (a.significand == 0) [[unlikely]] return {Zero(sign), flags};
    // Step 2: 64 quotient bits with the top one set: the dividend is shifted
    // by 63 or 64 so that the quotient lies in [2^63, 2^64).
    const Unpacked x = Normalize(a), y = Normalize(b);
    const bool shorter = x.significand < y.significand;
    const U128 dividend = U128{x.significand} << (shorter ? 64 : 63);
    std::uint64_t quotient, remainder;
    DivideWide(dividend, y.significand, quotient, remainder);
    // Step 3: the remainder against half the divisor gives the round bit and
    // whether the rest is exactly zero; that is all rounding needs.
    const std::uint64_t other = y.significand - remainder;  // remainder < divisor
    const std::uint64_t below = remainder == 0       ? 0
                                : remainder < other  ? 1
                                : remainder == other ? kIntegerBit
                                                     : kIntegerBit | 1;
    const int exponent = x.exponent - y.exponent + kExponentBias - (shorter ? 1 : 0);
    return RoundPack(sign, exponent, U128{quotient} << 64 | below, flags);
}

// ---------------------------------------------------------------------------
// Comparisons.

namespace {

// The order of a and b, neither a NaN. A canonical magnitude orders as the
// number (exponent field, significand).
Order OrderOf(Float80 a, Float80 b) {
    const U128 magnitude_a = U128{static_cast<std::uint64_t>(ExponentOf(a))} << 64 | a.significand;
    const U128 magnitude_b = U128{static_cast<std::uint64_t>(ExponentOf(b))} << 64 | b.significand;
    if (magnitude_a == 0 && magnitude_b == 0) return Order::Equal;  // -0 = +0
    if (SignOf(a) != SignOf(b)) return SignOf(a) != 0 ? Order::Less : Order::Greater;
    if (magnitude_a == magnitude_b) return Order::Equal;
    return (magnitude_a < magnitude_b) != (SignOf(a) != 0) ? Order::Less : Order::Greater;
}

// Compares a and b; a NaN operand raises invalid when `signaling` or when
// it is a signaling NaN.
Comparison Compare(Float80 a, Float80 b, bool signaling) {
    if (IsNan(a) || IsNan(b)) [[unlikely]] {
        const bool invalid = signaling || IsSignalingNan(a) || IsSignalingNan(b);
        return {Order::Unordered, invalid ? kInvalid : 0};
    }
    return {OrderOf(a, b), DenormalFlag(a) | DenormalFlag(b)};
}

}  // namespace

Comparison CompareSignaling(Float80 a, Float80 b) { return Compare(a, b, true); }
Comparison CompareQuiet(Float80 a, Float80 b) { return Compare(a, b, false); }

// ---------------------------------------------------------------------------
// Conversions.

Float80 FromInt64(std::int64_t v) {
    if (v == 0) return Zero(0);
    const unsigned sign = v < 0 ? 1 : 0;
    const std::uint64_t magnitude = sign != 0 ? 0 - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
    const int shift = CountLeadingZeros(magnitude);
    return Pack(sign, kExponentBias + 63 - shift, magnitude << shift);
}

namespace {

constexpr int kDoubleBias = 1023;
constexpr int kDoubleMaxExponent = 0x7FF;
constexpr std::uint64_t kDoubleFractionMask = (std::uint64_t{1} << 52) - 1;
constexpr std::uint64_t kDoubleQuietBit = std::uint64_t{1} << 51;

inline std::uint64_t BitsOf(double d) { return std::bit_cast<std::uint64_t>(d); }
inline double DoubleOf(std::uint64_t bits) { return std::bit_cast<double>(bits); }

}  // namespace

Result FromDouble(double d) {
    const std::uint64_t bits = BitsOf(d);
    const auto sign = static_cast<unsigned>(bits >> 63);
    const auto exponent = static_cast<int>(bits >> 52) & kDoubleMaxExponent;
    const std::uint64_t fraction = bits & kDoubleFractionMask;
    if (exponent == kDoubleMaxExponent) [[unlikely]] {
        if (fraction == 0) return {Infinity(sign), 0};
        // A NaN keeps its payload at the top of the significand.
        const Float80 nan = Pack(sign, kExponentAllOnes, kIntegerBit | fraction << 11);
        return PropagateNan(nan, 0);
    }
    if (exponent == 0) [[unlikely]] {
        if (fraction == 0) return {Zero(sign), 0};
        // fraction * 2^-1074, normalized.
        const int shift = CountLeadingZeros(fraction);
        return {Pack(sign, kExponentBias + 63 - 1074 - shift, fraction << shift), kDenormal};
    }
    return {Pack(sign, exponent - kDoubleBias + kExponentBias, kIntegerBit | fraction << 11), 0};
}

DoubleResult ToDouble(Float80 v) {
    const std::uint64_t sign = std::uint64_t{SignOf(v)} << 63;
    const std::uint64_t all_ones = std::uint64_t{kDoubleMaxExponent} << 52;
    if (ExponentOf(v) == kExponentAllOnes) [[unlikely]] {
        if (!IsNan(v)) return {DoubleOf(sign | all_ones), 0};
        // A NaN keeps the top of its payload, quieted.
        const std::uint64_t payload = (v.significand >> 11) & kDoubleFractionMask;
        return {DoubleOf(sign | all_ones | payload | kDoubleQuietBit), IsSignalingNan(v) ? kInvalid : 0u};
    }
    if (v.significand == 0) [[unlikely]] return {DoubleOf(sign), 0};
    const Unpacked x = Normalize(v);
    const Rounded r = Round<53, kDoubleMaxExponent>(x.exponent - kExponentBias + kDoubleBias, U128{x.significand} << 64);
    const std::uint64_t bits = sign | std::uint64_t(static_cast<unsigned>(r.exponent)) << 52 |
                               (r.significand & kDoubleFractionMask);
    return {DoubleOf(bits), r.flags};
}

namespace {

// The integer part of |v| and the fraction's 64 bits (the lowest one
// sticky). Requires v finite with a biased exponent below kExponentBias + 63.
struct Split {
    std::uint64_t integer;
    std::uint64_t fraction;
};
inline Split SplitOf(Float80 v) {
    const int exponent = ExponentOf(v) + (ExponentOf(v) == 0);
    // |v| = significand * 2^(exponent - kExponentBias - 63); shifted so that the
    // binary point lies between bits 63 and 64.
    const U128 fixed = ShiftRightJam(U128{v.significand} << 64, kExponentBias + 63 - exponent);
    return {static_cast<std::uint64_t>(fixed >> 64), static_cast<std::uint64_t>(fixed)};
}

// 1 when the integer part must be rounded up: nearest-even.
inline std::uint64_t RoundUp(Split s) {
    return static_cast<std::uint64_t>(s.fraction > kIntegerBit || (s.fraction == kIntegerBit && (s.integer & 1) != 0));
}

}  // namespace

IntResult RoundToInt64(Float80 v) {
    if (ExponentOf(v) == kExponentAllOnes) [[unlikely]] return {kIntegerIndefinite, kInvalid};
    const unsigned sign = SignOf(v);
    // From 2^63 on, only -2^63 itself fits.
    if (ExponentOf(v) >= kExponentBias + 63) [[unlikely]] {
        if (sign != 0 && ExponentOf(v) == kExponentBias + 63 && v.significand == kIntegerBit) return {INT64_MIN, 0};
        return {kIntegerIndefinite, kInvalid};
    }
    const Split s = SplitOf(v);
    const std::uint64_t magnitude = s.integer + RoundUp(s);
    if (magnitude > kIntegerBit - 1 + sign) [[unlikely]] return {kIntegerIndefinite, kInvalid};
    const std::uint64_t bits = sign != 0 ? 0 - magnitude : magnitude;
    return {static_cast<std::int64_t>(bits), s.fraction != 0 ? kInexact : 0u};
}

Result RoundToIntegral(Float80 v) {
    if (IsNan(v)) [[unlikely]] return PropagateNan(v, 0);
    // Infinities, zeros and values from 2^63 on are integral already.
    if (ExponentOf(v) >= kExponentBias + 63 || v.significand == 0) return {v, 0};
    const unsigned flags = DenormalFlag(v);
    const Split s = SplitOf(v);
    const std::uint64_t magnitude = s.integer + RoundUp(s);  // at most 2^63
    const unsigned inexact = s.fraction != 0 ? kInexact : 0;
    if (magnitude == 0) return {Zero(SignOf(v)), flags | inexact};
    const int shift = CountLeadingZeros(magnitude);
    return {Pack(SignOf(v), kExponentBias + 63 - shift, magnitude << shift), flags | inexact};
}

Float80 Negate(Float80 v) { return {v.significand, static_cast<std::uint16_t>(v.sign_exponent ^ 0x8000u)}; }
Float80 Abs(Float80 v) { return {v.significand, static_cast<std::uint16_t>(v.sign_exponent & 0x7FFFu)}; }

}  // namespace console::soft
