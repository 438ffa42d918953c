// The failure report's text: the kinds, their messages, the messages for
// input/output error codes and the three lines of the report.
//
//   ComposeReport(EInOutError, "ringtest", 0x1A2B, "Invalid numeric input")
//     -> "Exception EInOutError in module ringtest at 00001A2B.\r\n"
//        "Invalid numeric input.\r\n"
//        "\r\n"
//   IoErrorMessage(101, false) -> "Disk full"
//   IoErrorMessage(32, true)   -> "I/O error 32"
//
// Everything here works in fixed buffers: a run needs no heap, and the
// failure stop must work when there is none left.
#pragma once

#include <cstdint>
#include <string_view>

#include "failure_kind.h"
#include "text.h"

namespace console {

// The report's name of a kind: "EInOutError", "EInvalidOp", "EZeroDivide",
// "EOverflow".
std::string_view FailureName(FailureKind kind);
// The fixed message of an arithmetic fault's kind: "Invalid floating point
// operation", "Floating point division by zero", "Floating point overflow";
// empty for EInOutError, whose message is its error's (IoErrorMessage).
std::string_view FailureMessage(FailureKind kind);

// The message for an input/output error: "Disk full" for 101, "Invalid
// numeric input" for 106, "I/O error N" for a system error number N.
using MessageText = Text<64>;
MessageText IoErrorMessage(int code, bool system);

// The whole report: three lines, each ended by CR LF, the last one empty.
// The message gets a "." unless it is empty or ends with one. The module
// name is taken as code page 866 bytes; its control bytes (0x00..0x1F,
// 0x7F) show as "?".
//   ComposeReport(EInOutError, "ring\ntest", ...) -> "... in module ring?test at ..."
using ReportText = Text<512>;
ReportText ComposeReport(FailureKind kind, std::string_view module, std::uint32_t location,
                         std::string_view message);

}  // namespace console
