// The arithmetic's one way up: a fault ends the program through a hook that
// the layer above defines. The arithmetic itself knows nothing of reports,
// streams or processes.
#pragma once

namespace console {

enum class ArithmeticFault { InvalidOperation, ZeroDivide, Overflow };

// Ends the program for `fault`, raised by the operation at `where` (a code
// address in the program). Defined by the layer's top as its failure stop.
[[noreturn]] void OnArithmeticFault(ArithmeticFault fault, const void* where);

// Puts the arithmetic's settings in force with no fault pending: 64-bit
// significand, round to nearest even, every fault masked so that each
// operation finds its own by the check after it. Nothing to do for the
// software arithmetic, whose settings are fixed.
void StartArithmetic();

}  // namespace console
