// The x87 unit's settings and the end of a checked operation that faulted.
#include "extended.h"

namespace console {
namespace {

// 64-bit significand, round to nearest even, every fault masked.
constexpr unsigned short kControlWord = 0x037F;

}  // namespace

// The programs compute on their main thread only, so the word is loaded
// there once: a thread of its own would start with the system's setting
// (53-bit precision on Windows) and would need its own load.
void StartArithmetic() {
    asm volatile("fnclex\n\tfldcw %0" : : "m"(kControlWord) : "memory");
}

namespace x87 {

// Invalid operation first, then division by zero, then overflow: an
// operation that raises two reports the first.
__attribute__((noinline, cold)) void Fault(unsigned short status) {
    ArithmeticFault fault = ArithmeticFault::Overflow;
    if (status & kInvalid) fault = ArithmeticFault::InvalidOperation;
    else if (status & kZeroDivide) fault = ArithmeticFault::ZeroDivide;
    OnArithmeticFault(fault, __builtin_return_address(0));
}

}  // namespace x87
}  // namespace console
