// The console text layer: every operation the five programs call.
//
// Messages are held in Windows-1251 and recoded to code page 866 as they are
// written; numbers are read and written in fixed textual forms computed in
// 80-bit x87 extended arithmetic; a failed console operation leaves a pending
// error code that CheckIo turns into the one orderly stop, FailStop.
//
// The pure core (recoding, word conversion, number texts, the power-of-ten
// scaling) is declared here too so that tests can call it directly; the
// process-wide reader, writer and failure state live behind the operations.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

namespace console {

// ---------------------------------------------------------------------------
// Numeric types, named as the programs name them.
using byte = std::uint8_t;
using integer = std::int32_t;
using int64 = std::int64_t;
using real = double;          // a storage type: arithmetic is done in extended
using extended = long double; // the 80-bit x87 format
using comp = std::int64_t;    // filled by rounding an extended value

static_assert(std::numeric_limits<extended>::digits == 64,
              "extended must be the x87 format with a 64-bit significand");
static_assert(std::numeric_limits<real>::digits == 53, "real must be an IEEE double");

// ---------------------------------------------------------------------------
// Text and recoding.

// Windows-1251 -> code page 866 for one byte: 0xC0..0xEF -> 0x80..0xAF,
// 0xF0..0xFF -> 0xE0..0xEF, every other byte unchanged (Ё and ё included).
constexpr unsigned char RecodeByteToConsole(unsigned char b) {
    if (b >= 0xC0 && b <= 0xEF) return static_cast<unsigned char>(b - 0x40);
    if (b >= 0xF0) return static_cast<unsigned char>(b - 0x10);
    return b;
}

// The whole text recoded byte by byte; same length as the argument.
// "Работу" -> 90 A0 A1 AE E2 E3.
std::string RecodeToConsole(std::string_view text);

// Appends the bytes to standard output through the 128-byte pending buffer.
void WriteText(std::string_view text);
// Writes CR LF, then does what FlushOutput does.
void WriteLineEnd();
// Pushes pending output out now when standard output is a character device;
// on a file or a pipe the bytes wait for a full buffer or the end of the run.
void FlushOutput();
// Consumes standard input up to and including the next line end (LF, or CR LF;
// a CR alone does not end a line), or up to end of input.
void SkipLine();

// ---------------------------------------------------------------------------
// Number output. Each write appends its text to the pending output, with no
// separator and no flush.

void WriteInteger(integer value);
void WriteInt64(int64 value);
// The scientific form of width 23: ' 1.50000000000000E+0000'.
void WriteRealDefault(extended value);
// The fixed form with `decimals` decimals, blanks on the left up to `width`;
// a negative count of decimals selects the scientific form of that width.
void WriteRealFixed(extended value, integer width, integer decimals);

// A number's text, built without allocation. Never longer than 255 bytes.
struct NumberText {
    char bytes[256];
    std::size_t size = 0;
    std::string_view view() const { return {bytes, size}; }
};

// Decimal digits with "-" for negatives: -9223372036854775808 -> '-9223372036854775808'.
NumberText IntegerText(int64 value);
// The scientific form of width W (W above 255 is taken as 255).
NumberText RealScientificText(extended value, integer width);
// The fixed form; falls back to the scientific form of the same width for
// magnitudes of 2^120 and more, and for a negative count of decimals.
NumberText RealFixedText(extended value, integer width, integer decimals);

// m ~ x * 10^k with x = 0 or 1 <= x < 16. Requires a finite m >= 0.
struct ScaledDecimal {
    extended x;
    integer k;
};
ScaledDecimal NormalizeDecimal(extended m);

// D0 (0 or 1), D1..D18, and room for the zeros the fixed form appends.
// digits[i] holds the value 0..9 of Di.
struct DigitString {
    unsigned char digits[256];
};
// Requires 0 <= x < 16. D0 is the tens of x, D1 its units, D2..D18 its decimals.
DigitString MakeDigitString(extended x);
// Rounds so that Dp is the last digit shown (only D(p+1) decides); for
// p > 18 appends zeros up to Dp. Requires 1 <= p <= 255.
void RoundDigitString(DigitString& d, integer p);

// ---------------------------------------------------------------------------
// Number input.

// Bytes 0x00..0x20 separate words; 0x1A is end of input, not a blank.
constexpr bool IsBlank(unsigned char b) { return b <= 0x20; }

constexpr std::size_t kIntegerWordLimit = 32;
constexpr std::size_t kRealWordLimit = 64;

// Reads one word (at most 32 bytes) and converts it; an invalid word leaves
// the pending code 106. End of input before any word gives 0 with no error.
integer ReadInteger();
int64 ReadInt64();
// The same for a real word (at most 64 bytes). An overflow beyond the
// extended range is an arithmetic fault in the middle of the read.
extended ReadReal();

// Converts an integer word as a signed integer of `bits` (32 or 64) bits:
// decimal, or hexadecimal after "$", "x", "X", "0x" or "0X" as a two's
// complement pattern. Returns false for an invalid word ('1F', '0x', '--5',
// a decimal value out of range, more than bits/4 significant hex digits).
bool ConvertIntegerWord(std::string_view word, int bits, int64& value);

// Converts a real word digit by digit in extended arithmetic. For an invalid
// word, `value` is the unsigned, unscaled value of the mantissa digits before
// the offending byte ('-3.5e+' -> 35).
struct RealWord {
    extended value;
    bool valid;
};
RealWord ConvertRealWord(std::string_view word);

// v * 10^n through three tables of extended powers, rounding after each
// step; |n| >= 5120 gives +inf for n > 0 and +0 for n < 0.
extended ScaleByPowerOfTen(extended v, integer n);

// ---------------------------------------------------------------------------
// Arithmetic environment and its faults.

// Puts the x87 control word 0x1332 in force: 64-bit significand, round to
// nearest, and invalid operation, division by zero and overflow unmasked so
// that they end the program through FailStop at the faulting instruction.
void InitArithmetic();

// Makes any fault pending from computing `v` strike here, before the code
// that follows, and keeps the compiler from moving the computation past it.
inline extended Settle(extended v) {
    asm volatile("fwait" : "+t"(v) : : "memory");
    return v;
}

// Rounds to the nearest double as a store into a `real` does; an overflow
// is a fault at this store.
inline real StoreReal(extended v) {
    real r;
    asm volatile("fstpl %0\n\tfwait" : "=m"(r) : "t"(v) : "st", "memory");
    return r;
}

// Rounds to the nearest whole number, ties to even, as a store into a `comp`
// does; a NaN, an infinity or a value outside the 64-bit range is an invalid
// operation at this store.
inline comp StoreComp(extended v) {
    comp r;
    asm volatile("fistpll %0\n\tfwait" : "=m"(r) : "t"(v) : "st", "memory");
    return r;
}

// ---------------------------------------------------------------------------
// Primes.

// Whether n is prime, decided exactly for every 64-bit n (deterministic
// Miller-Rabin with the first twelve primes as bases).
bool IsPrime(std::uint64_t n);

// Whether a real value is a prime: a whole number X >= 2 that is prime.
// 1, 0, negative, non-whole and infinite values are not; every real from
// 2^53 up is even. Never raises an arithmetic fault.
bool IsPrimeNumber(real x);

// ---------------------------------------------------------------------------
// The check after every statement and the failure stop.

enum class FailureKind { EInOutError, EInvalidOp, EZeroDivide, EOverflow };

std::string_view FailureKindName(FailureKind kind);

// The message for a pending input/output code: "Disk full" for 101,
// "Invalid numeric input" for 106, "I/O error N" for a code not in the table.
std::string IoErrorMessage(int code);

// The report as written to standard error, before recoding: three lines,
// each ended by CR LF.
std::string FailureReport(FailureKind kind, std::string_view module,
                          std::uint32_t location, std::string_view message);

// Returns when no error code is pending; otherwise reports it as
// EInOutError located just after this call, and ends the program.
void CheckIo();

// Writes out pending output, the report to standard error, and exits with 1.
[[noreturn]] void FailStop(FailureKind kind, std::string_view message, std::uint32_t location);

}  // namespace console
