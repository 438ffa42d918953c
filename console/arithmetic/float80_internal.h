// Private to the software 80-bit arithmetic: the fields and classes of a
// canonical value, and the 128-bit helpers the operations share.
#pragma once

#include <cstdint>

#include "float80.h"
#include "extended_format.h"

namespace console::soft::detail {

__extension__ typedef unsigned __int128 U128;

using extended_format::kExponentAllOnes;
using extended_format::kExponentBias;
using extended_format::kIntegerBit;
using extended_format::kQuietBit;

// ---------------------------------------------------------------------------
// Fields and classes of a canonical value.

constexpr unsigned SignOf(Float80 v) { return v.sign_exponent >> 15; }
constexpr int ExponentOf(Float80 v) { return v.sign_exponent & kExponentAllOnes; }
constexpr Float80 Pack(unsigned sign, int exponent, std::uint64_t significand) {
    return {significand, static_cast<std::uint16_t>(sign << 15 | static_cast<unsigned>(exponent))};
}

constexpr bool IsNan(Float80 v) { return ExponentOf(v) == kExponentAllOnes && (v.significand << 1) != 0; }
constexpr bool IsSignalingNan(Float80 v) { return IsNan(v) && (v.significand & kQuietBit) == 0; }
constexpr bool IsDenormal(Float80 v) { return ExponentOf(v) == 0 && v.significand != 0; }
constexpr Float80 Infinity(unsigned sign) { return Pack(sign, kExponentAllOnes, kIntegerBit); }
constexpr Float80 Zero(unsigned sign) { return Pack(sign, 0, 0); }

// kDenormal when v is a denormal, else 0.
constexpr unsigned DenormalFlag(Float80 v) { return IsDenormal(v) ? kDenormal : 0; }

// Leading zero bits. Requires v != 0.
inline int CountLeadingZeros(std::uint64_t v) { return __builtin_clzll(v); }
inline int CountLeadingZeros(U128 v) {
    const auto high = static_cast<std::uint64_t>(v >> 64);
    return high != 0 ? __builtin_clzll(high) : 64 + __builtin_clzll(static_cast<std::uint64_t>(v));
}

// v >> n with every bit shifted out ORed into bit 0. Requires n >= 0.
inline U128 ShiftRightJam(U128 v, int n) {
    if (n == 0) return v;
    if (n >= 128) return v != 0;
    return v >> n | ((v << (128 - n)) != 0);
}

// A finite non-zero value as significand * 2^(exponent - kExponentBias - 63) with
// the significand's bit 63 set; a denormal gets an exponent below 1.
struct Unpacked {
    std::uint64_t significand;
    int exponent;
};
// Requires v finite and non-zero.
inline Unpacked Normalize(Float80 v) {
    const int exponent = ExponentOf(v);
    if (exponent != 0) [[likely]] return {v.significand, exponent};
    const int shift = CountLeadingZeros(v.significand);
    return {v.significand << shift, 1 - shift};
}

}  // namespace console::soft::detail
