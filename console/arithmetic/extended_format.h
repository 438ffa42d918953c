// The 80-bit extended format and the storage types beside it, named once for
// both implementations of `extended`, the number texts, and the tests and
// fuzzers that take values apart: bit 15 of the sign/exponent half is the
// sign, bits 14..0 the biased exponent, and the 64-bit significand holds its
// integer bit explicitly.
#pragma once

#include <cstdint>
#include <limits>

namespace console {

using real = double;        // a storage type: arithmetic is done in extended
using comp = std::int64_t;  // filled by rounding an extended value

static_assert(std::numeric_limits<real>::digits == 53 && std::numeric_limits<real>::is_iec559,
              "real must be an IEEE double");

// The fields of a value: the sign, the biased exponent (0x7FFF for
// infinities and NaNs, 0 for zeros and denormals) and the significand.
struct ExtendedFields {
    bool negative;
    unsigned exponent;
    std::uint64_t significand;
};

namespace extended_format {

inline constexpr int kExponentBias = 16383;
// The exponent field of infinities and NaNs.
inline constexpr int kExponentAllOnes = 0x7FFF;
inline constexpr std::uint64_t kIntegerBit = std::uint64_t{1} << 63;
// Set in a quiet NaN, clear in a signaling one.
inline constexpr std::uint64_t kQuietBit = std::uint64_t{1} << 62;

}  // namespace extended_format
}  // namespace console
