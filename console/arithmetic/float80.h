// The 80-bit extended format computed in software, for machines without an
// x87 unit. Every operation gives the bits and the exception flags the x87
// unit gives with the control word 0x037F: 64-bit significand, round to
// nearest with ties to even, gradual underflow, every fault masked.
//
// Layout of a value: bit 15 of `sign_exponent` is the sign, bits 14..0 the
// biased exponent (bias 16383); `significand` holds 64 bits with the integer
// bit explicit in bit 63.
//   exponent 0,      integer bit 0:  zero (significand 0) or a denormal,
//                                    value = significand * 2^(1 - 16383 - 63)
//   exponent 1..7FFE, integer bit 1: normal, value = significand * 2^(e - 16383 - 63)
//   exponent 7FFF,   significand 8000000000000000: infinity
//   exponent 7FFF,   integer bit 1, rest non-zero: NaN; bit 62 set is quiet,
//                                    clear is signaling
//
// Domain: every operand must be one of these canonical encodings. The
// non-canonical ones (pseudo-denormals, unnormals, pseudo-infinities and
// pseudo-NaNs, i.e. an integer bit that disagrees with the exponent) are not
// handled: the results for them are unspecified (but never undefined
// behaviour). Every result is canonical.
//
// Pure functions: no `long double`, no heap, no exceptions, no global state.
#pragma once

#include <cstdint>

namespace console::soft {

struct Float80 {
    std::uint64_t significand;
    std::uint16_t sign_exponent;  // sign in bit 15
};

constexpr bool operator==(Float80 a, Float80 b) {
    return a.significand == b.significand && a.sign_exponent == b.sign_exponent;
}

// Exception flags, the same bits as the x87 status word.
inline constexpr unsigned kInvalid = 0x01, kDenormal = 0x02, kZeroDivide = 0x04, kOverflow = 0x08,
                          kUnderflow = 0x10, kInexact = 0x20;

// A result and the flags its operation raised. With a flag raised the value is
// the x87 unit's masked response: an overflow gives an infinity of the
// result's sign, an invalid operation the "real indefinite" NaN
// FFFF:C000000000000000, a NaN operand the NaN the x87 unit propagates
// (a signaling one quieted, raising invalid). An underflow gives the denormal
// or zero that rounding gives; a result is tiny when, rounded with an
// unbounded exponent, it is still below 2^-16382 (tininess after rounding),
// and underflow is raised only when it is tiny and inexact. Denormal is
// raised, as by the x87 unit, for a denormal operand of Add, Sub, Mul, Div
// (except a division by zero), the comparisons and RoundToIntegral when no
// NaN is involved, and for a double denormal in FromDouble; never by
// ToDouble or the integer conversions.
struct Result {
    Float80 value;
    unsigned flags;
};

// a + b, a - b, a * b, a / b, rounded once.
// Examples: 1 + 2^-64 = 1 (a tie, to even), flags inexact;
//           1 / 0 = +infinity, flags zero divide; 0 / 0 = indefinite, invalid.
Result Add(Float80 a, Float80 b);
Result Sub(Float80 a, Float80 b);
Result Mul(Float80 a, Float80 b);
Result Div(Float80 a, Float80 b);

enum class Order { Less, Equal, Greater, Unordered };
struct Comparison {
    Order order;
    unsigned flags;
};
// a against b; -0 equals +0. Signaling raises invalid for any NaN operand
// (as fcomi does); quiet only for a signaling NaN (as fucomi does).
Comparison CompareSignaling(Float80 a, Float80 b);
Comparison CompareQuiet(Float80 a, Float80 b);

// The exact value of v (as fild m64). Example: -1 = BFFF:8000000000000000.
Float80 FromInt64(std::int64_t v);

// The exact value of d (as fld m64): a double denormal becomes a normal
// extended value and raises denormal; a signaling NaN raises invalid and is
// quieted; a NaN keeps its sign and payload (shifted to the top).
Result FromDouble(double d);

struct DoubleResult {
    double value;
    unsigned flags;
};
// v rounded to double (as fstp m64): nearest-even, gradual underflow to the
// double denormals, overflow to infinity. A NaN keeps its sign and the top 51
// bits of its payload; a signaling one is quieted and raises invalid.
// Example: 2^1024 - 2^970 (a tie above the largest double) overflows.
DoubleResult ToDouble(Float80 v);

struct IntResult {
    std::int64_t value;
    unsigned flags;
};
// v rounded to an integer (as fistp m64, nearest-even); a NaN, an infinity
// or a rounded value outside the int64 range is invalid and gives
// INT64_MIN (the "integer indefinite"). Example: 2.5 -> 2, -2.5 -> -2.
IntResult RoundToInt64(Float80 v);

// v rounded to an integral value in the extended format (as frndint,
// nearest-even); the sign is kept, so -0.25 -> -0. Infinities pass; a NaN
// propagates as in the arithmetic.
Result RoundToIntegral(Float80 v);

// Bit operations: no flags, no quieting, also for NaNs.
Float80 Negate(Float80 v);  // flips the sign bit only
Float80 Abs(Float80 v);     // clears the sign bit only

}  // namespace console::soft
