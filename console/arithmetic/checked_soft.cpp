// The checked `extended` operations of the software arithmetic: each runs
// the arithmetic, then checks the result's flags and stops the program there
// when it faulted. The location of a fault is the return address into the
// caller: the place that called the faulting operation. Every operation is
// out of line and not inlined, so that address is the caller's.
#include "checked_soft.h"
#include "caller.h"  // how a place in the code is taken
#include "fault.h"

namespace console {
namespace {

static_assert(soft::kInvalid == kInvalidFlag && soft::kZeroDivide == kZeroDivideFlag && soft::kOverflow == kOverflowFlag,
              "the software arithmetic keeps the x87 unit's flag layout");

[[noreturn]] __attribute__((noinline, cold)) void Fault(unsigned flags, const void* caller) {
    OnArithmeticFault(FirstFault(flags), caller);
}

bool Check(unsigned flags, const void* caller) {
    if (flags & kFaultFlags) [[unlikely]] Fault(flags, caller);
    return true;
}

}  // namespace

// The settings of the software arithmetic are fixed: nothing to put in force.
void StartArithmetic() {}

extended extended::Checked(soft::Result result, const void* caller) {
    Check(result.flags, caller);
    return Raw(result.value);
}

__attribute__((noinline)) extended::extended(real v) { bits_ = Checked(soft::FromDouble(v), CONSOLE_CALLER()).bits_; }

__attribute__((noinline)) extended operator+(extended a, extended b) {
    return extended::Checked(soft::Add(a.bits_, b.bits_), CONSOLE_CALLER());
}
__attribute__((noinline)) extended operator-(extended a, extended b) {
    return extended::Checked(soft::Sub(a.bits_, b.bits_), CONSOLE_CALLER());
}
__attribute__((noinline)) extended operator*(extended a, extended b) {
    return extended::Checked(soft::Mul(a.bits_, b.bits_), CONSOLE_CALLER());
}
__attribute__((noinline)) extended operator/(extended a, extended b) {
    return extended::Checked(soft::Div(a.bits_, b.bits_), CONSOLE_CALLER());
}

// Equality is a quiet comparison, order a signaling one: an ordered
// comparison with a NaN is an invalid operation.
__attribute__((noinline)) bool operator==(extended a, extended b) {
    const soft::Comparison c = soft::CompareQuiet(a.bits_, b.bits_);
    return Check(c.flags, CONSOLE_CALLER()) && c.order == soft::Order::Equal;
}
__attribute__((noinline)) bool operator<(extended a, extended b) {
    const soft::Comparison c = soft::CompareSignaling(a.bits_, b.bits_);
    return Check(c.flags, CONSOLE_CALLER()) && c.order == soft::Order::Less;
}
__attribute__((noinline)) bool operator<=(extended a, extended b) {
    const soft::Comparison c = soft::CompareSignaling(a.bits_, b.bits_);
    return Check(c.flags, CONSOLE_CALLER()) && (c.order == soft::Order::Less || c.order == soft::Order::Equal);
}

__attribute__((noinline)) real StoreReal(extended v) {
    const soft::DoubleResult r = soft::ToDouble(v.bits_);
    Check(r.flags, CONSOLE_CALLER());
    return r.value;
}
__attribute__((noinline)) comp StoreComp(extended v) {
    const soft::IntResult r = soft::RoundToInt64(v.bits_);
    Check(r.flags, CONSOLE_CALLER());
    return r.value;
}
__attribute__((noinline)) extended RoundToWhole(extended v) {
    return extended::Checked(soft::RoundToIntegral(v.bits_), CONSOLE_CALLER());
}

}  // namespace console
