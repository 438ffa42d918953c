// How the software arithmetic answers where the format leaves a choice: the
// NaNs it produces and propagates, and the masked response of a fault. These
// are the x87 unit's own rules, kept apart so that the operations read as
// plain arithmetic.
#pragma once

#include <cstdint>

#include "float80_internal.h"

namespace console::soft::detail {

// The "real indefinite", the NaN an invalid operation gives.
constexpr Float80 kIndefinite{0xC000000000000000u, 0xFFFF};
// The "integer indefinite", what an invalid conversion to int64 gives.
constexpr std::int64_t kIntegerIndefinite = INT64_MIN;

constexpr Float80 Quiet(Float80 v) { return {v.significand | kQuietBit, v.sign_exponent}; }

// The result of an operation with the NaN operand `v`: v quieted; a signaling
// NaN raises invalid.
constexpr Result PropagateNan(Float80 v, unsigned flags) {
    return {Quiet(v), IsSignalingNan(v) ? flags | kInvalid : flags};
}

// The result of a two-operand operation of which at least one is a NaN: a
// single NaN, quieted; of two, a quiet one before a signaling one, otherwise
// the one with the larger significand, and of equal ones the one with the
// smaller sign/exponent field (positive). A signaling NaN raises invalid.
constexpr Result PropagateNan(Float80 a, Float80 b, unsigned flags) {
    if (!IsNan(b)) return PropagateNan(a, flags);
    if (!IsNan(a)) return PropagateNan(b, flags);
    const unsigned invalid = IsSignalingNan(a) || IsSignalingNan(b) ? kInvalid : 0;
    Float80 chosen;
    if (IsSignalingNan(a) != IsSignalingNan(b)) chosen = IsSignalingNan(a) ? b : a;
    else if (a.significand != b.significand) chosen = a.significand > b.significand ? a : b;
    else chosen = a.sign_exponent <= b.sign_exponent ? a : b;
    return {Quiet(chosen), flags | invalid};
}

}  // namespace console::soft::detail
