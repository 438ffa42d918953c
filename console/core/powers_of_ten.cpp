// The power-of-ten tables and the scaling by a power of ten.
#include "powers_of_ten.h"

namespace console {

// Each entry is the extended value nearest to the power, as exact bit
// patterns (10^0..10^27 are exact); a test recomputes every entry exactly.
constexpr extended kSmallPowers[32] = {
    extended::FromBits(0x8000000000000000, 0x3FFF),  // 10^0
    extended::FromBits(0xA000000000000000, 0x4002),  // 10^1
    extended::FromBits(0xC800000000000000, 0x4005),  // 10^2
    extended::FromBits(0xFA00000000000000, 0x4008),  // 10^3
    extended::FromBits(0x9C40000000000000, 0x400C),  // 10^4
    extended::FromBits(0xC350000000000000, 0x400F),  // 10^5
    extended::FromBits(0xF424000000000000, 0x4012),  // 10^6
    extended::FromBits(0x9896800000000000, 0x4016),  // 10^7
    extended::FromBits(0xBEBC200000000000, 0x4019),  // 10^8
    extended::FromBits(0xEE6B280000000000, 0x401C),  // 10^9
    extended::FromBits(0x9502F90000000000, 0x4020),  // 10^10
    extended::FromBits(0xBA43B74000000000, 0x4023),  // 10^11
    extended::FromBits(0xE8D4A51000000000, 0x4026),  // 10^12
    extended::FromBits(0x9184E72A00000000, 0x402A),  // 10^13
    extended::FromBits(0xB5E620F480000000, 0x402D),  // 10^14
    extended::FromBits(0xE35FA931A0000000, 0x4030),  // 10^15
    extended::FromBits(0x8E1BC9BF04000000, 0x4034),  // 10^16
    extended::FromBits(0xB1A2BC2EC5000000, 0x4037),  // 10^17
    extended::FromBits(0xDE0B6B3A76400000, 0x403A),  // 10^18
    extended::FromBits(0x8AC7230489E80000, 0x403E),  // 10^19
    extended::FromBits(0xAD78EBC5AC620000, 0x4041),  // 10^20
    extended::FromBits(0xD8D726B7177A8000, 0x4044),  // 10^21
    extended::FromBits(0x878678326EAC9000, 0x4048),  // 10^22
    extended::FromBits(0xA968163F0A57B400, 0x404B),  // 10^23
    extended::FromBits(0xD3C21BCECCEDA100, 0x404E),  // 10^24
    extended::FromBits(0x84595161401484A0, 0x4052),  // 10^25
    extended::FromBits(0xA56FA5B99019A5C8, 0x4055),  // 10^26
    extended::FromBits(0xCECB8F27F4200F3A, 0x4058),  // 10^27
    extended::FromBits(0x813F3978F8940984, 0x405C),  // 10^28
    extended::FromBits(0xA18F07D736B90BE5, 0x405F),  // 10^29
    extended::FromBits(0xC9F2C9CD04674EDF, 0x4062),  // 10^30
    extended::FromBits(0xFC6F7C4045812296, 0x4065),  // 10^31
};
// Entry i is 10^(32 * (i + 1)). There is no entry for 10^0, so the lookup subtracts 1 and a medium
// part of 0 must skip the table.
constexpr extended kMediumPowers[15] = {
    extended::FromBits(0x9DC5ADA82B70B59E, 0x4069),  // 10^32
    extended::FromBits(0xC2781F49FFCFA6D5, 0x40D3),  // 10^64
    extended::FromBits(0xEFB3AB16C59B14A3, 0x413D),  // 10^96
    extended::FromBits(0x93BA47C980E98CE0, 0x41A8),  // 10^128
    extended::FromBits(0xB616A12B7FE617AA, 0x4212),  // 10^160
    extended::FromBits(0xE070F78D3927556B, 0x427C),  // 10^192
    extended::FromBits(0x8A5296FFE33CC930, 0x42E7),  // 10^224
    extended::FromBits(0xAA7EEBFB9DF9DE8E, 0x4351),  // 10^256
    extended::FromBits(0xD226FC195C6A2F8C, 0x43BB),  // 10^288
    extended::FromBits(0x81842F29F2CCE376, 0x4426),  // 10^320
    extended::FromBits(0x9FA42700DB900AD2, 0x4490),  // 10^352
    extended::FromBits(0xC4C5E310AEF8AA17, 0x44FA),  // 10^384
    extended::FromBits(0xF28A9C07E9B09C59, 0x4564),  // 10^416
    extended::FromBits(0x957A4AE1EBF7F3D4, 0x45CF),  // 10^448
    extended::FromBits(0xB83ED8DC0795A262, 0x4639),  // 10^480
};
// Entry i is 10^(512 * (i + 1)), again without 10^0.
constexpr extended kLargePowers[9] = {
    extended::FromBits(0xE319A0AEA60E91C7, 0x46A3),  // 10^512
    extended::FromBits(0xC976758681750C17, 0x4D48),  // 10^1024
    extended::FromBits(0xB2B8353B3993A7E4, 0x53ED),  // 10^1536
    extended::FromBits(0x9E8B3B5DC53D5DE5, 0x5A92),  // 10^2048
    extended::FromBits(0x8CA554C020A1F0A6, 0x6137),  // 10^2560
    extended::FromBits(0xF9895D25D88B5A8B, 0x67DB),  // 10^3072
    extended::FromBits(0xDD5DC8A2BF27F3F8, 0x6E80),  // 10^3584
    extended::FromBits(0xC46052028A20979B, 0x7525),  // 10^4096
    extended::FromBits(0xAE3511626ED559F0, 0x7BCA),  // 10^4608
};

namespace {

// The first exponent the tables cannot serve: 5119 / 512 = 9 picks the last large entry, while
// 5120 would index one past it. More large entries are needed before this can grow.
constexpr std::int32_t kScaleLimit = 5120;

}  // namespace

// Splits |n| as small + 32 * medium + 512 * large and applies up to three table factors, so 56
// entries cover every exponent below the limit. With n = 1000 that is 8 + 32 * 15 + 512 * 1.
// NormalizeDecimal passes at most 4932 either way; only the exponent of a real word can reach the
// limit.
extended ScaleByPowerOfTen(extended v, std::int32_t n) {
    if (n == 0) return v;
    // These two results ignore v, its sign and a zero included. ConvertRealWord therefore skips a
    // zero mantissa and applies the sign afterwards.
    if (n >= kScaleLimit) return kExtendedInfinity;
    // A real word has at most 64 digits, so its mantissa is below 10^64 and the result below
    // 10^-5056, under the smallest extended denormal.
    if (n <= -kScaleLimit) return 0;
    // The limit checks come first, so -n cannot overflow here.
    const unsigned a = n > 0 ? static_cast<unsigned>(n) : static_cast<unsigned>(-n);
    const extended factor_a = kSmallPowers[a % 32];
    const unsigned medium = (a / 32) % 16;
    const unsigned large = a / 512;
    // Each step is rounded before the next, and an overflow faults at the
    // step that causes it.
    if (n > 0) {
        // Needs no test for a zero part: entry 0 is 1, and multiplying by it is exact. The order
        // of the three steps is part of the result, since another order can round to different
        // last bits.
        v = v * factor_a;
        if (medium != 0) v = v * kMediumPowers[medium - 1];
        if (large != 0) v = v * kLargePowers[large - 1];
    } else {
        // Divides by the positive power because negative powers of ten are not exact in binary,
        // while 10^0 to 10^27 are: for n = -2, 150 / 100 gives exactly 1.5.
        v = v / factor_a;
        if (medium != 0) v = v / kMediumPowers[medium - 1];
        if (large != 0) v = v / kLargePowers[large - 1];
    }
    return v;
}

}  // namespace console
