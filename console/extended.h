// The `extended` type: the 80-bit extended format (sign, 15-bit exponent
// with bias 16383, 64-bit significand with an explicit integer bit), and the
// operations the layer and the programs apply to it.
//
// Two implementations behind one type, chosen at build time:
//  - the x87 unit, on x86-64 (the default there), running with invalid
//    operation, division by zero and overflow unmasked (control word 0x1332);
//  - software (CONSOLE_SOFT_EXTENDED), on every other machine: each
//    operation checks its result and stops the program itself.
// Both round every result once to 64 bits, to nearest with ties to even,
// with gradual underflow, and stop the program through the failure stop at
// the operation that faults: an invalid operation, a division by zero or an
// overflow. Nothing after a faulting operation runs.
//
// Values of type `real` (double) widen exactly; mixing them is spelled out,
// extended(x) * x, because x * x alone would be double arithmetic.
#pragma once

#include <bit>
#include <cstdint>
#include <limits>

#if CONSOLE_SOFT_EXTENDED
#include "arithmetic/soft_extended.h"
#endif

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

#if CONSOLE_SOFT_EXTENDED

class extended {
public:
    extended() = default;
    extended(int v) : bits_(soft::FromInt64(v)) {}
    extended(std::int64_t v) : bits_(soft::FromInt64(v)) {}
    explicit extended(std::uint64_t v) : bits_(FromUnsigned(v)) {}
    extended(real v);  // exact

    static constexpr extended FromBits(std::uint64_t significand, std::uint16_t sign_exponent) {
        extended e;
        e.bits_ = {significand, sign_exponent};
        return e;
    }
    constexpr ExtendedFields Fields() const {
        return {(bits_.sign_exponent & 0x8000u) != 0, bits_.sign_exponent & 0x7FFFu, bits_.significand};
    }

    friend extended operator+(extended a, extended b);
    friend extended operator-(extended a, extended b);
    friend extended operator*(extended a, extended b);
    friend extended operator/(extended a, extended b);
    extended operator-() const { return Raw(soft::Negate(bits_)); }

    friend bool operator==(extended a, extended b);
    friend bool operator<(extended a, extended b);
    friend bool operator<=(extended a, extended b);
    friend bool operator!=(extended a, extended b) { return !(a == b); }
    friend bool operator>(extended a, extended b) { return b < a; }
    friend bool operator>=(extended a, extended b) { return b <= a; }

    friend real StoreReal(extended v);
    friend comp StoreComp(extended v);
    friend extended RoundToWhole(extended v);
    friend extended Abs(extended v) { return Raw(soft::Abs(v.bits_)); }

private:
    // The result of an operation called from `caller`, or the failure stop
    // there when the operation raised a fault.
    static extended Checked(soft::Result result, const void* caller);

    static constexpr extended Raw(soft::Float80 bits) {
        extended e;
        e.bits_ = bits;
        return e;
    }
    static constexpr soft::Float80 FromUnsigned(std::uint64_t v) {
        if (v == 0) return {0, 0};
        const int shift = std::countl_zero(v);
        return {v << shift, static_cast<std::uint16_t>(16383 + 63 - shift)};
    }

    soft::Float80 bits_;
};

#else  // the x87 unit

static_assert(std::numeric_limits<long double>::digits == 64,
              "the x87 build needs long double to be the x87 format with a 64-bit significand");

class extended {
public:
    extended() = default;
    extended(int v) : v_(v) {}
    extended(std::int64_t v) : v_(static_cast<long double>(v)) {}
    explicit extended(std::uint64_t v) : v_(static_cast<long double>(v)) {}
    extended(real v) : v_(v) {}

    static constexpr extended FromBits(std::uint64_t significand, std::uint16_t sign_exponent) {
        return Raw(std::bit_cast<long double>(Layout{significand, sign_exponent, {0, 0, 0}}));
    }
    constexpr ExtendedFields Fields() const {
        const Layout l = std::bit_cast<Layout>(v_);
        return {(l.sign_exponent & 0x8000u) != 0, l.sign_exponent & 0x7FFFu, l.significand};
    }

    // Each operation ends with fwait: an unmasked fault is delivered at the
    // next instruction that waits for the unit, so this makes it strike at
    // the operation, and the asm keeps the compiler from moving the
    // computation past it.
    friend extended operator+(extended a, extended b) { return Settled(a.v_ + b.v_); }
    friend extended operator-(extended a, extended b) { return Settled(a.v_ - b.v_); }
    friend extended operator*(extended a, extended b) { return Settled(a.v_ * b.v_); }
    friend extended operator/(extended a, extended b) { return Settled(a.v_ / b.v_); }
    extended operator-() const { return Raw(-v_); }

    // Equality is a quiet comparison; order is a signaling one (fcomi), so
    // that an ordered comparison with a NaN is an invalid operation whatever
    // instruction the compiler would have chosen.
    friend bool operator==(extended a, extended b) { return Settled(a.v_ == b.v_); }
    friend bool operator!=(extended a, extended b) { return Settled(a.v_ != b.v_); }
    friend bool operator<(extended a, extended b) { return Above(b.v_, a.v_); }
    friend bool operator<=(extended a, extended b) { return AboveOrEqual(b.v_, a.v_); }
    friend bool operator>(extended a, extended b) { return Above(a.v_, b.v_); }
    friend bool operator>=(extended a, extended b) { return AboveOrEqual(a.v_, b.v_); }

    // The store to double rounds as the store into a `real` does; an
    // overflow is a fault at this store.
    friend real StoreReal(extended v) {
        real r;
        asm volatile("fstpl %0\n\tfwait" : "=m"(r) : "t"(v.v_) : "st", "memory");
        return r;
    }
    // Nearest whole number, ties to even; a NaN, an infinity or a value
    // outside the 64-bit range is an invalid operation at this store.
    friend comp StoreComp(extended v) {
        comp r;
        asm volatile("fistpll %0\n\tfwait" : "=m"(r) : "t"(v.v_) : "st", "memory");
        return r;
    }
    friend extended RoundToWhole(extended v) {
        asm("frndint" : "+t"(v.v_));
        return v;
    }
    friend extended Abs(extended v) { return Raw(__builtin_fabsl(v.v_)); }

private:
    struct Layout {
        std::uint64_t significand;
        std::uint16_t sign_exponent;
        std::uint16_t padding[3];
    };
    static constexpr extended Raw(long double v) {
        extended e;
        e.v_ = v;
        return e;
    }
    static extended Settled(long double v) {
        asm volatile("fwait" : "+t"(v) : : "memory");
        return Raw(v);
    }
    // x > y and x >= y by fcomi; both false for an unordered pair, which
    // raises invalid.
    static bool Above(long double x, long double y) {
        unsigned char r;
        asm volatile("fcomi %%st(1), %%st\n\tfwait\n\tseta %0" : "=q"(r) : "t"(x), "u"(y) : "cc", "memory");
        return r != 0;
    }
    static bool AboveOrEqual(long double x, long double y) {
        unsigned char r;
        asm volatile("fcomi %%st(1), %%st\n\tfwait\n\tsetae %0" : "=q"(r) : "t"(x), "u"(y) : "cc", "memory");
        return r != 0;
    }
    static bool Settled(bool b) {
        asm volatile("fwait" : "+r"(b) : : "memory");
        return b;
    }

    long double v_;
};

#endif

// --- Functions of both implementations.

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

inline ExtendedFields FieldsOf(extended v) { return v.Fields(); }

inline constexpr extended kExtendedInfinity = extended::FromBits(std::uint64_t{1} << 63, 0x7FFF);

}  // namespace console
