// The arithmetic environment of the software implementation: each operation
// checks its own result, so there is no unit to set up and no signal to
// catch.
#include "shell.h"

namespace console::shell {

void StartArithmetic() {}

void RestoreArithmetic() {}

}  // namespace console::shell
