// The failure report's text: the kinds, their messages, the messages for
// input/output error codes and the three lines of the report.
//
//   ComposeReport(EInOutError, "ringtest", 0x1A2B, "Invalid numeric input")
//     -> "Exception EInOutError in module ringtest at 00001A2B.\r\n"
//        "Invalid numeric input.\r\n"
//   IoErrorMessage(IoErrorForSystemError(ENOSPC)) -> "Disk full"
//   IoErrorMessage(IoErrorForSystemError(EPIPE))  -> "I/O error 32"
//
// Everything here works in fixed buffers: the failure stop composes the
// report inside a signal handler, where the heap is out of bounds.
#pragma once

#include <cstdint>
#include <string_view>

#include "failure.h"
#include "recode.h"

namespace console {

// "EInOutError", "EInvalidOp", "EZeroDivide", "EOverflow".
std::string_view FailureKindName(FailureKind kind);

// The message of an arithmetic fault: "Invalid floating point operation",
// "Floating point division by zero", "Floating point overflow".
// Requires a kind other than EInOutError.
std::string_view ArithmeticFaultMessage(FailureKind kind);

// A pending input/output error: a code of the message table (2, 3, 4, 5,
// 100, 101, 106), or a system error number the table has no code for.
struct IoError {
    int code = 0;
    bool system = false;  // `code` is an unmapped system error number
};

// The table's code for a system error that means the same thing (no such
// file, a name too long, too many open files, no access, no space); any
// other keeps its own number.
IoError IoErrorForSystemError(int system_error);

// The message for an error: "Disk full" for 101, "Invalid numeric input"
// for 106, "I/O error N" for a system error number N.
using MessageText = Text<64>;
MessageText IoErrorMessage(IoError error);

// The report before its final line end: two lines, each ended by CR LF. The
// message gets a "." unless it is empty or ends with one.
using ReportText = Text<512>;
ReportText ComposeReport(FailureKind kind, std::string_view module, std::uint32_t location,
                         std::string_view message);

}  // namespace console
