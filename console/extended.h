// The `extended` type: the 80-bit extended format (sign, 15-bit exponent
// with bias 16383, 64-bit significand with an explicit integer bit), and the
// operations the layer and the programs apply to it.
//
// Two implementations behind one type, chosen at build time: the x87 unit
// (arithmetic/checked_x87.h) or the same format in software
// (arithmetic/checked_soft.h, CONSOLE_SOFT_EXTENDED). Both round every
// result once to 64 bits, to nearest with ties to even, with gradual
// underflow, and check every operation where it stands: an invalid
// operation, a division by zero or an overflow ends the program at that
// operation (arithmetic/fault.h), and nothing after it runs.
//
// Values of type `real` (double) widen exactly; mixing them is spelled out,
// extended(x) * x, because x * x alone would be double arithmetic.
#pragma once

#include <bit>
#include <cstdint>
#include <limits>
#include <type_traits>

#include "arithmetic/fault.h"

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

}  // namespace console

#if CONSOLE_SOFT_EXTENDED
#include "arithmetic/checked_soft.h"
#else
#include "arithmetic/checked_x87.h"
#endif

namespace console {

// Rounds to the nearest double, ties to even, gradual underflow; an overflow
// stops the program. The store into a `real`.
real StoreReal(extended v);
// Rounds to the nearest whole number, ties to even; a NaN, an infinity or a
// value outside the 64-bit range stops the program. The store into a `comp`.
comp StoreComp(extended v);
// The nearest whole number, ties to even, as an extended value.
extended RoundToWhole(extended v);
// v with its sign cleared, for any value.
extended Abs(extended v);

inline constexpr extended kExtendedInfinity = extended::FromBits(std::uint64_t{1} << 63, 0x7FFF);

}  // namespace console
