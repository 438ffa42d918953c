// The fields of the 80-bit extended format, named once for the software
// arithmetic, the number texts, and the tests and fuzzers that take values
// apart: bit 15 of the sign/exponent half is the sign, bits 14..0 the biased
// exponent, and the 64-bit significand holds its integer bit explicitly.
#pragma once

#include <cstdint>

namespace console::format80 {

inline constexpr int kExponentBias = 16383;
// The exponent field of infinities and NaNs.
inline constexpr int kExponentAllOnes = 0x7FFF;
inline constexpr std::uint64_t kIntegerBit = std::uint64_t{1} << 63;
// Set in a quiet NaN, clear in a signaling one.
inline constexpr std::uint64_t kQuietBit = std::uint64_t{1} << 62;

}  // namespace console::format80
