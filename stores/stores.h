// What typeshow stores for its answers to x (real), y (extended) and z
// (comp), as the bytes each variable holds in memory. The answer's word is
// taken and converted as ReadReal takes and converts it, then stored as the
// program stores it, all by the layer's own code: the page draws these
// bytes from this library built into its module (stores.wasm), never from
// a conversion of its own.
//
//   Store(Type::Real, "0.1")      -> 9A 99 99 99 99 99 B9 3F
//   Store(Type::Extended, "2.5")  -> 00 00 00 00 00 00 00 A0 00 40
//   Store(Type::Comp, "1e10")     -> 00 E4 0B 54 02 00 00 00
//   Store(Type::Real, "  ")       -> 00 00 00 00 00 00 00 00 (no word: 0)
//   Store(Type::Real, "abc")      -> not valid
//   Store(Type::Comp, "9223372036854775808") -> the process ends: EInvalidOp
#pragma once

#include <cstddef>
#include <string_view>

#include "streams.h"

namespace stores {

enum class Type { Real, Extended, Comp };

// The size of each type in memory: real 8, extended 10, comp 8.
constexpr std::size_t SizeOf(Type type) { return type == Type::Extended ? 10 : 8; }

struct Stored {
    // false when the answer's word is not a number: the program stores
    // `bytes` all the same and then stops at its CheckIo with the report
    // for invalid numeric input.
    bool valid;
    // In memory order, the first SizeOf(type) of them: real, the IEEE
    // double; extended, the 64-bit significand, then the sign and exponent
    // as 16 bits; comp, a two's complement 64-bit integer; each
    // little-endian.
    unsigned char bytes[10];
};

// The stored value for the answer line that `line` delivers (its first
// word, at most 64 bytes of it; blanks and empty lines before it skipped;
// no word at all reads as 0). Requires the programs' arithmetic in force
// (InitArithmetic). An arithmetic fault of the read or of the store (an
// extended overflow, a real overflow, a comp out of range) ends the
// process through the layer's failure stop with its report, as it ends
// typeshow.
Stored Store(Type type, console::shell::Source line);

// The same for a line held in memory.
Stored Store(Type type, std::string_view line);

}  // namespace stores
