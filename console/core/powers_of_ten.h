// Multiplying an extended value by a power of ten through three tables of
// extended powers; number words and number texts both scale this way.
//
//   ScaleByPowerOfTen(15, -1)   -> 1.5
//   ScaleByPowerOfTen(1, 5120)  -> +inf (|n| >= 5120 saturates, no fault)
//   ScaleByPowerOfTen(2, 4932)  -> overflow fault (2e4932 is beyond extended)
#pragma once

#include <cstdint>

#include "extended.h"

namespace console {

// Each entry is the extended value nearest to the power; 10^0..10^27 are exact.
extern const extended kSmallPowers[32];   // 10^0 .. 10^31
extern const extended kMediumPowers[15];  // 10^32, 10^64, .. 10^480
extern const extended kLargePowers[9];    // 10^512, 10^1024, .. 10^4608

// v * 10^n: v is multiplied (n > 0) or divided (n < 0) by 10^(|n| mod 32),
// then by 10^(32 * ((|n| div 32) mod 16)), then by 10^(512 * (|n| div 512)),
// each step rounded; an overflow at any step is a fault there. |n| >= 5120
// gives +inf for n > 0 and +0 for n < 0, whatever v is.
extended ScaleByPowerOfTen(extended v, std::int32_t n);

}  // namespace console
