// The `extended` type and the operations the layer and the programs apply
// to it: the 80-bit x87 format, computed by the x87 unit.
//
// The unit runs with invalid operation, division by zero and overflow
// unmasked (control word 0x1332). An unmasked fault is delivered at the next
// instruction that waits for the unit, so every operation that may fault is
// ended by fwait here: the fault strikes at the statement that caused it,
// before anything after it runs, and the asm keeps the compiler from moving
// the computation past that point.
#pragma once

#include <cstdint>
#include <cstring>
#include <limits>

namespace console {

using real = double;           // a storage type: arithmetic is done in extended
using comp = std::int64_t;     // filled by rounding an extended value
using extended = long double;  // the 80-bit x87 format

static_assert(std::numeric_limits<extended>::digits == 64,
              "extended must be the x87 format with a 64-bit significand");
static_assert(std::numeric_limits<real>::digits == 53, "real must be an IEEE double");

// Makes a fault from computing `v` strike here, before the code that follows.
inline extended Settle(extended v) {
    asm volatile("fwait" : "+t"(v) : : "memory");
    return v;
}

// Rounds to the nearest double, as a store into a `real` does; an overflow
// is a fault at this store.
inline real StoreReal(extended v) {
    real r;
    asm volatile("fstpl %0\n\tfwait" : "=m"(r) : "t"(v) : "st", "memory");
    return r;
}

// Rounds to the nearest whole number, ties to even, as a store into a `comp`
// does; a NaN, an infinity or a value outside the 64-bit range is an invalid
// operation at this store.
inline comp StoreComp(extended v) {
    comp r;
    asm volatile("fistpll %0\n\tfwait" : "=m"(r) : "t"(v) : "st", "memory");
    return r;
}

// The fields of a value in the 80-bit layout: the sign, the 15-bit biased
// exponent (0x7FFF for infinities and NaNs, 0 for zeros and denormals) and
// the 64-bit significand with its explicit integer bit.
struct ExtendedFields {
    bool negative;
    unsigned exponent;
    std::uint64_t significand;
};

inline ExtendedFields FieldsOf(extended v) {
    unsigned char bytes[sizeof(extended)];
    std::memcpy(bytes, &v, sizeof bytes);
    std::uint64_t significand;
    std::uint16_t sign_exponent;
    std::memcpy(&significand, bytes, sizeof significand);
    std::memcpy(&sign_exponent, bytes + 8, sizeof sign_exponent);
    return {(sign_exponent & 0x8000u) != 0, sign_exponent & 0x7FFFu, significand};
}

// v with its sign bit cleared, for any value.
inline extended MagnitudeOf(extended v) {
    unsigned char bytes[sizeof(extended)];
    std::memcpy(bytes, &v, sizeof bytes);
    bytes[9] &= 0x7F;
    std::memcpy(&v, bytes, sizeof bytes);
    return v;
}

// The whole number nearest to v, ties to even (the unit's rounding mode).
inline extended RoundToWhole(extended v) {
    asm("frndint" : "+t"(v));
    return v;
}

}  // namespace console
