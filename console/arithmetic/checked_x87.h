// `extended` on the x87 unit. The unit runs with every fault masked (the
// control word 0x037F, put in force by StartArithmetic), so a fault gives its
// masked response and raises a flag in the status word; each operation that
// can fault reads the status word right after it and stops the program when
// invalid operation, division by zero or overflow is raised. No trap and no
// signal is involved: emulators and debuggers that drop x87 traps run the
// programs just as the hardware does.
//
// Every operation that can raise one of those flags is checked, so none is
// ever left standing: the flags a check sees are its own operation's. Every
// operation is forced inline, so its check stands in the statement that uses
// it and a fault's location is that statement's own place.
#pragma once

#include <bit>
#include <cstdint>
#include <limits>
#include <type_traits>

#include "extended_format.h"
#include "fault.h"

static_assert(std::numeric_limits<long double>::digits == 64,
              "the x87 build needs long double to be the x87 format with a 64-bit significand");

#define CONSOLE_INLINE inline __attribute__((always_inline))

namespace console {

namespace x87_status {

// Ends the program for the faults raised in `status`. Out of line, so that
// its return address is the place of the checked operation.
[[noreturn]] void Fault(unsigned short status);

CONSOLE_INLINE void Check(unsigned short status) {
    if (status & kFaultFlags) [[unlikely]] Fault(status);
}

// `v`, just computed on the unit, after its check. The asm keeps the
// computation in place: nothing the program does after it (a write, say)
// can be moved before the check.
CONSOLE_INLINE long double Checked(long double v) {
    unsigned short status;
    asm volatile("fnstsw %0" : "=a"(status), "+t"(v) : : "memory");
    Check(status);
    return v;
}

}  // namespace x87_status

class extended {
public:
    extended() = default;
    CONSOLE_INLINE extended(int v) : v_(v) {}
    CONSOLE_INLINE extended(std::int64_t v) : v_(static_cast<long double>(v)) {}
    CONSOLE_INLINE explicit extended(std::uint64_t v) : v_(static_cast<long double>(v)) {}
    CONSOLE_INLINE extended(real v) : v_(x87_status::Checked(v)) {}  // a signaling NaN is invalid here

    static constexpr extended FromBits(std::uint64_t significand, std::uint16_t sign_exponent) {
        return Raw(std::bit_cast<long double>(Layout{significand, sign_exponent, {0, 0, 0}}));
    }
    constexpr ExtendedFields Fields() const {
        std::uint64_t significand;
        std::uint16_t sign_exponent;
        if (std::is_constant_evaluated()) {
            const Layout l = std::bit_cast<Layout>(v_);
            significand = l.significand;
            sign_exponent = l.sign_exponent;
        } else {
            // The two fields read apart, each within the ten bytes the unit
            // stores: a copy of the whole 16-byte object would read the
            // padding too, and a load wider than the store just made cannot
            // take its bytes from that store but waits until it is written.
            const auto* bytes = reinterpret_cast<const unsigned char*>(&v_);
            __builtin_memcpy(&significand, bytes, sizeof significand);
            __builtin_memcpy(&sign_exponent, bytes + 8, sizeof sign_exponent);
        }
        return {(sign_exponent & 0x8000u) != 0, sign_exponent & 0x7FFFu, significand};
    }

    CONSOLE_INLINE friend extended operator+(extended a, extended b) { return Raw(x87_status::Checked(a.v_ + b.v_)); }
    CONSOLE_INLINE friend extended operator-(extended a, extended b) { return Raw(x87_status::Checked(a.v_ - b.v_)); }
    CONSOLE_INLINE friend extended operator*(extended a, extended b) { return Raw(x87_status::Checked(a.v_ * b.v_)); }
    CONSOLE_INLINE friend extended operator/(extended a, extended b) { return Raw(x87_status::Checked(a.v_ / b.v_)); }
    CONSOLE_INLINE extended operator-() const { return Raw(-v_); }

    // Equality is a quiet comparison (fucomi); order a signaling one
    // (fcomi), so that an ordered comparison with a NaN is an invalid
    // operation whatever instruction the compiler would have chosen.
    CONSOLE_INLINE friend bool operator==(extended a, extended b) { return Equal(a.v_, b.v_); }
    CONSOLE_INLINE friend bool operator!=(extended a, extended b) { return !Equal(a.v_, b.v_); }
    CONSOLE_INLINE friend bool operator<(extended a, extended b) { return Above(b.v_, a.v_); }
    CONSOLE_INLINE friend bool operator<=(extended a, extended b) { return AboveOrEqual(b.v_, a.v_); }
    CONSOLE_INLINE friend bool operator>(extended a, extended b) { return Above(a.v_, b.v_); }
    CONSOLE_INLINE friend bool operator>=(extended a, extended b) { return AboveOrEqual(a.v_, b.v_); }

    // The store to double rounds as the store into a `real` does; an
    // overflow is a fault at this store.
    CONSOLE_INLINE friend real StoreReal(extended v) {
        real r;
        unsigned short status;
        asm volatile("fstpl %0\n\tfnstsw %1" : "=m"(r), "=a"(status) : "t"(v.v_) : "st", "memory");
        x87_status::Check(status);
        return r;
    }
    // Nearest whole number, ties to even; a NaN, an infinity or a value
    // outside the 64-bit range is an invalid operation at this store.
    CONSOLE_INLINE friend comp StoreComp(extended v) {
        comp r;
        unsigned short status;
        asm volatile("fistpll %0\n\tfnstsw %1" : "=m"(r), "=a"(status) : "t"(v.v_) : "st", "memory");
        x87_status::Check(status);
        return r;
    }
    CONSOLE_INLINE friend extended RoundToWhole(extended v) {
        asm("frndint" : "+t"(v.v_));
        return Raw(x87_status::Checked(v.v_));
    }
    CONSOLE_INLINE friend extended Abs(extended v) { return Raw(__builtin_fabsl(v.v_)); }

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
    CONSOLE_INLINE static bool Equal(long double x, long double y) {
        bool zero, unordered;
        unsigned short status;
        asm volatile("fucomi %%st(1), %%st\n\tfnstsw %2"
                     : "=@ccz"(zero), "=@ccp"(unordered), "=a"(status)
                     : "t"(x), "u"(y)
                     : "memory");
        x87_status::Check(status);
        return zero && !unordered;
    }
    // x > y and x >= y: both false for an unordered pair, which raises
    // invalid.
    CONSOLE_INLINE static bool Above(long double x, long double y) {
        bool above;
        unsigned short status;
        asm volatile("fcomi %%st(1), %%st\n\tfnstsw %1" : "=@cca"(above), "=a"(status) : "t"(x), "u"(y) : "memory");
        x87_status::Check(status);
        return above;
    }
    CONSOLE_INLINE static bool AboveOrEqual(long double x, long double y) {
        bool above_or_equal;
        unsigned short status;
        asm volatile("fcomi %%st(1), %%st\n\tfnstsw %1"
                     : "=@ccae"(above_or_equal), "=a"(status)
                     : "t"(x), "u"(y)
                     : "memory");
        x87_status::Check(status);
        return above_or_equal;
    }

    long double v_;
};

}  // namespace console

#undef CONSOLE_INLINE
