// The kinds of failure that end a program, named as the report prints them.
#pragma once

namespace console {

enum class FailureKind { EInOutError, EInvalidOp, EZeroDivide, EOverflow };

}  // namespace console
