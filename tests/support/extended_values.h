// Extended values for tests, benchmarks and fuzzers, which use the C
// library's `long double` as an independent oracle: the x87 format itself on
// x86-64, a 113-bit format on arm64.
#pragma once

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <cstring>
#include <ostream>
#include <string>

#include "extended.h"

namespace testing_support {

using console::extended;

// `v` as an extended value: exact on x86-64; on a machine whose long double
// is wider, rounded to a 64-bit significand, to nearest with ties to even,
// with the extended format's range (overflow gives an infinity).
inline extended Ext(long double v) {
#if LDBL_MANT_DIG == 64
    unsigned char bytes[sizeof v];
    std::memcpy(bytes, &v, sizeof v);
    std::uint64_t significand;
    std::uint16_t sign_exponent;
    std::memcpy(&significand, bytes, 8);
    std::memcpy(&sign_exponent, bytes + 8, 2);
    return extended::FromBits(significand, sign_exponent);
#else
    const std::uint16_t sign = std::signbit(v) ? 0x8000 : 0;
    if (std::isnan(v)) return extended::FromBits(0xC000000000000000, static_cast<std::uint16_t>(sign | 0x7FFF));
    if (std::isinf(v)) return extended::FromBits(0x8000000000000000, static_cast<std::uint16_t>(sign | 0x7FFF));
    if (v == 0) return extended::FromBits(0, sign);
    int e = 0;
    const long double m = std::frexp(std::fabs(v), &e);  // |v| = m * 2^e, 0.5 <= m < 1
    int exponent = e - 1 + 16383;                         // biased, for a normal result
    // The significand to keep: |v| * 2^64 / 2^e for a normal value, or
    // |v| * 2^16445 for a denormal; both below 2^64, so the scaling is exact.
    const int shift = exponent >= 1 ? 64 : e + 16445;
    if (shift < 0) return extended::FromBits(0, sign);
    const long double scaled = std::ldexp(m, shift);
    std::uint64_t kept = static_cast<std::uint64_t>(scaled);
    const long double rest = scaled - static_cast<long double>(kept);
    const bool up = rest > 0.5L || (rest == 0.5L && (kept & 1) != 0);
    if (exponent >= 1) {
        if (up && ++kept == 0) {  // carried out of 64 bits
            kept = std::uint64_t{1} << 63;
            ++exponent;
        }
        if (exponent >= 0x7FFF) return extended::FromBits(std::uint64_t{1} << 63, static_cast<std::uint16_t>(sign | 0x7FFF));
    } else {
        if (up) ++kept;
        exponent = kept >> 63 ? 1 : 0;  // rounded up to the smallest normal
    }
    return extended::FromBits(kept, static_cast<std::uint16_t>(sign | exponent));
#endif
}

// The format's edges.
inline constexpr extended kInf = console::kExtendedInfinity;
inline constexpr extended kNan = extended::FromBits(std::uint64_t{3} << 62, 0x7FFF);
inline constexpr extended kMax = extended::FromBits(~std::uint64_t{0}, 0x7FFE);
inline constexpr extended kMinNormal = extended::FromBits(std::uint64_t{1} << 63, 0x0001);
inline constexpr extended kDenormMin = extended::FromBits(1, 0x0000);

#if LDBL_MANT_DIG == 64
// The long double that holds exactly the bits of `v`, NaN payloads and
// all: on x86-64 both are the same ten bytes. The other way is Ext.
inline long double BitsAsLongDouble(extended v) {
    const console::ExtendedFields f = v.Fields();
    const auto sign_exponent = static_cast<std::uint16_t>((f.negative ? 0x8000u : 0u) | f.exponent);
    unsigned char bytes[sizeof(long double)] = {};
    std::memcpy(bytes, &f.significand, 8);
    std::memcpy(bytes + 8, &sign_exponent, 2);
    long double r;
    std::memcpy(&r, bytes, sizeof r);
    return r;
}
#endif

// The value of `v` as a long double; exact on both kinds of machine.
inline long double ToLongDouble(extended v) {
    const console::ExtendedFields f = v.Fields();
    long double magnitude;
    if (f.exponent == 0x7FFF)
        magnitude = f.significand == (std::uint64_t{1} << 63) ? INFINITY : NAN;
    else
        magnitude = std::ldexp(static_cast<long double>(f.significand),
                               (f.exponent == 0 ? 1 : static_cast<int>(f.exponent)) - 16383 - 63);
    return f.negative ? -magnitude : magnitude;
}

// Bit for bit, so that -0 and +0 differ and NaNs compare.
inline bool SameBits(extended a, extended b) {
    const console::ExtendedFields fa = a.Fields(), fb = b.Fields();
    return fa.negative == fb.negative && fa.exponent == fb.exponent && fa.significand == fb.significand;
}

// The bits of an 80-bit value as every test and fuzzer prints them: the
// sign and exponent, then the significand, "3FFF:8000000000000000" for 1.
inline std::string HexOfBits(unsigned sign_exponent, std::uint64_t significand) {
    char text[24];
    std::snprintf(text, sizeof text, "%04X:%016llX", sign_exponent & 0xFFFFu, static_cast<unsigned long long>(significand));
    return text;
}
inline std::string HexOf(extended v) {
    const console::ExtendedFields f = v.Fields();
    return HexOfBits((f.negative ? 0x8000u : 0u) | f.exponent, f.significand);
}

}  // namespace testing_support

namespace console {
// How test failures show an extended value.
inline std::ostream& operator<<(std::ostream& out, extended v) {
    char value[40];
    std::snprintf(value, sizeof value, "%.21Lg", testing_support::ToLongDouble(v));
    return out << value << " [" << testing_support::HexOf(v) << "]";
}
}  // namespace console
