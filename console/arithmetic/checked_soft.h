// `extended` on the software 80-bit arithmetic (float80.h): each operation
// runs out of line, checks the flags its result carries, and stops the
// program there when invalid operation, division by zero or overflow is
// raised.
#pragma once

#include <bit>
#include <cstdint>

#include "extended_format.h"
#include "float80.h"

namespace console {

class extended {
public:
    extended() = default;
    extended(int v) : bits_(soft::FromInt64(v)) {}
    extended(std::int64_t v) : bits_(soft::FromInt64(v)) {}
    explicit extended(std::uint64_t v) : bits_(FromUnsigned(v)) {}
    extended(real v);  // exact; a signaling NaN is invalid here

    static constexpr extended FromBits(std::uint64_t significand, std::uint16_t sign_exponent) {
        return Raw({significand, sign_exponent});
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
        return {v << shift, static_cast<std::uint16_t>(extended_format::kExponentBias + 63 - shift)};
    }

    soft::Float80 bits_;
};

}  // namespace console
