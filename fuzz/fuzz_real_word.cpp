// Real words: arbitrary bytes as standard input, read word by word with the
// real limit of 64 bytes and converted to extended.
//
// A fault of the conversion (a word too large for extended) comes back to
// the harness instead of ending the process: it counts as the masked
// response, an infinity with the overflow flag, and only an overflow may
// ever be raised. Each word must convert bit for bit alike on
// its own and with any blank or end after it; its validity must agree with
// an automaton for the word grammar, and its value with references: exact
// for short words, a binary128 computation for the rest of the normal range.
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

#include "number_word.h"
#include "fuzz_support.h"

namespace {

using fuzzing::Require;

constexpr std::size_t kLimit = console::kRealWordLimit;
static_assert(kLimit == 64);

// Exponents are gathered up to this and saturate there; every exponent
// beyond the extended range acts alike.
constexpr std::int64_t kExponentSaturation = 1000000000;

// What the grammar automaton finds in a word. The mantissa digits are those
// of the longest prefix of the word (after its sign) that has the form of a
// mantissa, [0-9]* ( "." [0-9]* )?: for a valid word the whole mantissa, for
// an invalid one the digits before the offending byte.
struct Syntax {
    bool valid = false;
    bool minus = false;              // the word begins with "-"
    char significant_digits[kLimit];  // mantissa digits after the leading zeros
    std::size_t significant_count = 0;
    std::string_view significant() const { return {significant_digits, significant_count}; }
    std::int64_t decimals = 0;       // mantissa digits after the point
    std::int64_t exponent = 0;       // signed, saturated
};

FUZZ_PLUMBING Syntax Analyse(std::string_view word) {
    Require(word.size() <= kLimit, "a word is at most its limit long", word);
    // States of the automaton for  [+-]? [0-9]* ("." [0-9]*)? ([eE] [+-]? [0-9]+)?
    // with at least one byte after the sign.
    enum State { kStart, kSign, kInteger, kPoint, kFraction, kE, kExponentSign, kExponentDigits, kDead };
    Syntax s;
    s.minus = !word.empty() && word.front() == '-';
    State state = kStart;
    bool exponent_negative = false;
    bool in_mantissa = true;
    for (const char c : word) {
        const bool digit = c >= '0' && c <= '9';
        const bool sign = c == '+' || c == '-';
        const bool e = c == 'e' || c == 'E';
        State next = kDead;
        switch (state) {
            case kStart:
                next = sign ? kSign : digit ? kInteger : c == '.' ? kPoint : e ? kE : kDead;
                break;
            case kSign:
            case kInteger:
                next = digit ? kInteger : c == '.' ? kPoint : e ? kE : kDead;
                break;
            case kPoint:
            case kFraction:
                next = digit ? kFraction : e ? kE : kDead;
                break;
            case kE:
                next = sign ? kExponentSign : digit ? kExponentDigits : kDead;
                break;
            case kExponentSign:
            case kExponentDigits:
                next = digit ? kExponentDigits : kDead;
                break;
            case kDead:
                break;
        }
        if (next == kE || next == kDead) in_mantissa = false;
        if (in_mantissa && digit) {
            if (s.significant_count > 0 || c != '0') s.significant_digits[s.significant_count++] = c;
            if (next == kFraction) ++s.decimals;
        }
        if (next == kExponentSign) exponent_negative = c == '-';
        if (next == kExponentDigits) {
            s.exponent = s.exponent * 10 + (c - '0');
            if (s.exponent > kExponentSaturation) s.exponent = kExponentSaturation;
        }
        state = next;
        if (state == kDead) break;
    }
    if (exponent_negative) s.exponent = -s.exponent;
    s.valid = state == kInteger || state == kPoint || state == kFraction || state == kExponentDigits;
    return s;
}

// ---------------------------------------------------------------------------
// Binary128 reference for the normal range.

using quad = __float128;

quad AbsQ(quad q) { return q < 0 ? -q : q; }

// 10^|n| by squaring; its relative error stays far below 2^-90 for |n| < 8192.
quad PowerOfTenQ(std::int64_t n) {
    static const auto table = [] {
        struct Table {
            quad p[13];
        } t;
        t.p[0] = 10;
        for (int i = 1; i < 13; ++i) t.p[i] = t.p[i - 1] * t.p[i - 1];
        return t;
    }();
    quad r = 1;
    for (int i = 0; i < 13; ++i)
        if ((n >> i) & 1) r *= table.p[i];
    return r;
}

// The value of at most 19 decimal digits, which always fits 64 bits; 0 for none.
std::uint64_t DecimalValue(std::string_view digits) {
    std::uint64_t value = 0;
    for (const char c : digits) value = value * 10 + static_cast<unsigned>(c - '0');
    return value;
}

long double ExactPowerOfTen(int n) {  // exact for n <= 27
    long double p = 1;
    for (int i = 0; i < n; ++i) p *= 10;
    return p;
}

std::string Describe(const console::RealWord& r, unsigned flags) {
    return std::string(r.valid ? "valid " : "invalid ") + fuzzing::HexOf(fuzzing::LD(r.value)) + " flags " +
           std::to_string(flags & 0x3F);
}

using fuzzing::Converted;

void CheckConversion(std::string_view word, const Converted& c) {
    using namespace fuzzing;
    const long double v = LD(c.word.value);
    const auto got = [&] { return Describe(c.word, c.flags); };
    const Syntax s = Analyse(word);

    Require(c.word.valid == s.valid, "a word is valid exactly when the grammar accepts it", word, got);
    Require((c.flags & (kInvalidFlag | kZeroDivideFlag)) == 0,
            "a conversion raises no invalid operation and no division by zero", word, got);
    Require(!IsNan(v), "a conversion never gives a NaN", word, got);

    if (!c.word.valid) {
        Require(!FieldsOf(v).negative, "an invalid word hands back an unsigned value", word, got);
        Require((c.flags & kOverflowFlag) == 0, "an invalid word is never scaled, so never overflows", word, got);
        if (s.significant().size() <= 19) {
            const long double digits = static_cast<long double>(DecimalValue(s.significant()));
            Require(SameBits(v, digits), "an invalid word hands back its leading mantissa digits", word, got);
        }
        return;
    }

    Require(FieldsOf(v).negative == s.minus, "a valid word's value is negative exactly when it begins with '-'",
            word, got);

    if (s.significant().empty()) {
        Require(IsZero(v), "a mantissa of zeros reads as zero whatever its exponent", word, got);
        Require((c.flags & kOverflowFlag) == 0, "a zero mantissa raises no overflow", word, got);
        return;
    }

    const std::int64_t k = s.exponent - s.decimals;
    const auto digits = static_cast<std::int64_t>(s.significant().size());
    const bool overflowed = (c.flags & kOverflowFlag) != 0;
    if (k >= 5120) {
        Require(IsInfinity(v), "a scale of 10^5120 or more gives an infinity", word, got);
        Require(!overflowed, "an infinity from a scale beyond the tables raises no fault", word, got);
        return;
    }
    if (k <= -5120) {
        Require(IsZero(v), "a scale of 10^-5120 or less gives a zero", word, got);
        return;
    }
    Require(overflowed == IsInfinity(v), "a scaled word overflows exactly when its value is infinite", word, got);

    if (digits <= 19 && k >= -27 && k <= 27) {
        // The digits are exact in extended and so is 10^|k|: one correctly
        // rounded multiplication or division gives the value.
        const long double mantissa = static_cast<long double>(DecimalValue(s.significant()));
        const long double expected =
            k >= 0 ? mantissa * ExactPowerOfTen(static_cast<int>(k)) : mantissa / ExactPowerOfTen(static_cast<int>(-k));
        Require(SameBits(Magnitude(v), expected), "a short word gives the correctly rounded value", word, got);
        return;
    }

    // Everything else against binary128, which has the exponent range of
    // extended and 49 more bits of significand. The digits become d.ddd...
    // and the scale is applied in at most two steps, so that no power of ten
    // in the reference overflows. From 10^0 up, the reference and everything
    // compared with it are taken times 2^-64: the largest binary128 value
    // lies only about 3 * 10^4912 above the point where extended rounds to
    // an infinity, and a word between the two must not overflow the reference.
    const std::int64_t lead = k + digits - 1;  // the decimal exponent of the first digit
    if (lead < -4960 || lead > 4940) return;
    const quad unit = lead >= 0 ? static_cast<quad>(0x1p-64L) : 1;
    quad reference = 0;
    for (const char ch : s.significant()) reference = reference * 10 + (ch - '0');
    reference = reference / PowerOfTenQ(digits - 1) * unit;
    const std::int64_t step = lead < 0 ? -lead : lead;
    const std::int64_t first = step < 4900 ? step : 4900;
    if (lead >= 0) reference = reference * PowerOfTenQ(first) * PowerOfTenQ(step - first);
    else reference = reference / PowerOfTenQ(first) / PowerOfTenQ(step - first);

    // The conversion rounds after each of at most 64 digits and after each
    // of 3 scaling steps, with table entries rounded once each: well under
    // 2^-56 in all. A result below the normal range is rounded once more, to
    // the denormal grid of 2^-16445.
    const quad tolerance = reference * static_cast<quad>(0x1p-56L);
    const quad denormal_unit = static_cast<quad>(FromFields({1, 0, false})) * unit;
    // Values from here up round to an infinity: the largest finite value and
    // half a unit of its last place.
    const quad overflow_boundary =
        (static_cast<quad>(std::numeric_limits<long double>::max()) + static_cast<quad>(0x1p16319L)) * unit;
    if (IsInfinity(v)) {
        Require(reference >= overflow_boundary - tolerance, "only a word beyond the extended range overflows", word,
                got);
        return;
    }
    Require(reference < overflow_boundary + tolerance, "a word beyond the extended range overflows", word, got);
    const quad error = AbsQ(static_cast<quad>(Magnitude(v)) * unit - reference);
    Require(error <= tolerance + denormal_unit, "a word's value lies within 2^-56 of the decimal number it names",
            word, got);
}

}  // namespace

// Where the layer's arithmetic ends the program on a fault: here the
// conversion in hand gets the masked response. A fault anywhere else is a bug.
void console::OnArithmeticFault(console::ArithmeticFault fault, const void*) {
    fuzzing::ReturnFromFault(fault);
    std::fprintf(stderr, "an arithmetic fault (%d) outside a conversion\n", static_cast<int>(fault));
    std::abort();
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    fuzzing::UseMaskedArithmetic();

    fuzzing::CheckWordsOf(input, kLimit, [](std::string_view word, std::size_t index) {
        const Converted first = fuzzing::ConvertCatchingFaults(word);
        CheckConversion(word, first);
        // The first words of an input suffice for the rereading.
        if (index >= fuzzing::kWordsReread) return;
        fuzzing::RereadWord(word, kLimit, [&](std::string_view again) {
            const Converted next = fuzzing::ConvertCatchingFaults(again);
            Require(next.word.valid == first.word.valid && fuzzing::SameBits(fuzzing::LD(next.word.value), fuzzing::LD(first.word.value)),
                    "a reread word converts to the same bits", again,
                    [&] { return Describe(next.word, next.flags); });
        });
    });
    return 0;
}
