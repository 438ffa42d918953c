// The x87 unit's settings and the end of a checked operation that faulted.
#include "checked_x87.h"
#include "caller.h"  // how a place in the code is taken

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

namespace x87_status {

__attribute__((noinline, cold)) void Fault(unsigned short status) {
    OnArithmeticFault(FirstFault(status), CONSOLE_CALLER());
}

}  // namespace x87_status
}  // namespace console
