// The kinds of failure that end a program, named as the report prints them,
// and the pending input/output error that the check turns into one.
#pragma once

namespace console {

enum class FailureKind { EInOutError, EInvalidOp, EZeroDivide, EOverflow };

// A pending input/output error: a code of the report's message table (2, 3,
// 4, 5, 100, 101, 106), or, with `system`, an error number of the operating
// system that the table has no code for. 0: none.
struct IoError {
    int code = 0;
    bool system = false;
    friend constexpr bool operator==(const IoError&, const IoError&) = default;
};

}  // namespace console
