// Integer words: arbitrary bytes as standard input, read word by word with
// the integer limit of 32 bytes and converted for 32 and 64 bits.
//
// Each word must read the same on its own and with any blank or end after
// it, and its conversion must agree with a reference written separately from
// the word grammar: decimal digits checked against the signed range in
// 128-bit arithmetic, hexadecimal digits as a pattern of the width.
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstdint>
#include <string>
#include <string_view>

#include "number_word.h"
#include "fuzz_support.h"

namespace {

using fuzzing::Require;

constexpr std::size_t kLimit = console::kIntegerWordLimit;
static_assert(kLimit == 32);

bool IsDecimalDigit(char c) { return c >= '0' && c <= '9'; }

int HexValue(char c) {
    if (IsDecimalDigit(c)) return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

struct Reference {
    bool valid;
    std::int64_t value;
};

// The reference conversion. A word is one of two forms, each matched whole:
//   decimal:      [+-]? [0-9]+
//   hexadecimal:  [+-]? ( "$" | "x" | "X" | "0x" | "0X" ) [0-9A-Fa-f]+
// Decimal values must lie in the signed range of the width. Hexadecimal
// words may have at most bits/4 digits after their leading zeros; the
// pattern, negated modulo 2^bits after a "-", is read in two's complement.
FUZZ_PLUMBING Reference ReferenceConversion(std::string_view word, int bits) {
    bool negative = false;
    std::string_view body = word;
    if (!body.empty() && (body.front() == '+' || body.front() == '-')) {
        negative = body.front() == '-';
        body.remove_prefix(1);
    }
    const unsigned __int128 modulus = static_cast<unsigned __int128>(1) << bits;
    const unsigned __int128 half = modulus / 2;

    bool all_decimal = !body.empty();
    for (const char c : body) all_decimal = all_decimal && IsDecimalDigit(c);
    if (all_decimal) {
        const std::size_t first = body.find_first_not_of('0');
        const std::string_view significant = first == std::string_view::npos ? "" : body.substr(first);
        if (significant.size() > 20) return {false, 0};  // beyond 10^20 > 2^64
        unsigned __int128 magnitude = 0;
        for (const char c : significant) magnitude = magnitude * 10 + static_cast<unsigned>(c - '0');
        if (negative ? magnitude > half : magnitude >= half) return {false, 0};
        const auto m = static_cast<__int128>(magnitude);
        return {true, static_cast<std::int64_t>(negative ? -m : m)};
    }

    std::string_view digits;
    if (body.size() >= 2 && body[0] == '0' && (body[1] == 'x' || body[1] == 'X')) digits = body.substr(2);
    else if (!body.empty() && (body[0] == '$' || body[0] == 'x' || body[0] == 'X')) digits = body.substr(1);
    else return {false, 0};
    if (digits.empty()) return {false, 0};
    for (const char c : digits)
        if (HexValue(c) < 0) return {false, 0};
    const std::size_t first = digits.find_first_not_of('0');
    const std::string_view significant = first == std::string_view::npos ? "" : digits.substr(first);
    if (significant.size() > static_cast<std::size_t>(bits / 4)) return {false, 0};
    unsigned __int128 pattern = 0;
    for (const char c : significant) pattern = pattern * 16 + static_cast<unsigned>(HexValue(c));
    if (negative) pattern = (modulus - pattern) % modulus;
    const __int128 value = pattern >= half ? static_cast<__int128>(pattern) - static_cast<__int128>(modulus)
                                           : static_cast<__int128>(pattern);
    return {true, static_cast<std::int64_t>(value)};
}

struct Conversion {
    bool valid32, valid64;
    std::int64_t value32, value64;
    bool operator==(const Conversion&) const = default;
};

Conversion Convert(std::string_view word) {
    Conversion c{};
    c.valid32 = console::ConvertIntegerWord(word, 32, c.value32);
    c.valid64 = console::ConvertIntegerWord(word, 64, c.value64);
    return c;
}

std::string Describe(const Conversion& c) {
    return "32: " + std::string(c.valid32 ? "valid " : "invalid ") + std::to_string(c.value32) + ", 64: " +
           std::string(c.valid64 ? "valid " : "invalid ") + std::to_string(c.value64);
}

void CheckAgainstReference(std::string_view word, const Conversion& c) {
    const Reference r32 = ReferenceConversion(word, 32);
    const Reference r64 = ReferenceConversion(word, 64);
    const auto got = [&] { return Describe(c); };
    Require(c.valid32 == r32.valid, "a word is valid for 32 bits exactly when the reference says so", word, got);
    Require(c.valid64 == r64.valid, "a word is valid for 64 bits exactly when the reference says so", word, got);
    if (c.valid32) {
        Require(c.value32 == r32.value, "a valid 32-bit word has the reference value", word, got);
        Require(c.value32 >= INT32_MIN && c.value32 <= INT32_MAX, "a 32-bit value lies in the 32-bit range", word,
                got);
    }
    if (c.valid64) Require(c.value64 == r64.value, "a valid 64-bit word has the reference value", word, got);
}

}  // namespace

// The layer's arithmetic, which the word conversions share, ends the program
// through this hook on a fault. No integer word computes on it: a fault here
// is a bug, kept as a crash with its input.
void console::OnArithmeticFault(console::ArithmeticFault fault, const void*) {
    std::fprintf(stderr, "an arithmetic fault (%d) while reading integer words\n", static_cast<int>(fault));
    std::abort();
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);

    fuzzing::CheckWordsOf(input, kLimit, [](std::string_view word, std::size_t index) {
        const Conversion first = Convert(word);
        CheckAgainstReference(word, first);
        // The first words of an input suffice for the rereading.
        if (index >= fuzzing::kWordsReread) return;
        fuzzing::RereadWord(word, kLimit, [&](std::string_view again) {
            const Conversion next = Convert(again);
            Require(next == first, "a reread word converts alike", again, [&] { return Describe(next); });
        });
    });
    return 0;
}
