// Converting a number word, a run of non-blank bytes, into its value.
//
//   ConvertIntegerWord("$FFFFFFFF", 32) -> valid, -1
//   ConvertIntegerWord("1F", 32)        -> invalid
//   ConvertRealWord("1.5e3")            -> valid, 1500
//   ConvertRealWord("-3.5e+")           -> invalid, 35 (the digits so far)
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "extended.h"

namespace console {

// The longest word the integer reads and the real read take.
constexpr std::size_t kIntegerWordLimit = 32;
constexpr std::size_t kRealWordLimit = 64;

// Converts an integer word as a signed integer of `bits` (32 or 64) bits:
// decimal, or hexadecimal after "$", "x", "X", "0x" or "0X" as a two's
// complement pattern of the width. Returns false for an invalid word ('1F',
// '0x', '--5', a decimal value out of range, more than bits/4 significant
// hexadecimal digits); `value` is then unspecified.
bool ConvertIntegerWord(std::string_view word, int bits, std::int64_t& value);

// Converts a real word digit by digit in extended arithmetic, rounding after
// every step, then scales it by its decimal exponent. A value beyond the
// extended range is an overflow fault here. For an invalid word, `value` is
// the unsigned, unscaled value of the mantissa digits before the offending
// byte.
struct RealWord {
    extended value;
    bool valid;
};
RealWord ConvertRealWord(std::string_view word);

}  // namespace console
