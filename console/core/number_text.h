// The textual forms of numbers, built into a small buffer without the heap.
//
//   IntegerText(-9223372036854775808)  -> '-9223372036854775808'
//   RealScientificText(1.5, 23)        -> ' 1.50000000000000E+0000'
//   RealFixedText(-0.0004, 0, 3)       -> '-0.000'
//   RealFixedText(0, 4, 1)             -> ' 0.0'
//
// A real's text is laid out from the digit string of its magnitude, scaled
// towards 1..16 by powers of ten in extended arithmetic: normalise, make the
// digits, round them, lay them out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "extended.h"
#include "text.h"

namespace console {

// A number's text. Never longer than 255 bytes.
using NumberText = Text<256>;

// Decimal digits, with "-" for a negative value.
NumberText IntegerText(std::int64_t value);

// The scientific form of width W (above 255 taken as 255): sign place, one
// digit, ".", max(2, min(W - 8, 18)) - 1 digits, "E", the exponent's sign
// and four digits; blanks in front up to W. "+Inf", "-Inf" and "Nan" are
// padded to W.
NumberText RealScientificText(extended value, std::int32_t width);

// The fixed form with `decimals` decimals (at most 216), blanks in front up
// to `width`, never cut. Magnitudes of 2^120 and more, and a negative count
// of decimals, give the scientific form of the same width instead.
NumberText RealFixedText(extended value, std::int32_t width, std::int32_t decimals);

// --- The steps the two real forms share. They are public so that the tests
// and the fuzzer can hold each step to its own contract; the programs call
// only the forms above.

// m ~ x * 10^k with x = 0 or 1 <= x < 16. Requires a finite m >= 0.
//   NormalizeDecimal(12.5) -> (12.5, 0); NormalizeDecimal(150) -> (1.5, 2)
struct ScaledDecimal {
    extended x;
    std::int32_t k;
};
ScaledDecimal NormalizeDecimal(extended m);

// D0 (0 or 1), D1..D18, and room for the zeros the fixed form appends;
// digits[i] holds the value 0..9 of Di. MakeDigitString sets D0..D18 only;
// RoundDigitString writes the zeros past D18 up to the place it rounds at.
struct DigitString {
    unsigned char digits[256];
};

// Requires 0 <= x < 16. D0 is the tens of x, D1 its units, D2..D18 its
// first 17 decimals, from x * 10^17 rounded to a whole number.
//   MakeDigitString(1.5) -> 0 1 5 0 0 ... 0
DigitString MakeDigitString(extended x);

// Rounds so that Dp is the last digit shown: only D(p+1) decides, 5 and up
// rounding up. For p >= 18 nothing is rounded and zeros are appended up to
// Dp. Requires 1 <= p <= 255.
void RoundDigitString(DigitString& d, std::int32_t p);

}  // namespace console
