// The arithmetic's one way up: a fault ends the program through a hook that
// the layer above defines. The arithmetic itself knows nothing of reports,
// streams or processes.
#pragma once

namespace console {

enum class ArithmeticFault { InvalidOperation, ZeroDivide, Overflow };

// The faults that end a program, as flags in the x87 status word's layout,
// which the software arithmetic keeps too.
inline constexpr unsigned kInvalidFlag = 0x01, kZeroDivideFlag = 0x04, kOverflowFlag = 0x08;
inline constexpr unsigned kFaultFlags = kInvalidFlag | kZeroDivideFlag | kOverflowFlag;

// The fault an operation that raised `flags` reports: invalid operation
// first, then division by zero, then overflow. Requires a fault in `flags`.
//   kZeroDivideFlag | kOverflowFlag -> ZeroDivide
constexpr ArithmeticFault FirstFault(unsigned flags) {
    if (flags & kInvalidFlag) return ArithmeticFault::InvalidOperation;
    if (flags & kZeroDivideFlag) return ArithmeticFault::ZeroDivide;
    return ArithmeticFault::Overflow;
}

// Ends the program for `fault`, raised by the operation at `where` (a place
// in the code, taken by CONSOLE_CALLER() of caller.h, which sits below the
// arithmetic as below every part of the layer). Defined by the layer's top
// as its failure stop.
[[noreturn]] void OnArithmeticFault(ArithmeticFault fault, const void* where);

// Puts the arithmetic's settings in force with no fault pending: 64-bit
// significand, round to nearest even, every fault masked so that each
// operation finds its own by the check after it. Nothing to do for the
// software arithmetic, whose settings are fixed.
void StartArithmetic();

}  // namespace console
