// The software `extended` operations: each runs the software arithmetic,
// then checks the result's flags and stops the program there when it
// faulted. The location of a fault is the return address into the caller:
// the place that called the faulting operation. Every operation is out of
// line and not inlined, so that address is the caller's.
#include "extended.h"
#include "report.h"
#include "shell.h"

namespace console {
namespace {

constexpr unsigned kFaults = soft::kInvalid | soft::kZeroDivide | soft::kOverflow;

// Invalid operation first, then division by zero, then overflow: the order
// in which the x87 unit's handler tells them apart.
[[noreturn]] __attribute__((noinline)) void Fault(unsigned flags, const void* caller) {
    FailureKind kind = FailureKind::EOverflow;
    if (flags & soft::kInvalid) kind = FailureKind::EInvalidOp;
    else if (flags & soft::kZeroDivide) kind = FailureKind::EZeroDivide;
    shell::Stop(kind, ArithmeticFaultMessage(kind), shell::ImageOffset(caller));
}

bool Check(unsigned flags, const void* caller) {
    if (flags & kFaults) Fault(flags, caller);
    return true;
}

}  // namespace

extended extended::Checked(soft::Result result, const void* caller) {
    Check(result.flags, caller);
    return Raw(result.value);
}

#define CALLER __builtin_return_address(0)

__attribute__((noinline)) extended::extended(real v) { bits_ = Checked(soft::FromDouble(v), CALLER).bits_; }

__attribute__((noinline)) extended operator+(extended a, extended b) {
    return extended::Checked(soft::Add(a.bits_, b.bits_), CALLER);
}
__attribute__((noinline)) extended operator-(extended a, extended b) {
    return extended::Checked(soft::Sub(a.bits_, b.bits_), CALLER);
}
__attribute__((noinline)) extended operator*(extended a, extended b) {
    return extended::Checked(soft::Mul(a.bits_, b.bits_), CALLER);
}
__attribute__((noinline)) extended operator/(extended a, extended b) {
    return extended::Checked(soft::Div(a.bits_, b.bits_), CALLER);
}

// Equality is a quiet comparison, order a signaling one: an ordered
// comparison with a NaN is an invalid operation.
__attribute__((noinline)) bool operator==(extended a, extended b) {
    const soft::Comparison c = soft::CompareQuiet(a.bits_, b.bits_);
    return Check(c.flags, CALLER) && c.order == soft::Order::Equal;
}
__attribute__((noinline)) bool operator<(extended a, extended b) {
    const soft::Comparison c = soft::CompareSignaling(a.bits_, b.bits_);
    return Check(c.flags, CALLER) && c.order == soft::Order::Less;
}
__attribute__((noinline)) bool operator<=(extended a, extended b) {
    const soft::Comparison c = soft::CompareSignaling(a.bits_, b.bits_);
    return Check(c.flags, CALLER) && (c.order == soft::Order::Less || c.order == soft::Order::Equal);
}

__attribute__((noinline)) real StoreReal(extended v) {
    const soft::DoubleResult r = soft::ToDouble(v.bits_);
    Check(r.flags, CALLER);
    return r.value;
}
__attribute__((noinline)) comp StoreComp(extended v) {
    const soft::IntResult r = soft::RoundToInt64(v.bits_);
    Check(r.flags, CALLER);
    return r.value;
}
__attribute__((noinline)) extended RoundToWhole(extended v) {
    return extended::Checked(soft::RoundToIntegral(v.bits_), CALLER);
}

}  // namespace console
