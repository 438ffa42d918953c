// The console text layer: every operation a program calls.
//
// A program is a straight run of console statements, each followed by
// CheckIo. A failed read or write, or a word that is not a number, leaves a
// pending error that CheckIo turns into the one orderly stop; an arithmetic
// fault stops the program at the operation itself. Messages are held as
// Windows-1251 bytes and recoded to code page 866 (recode.h); numbers are
// computed in `extended` and rounded only where stored (extended.h).
#pragma once

#include <cstdint>
#include <string_view>

#include "extended.h"  // extended, real, comp; StoreReal, StoreComp
#include "recode.h"    // Win1251, RecodeToConsole
#include "core/failure_kind.h"  // FailureKind

namespace console {

using byte = std::uint8_t;
using integer = std::int32_t;
using int64 = std::int64_t;

// Starts the layer and puts the arithmetic in force: 64-bit significand,
// round to nearest even; invalid operation, division by zero and overflow
// end the program. The first statement of every program.
void InitArithmetic();

// --- Text.

// Appends the bytes to standard output through the 128-byte pending buffer.
void WriteText(std::string_view text);
// Writes CR LF, then does what FlushOutput does.
void WriteLineEnd();
// Pushes pending output out now when standard output is a console; on a
// file or a pipe the bytes wait for a full buffer or the end of the run.
void FlushOutput();
// Consumes standard input up to and including the next line end (LF, or
// CR LF), or up to end of input.
void SkipLine();

// --- Numbers out: each appends its text, with no separator and no flush.

// '-5', '255', '-2147483648'.
void WriteInteger(integer value);
// '10000000000', '-9223372036854775808'.
void WriteInt64(int64 value);
// The scientific form of width 23: ' 1.50000000000000E+0000'.
void WriteRealDefault(extended value);
// `decimals` decimals, blanks in front up to `width`: (1.5, 0, 3) -> '1.500'.
void WriteRealFixed(extended value, integer width, integer decimals);

// --- Numbers in: one blank-delimited word each. An invalid word leaves the
// code 106 pending; end of input before a word gives 0 and no error.

// A word of at most 32 bytes: decimal, or hexadecimal after "$", "x", "0x".
integer ReadInteger();
int64 ReadInt64();
// A word of at most 64 bytes: '1.5', '-.5', '1e-3'. A value beyond the
// extended range is an overflow fault during the read.
extended ReadReal();

// --- The check and the stop.

// Returns when no error is pending; otherwise ends the program with the
// EInOutError report, located just after this call.
void CheckIo();
// Writes out pending output, the three-line report to standard error, and
// exits with status 1.
[[noreturn]] void FailStop(FailureKind kind, std::string_view message, std::uint32_t location);

}  // namespace console
