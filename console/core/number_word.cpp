// Number words: integer words in decimal or hexadecimal, real words built
// digit by digit in extended arithmetic.
#include "number_word.h"

#include "powers_of_ten.h"

namespace console {

namespace {

// Exponents are taken at full value; past this they all scale alike to an
// infinity or a zero, so the value saturates here.
constexpr std::int64_t kExponentCap = 1000000;

constexpr bool IsDigit(char c) { return c >= '0' && c <= '9'; }

int HexDigitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

}  // namespace

bool ConvertIntegerWord(std::string_view word, int bits, std::int64_t& value) {
    value = 0;
    std::size_t i = 0;
    const std::size_t n = word.size();
    bool negative = false;
    if (i < n && (word[i] == '+' || word[i] == '-')) {
        negative = word[i] == '-';
        ++i;
    }
    if (i == n) return false;

    bool hex = false;
    if (word[i] == '$' || word[i] == 'x' || word[i] == 'X') {
        hex = true;
        i += 1;
    } else if (word[i] == '0' && i + 1 < n && (word[i + 1] == 'x' || word[i + 1] == 'X')) {
        hex = true;
        i += 2;
    }
    if (i == n) return false;  // a sign or a prefix with no digit after it

    const std::uint64_t width_mask = bits == 64 ? ~0ULL : (1ULL << bits) - 1;
    if (hex) {
        std::uint64_t pattern = 0;
        int significant = 0;
        for (; i < n; ++i) {
            const int d = HexDigitValue(word[i]);
            if (d < 0) return false;
            if (pattern == 0 && d == 0) continue;  // leading zeros do not count
            if (++significant > bits / 4) return false;
            pattern = (pattern << 4) | static_cast<unsigned>(d);
        }
        if (negative) pattern = (0 - pattern) & width_mask;  // wraps within the width
        // Read the pattern as a two's-complement number of the width.
        const std::uint64_t sign_bit = 1ULL << (bits - 1);
        value = static_cast<std::int64_t>((pattern ^ sign_bit) - sign_bit);
        return true;
    }

    const std::uint64_t limit = (1ULL << (bits - 1)) - (negative ? 0 : 1);
    std::uint64_t magnitude = 0;
    for (; i < n; ++i) {
        if (!IsDigit(word[i])) return false;
        const unsigned digit = static_cast<unsigned>(word[i] - '0');
        if (magnitude > (limit - digit) / 10) return false;  // out of range: nothing wraps
        magnitude = magnitude * 10 + digit;
    }
    value = negative ? static_cast<std::int64_t>(0 - magnitude) : static_cast<std::int64_t>(magnitude);
    return true;
}

namespace {

// The value of c as a digit, 10 or more for any other byte.
constexpr unsigned DigitOf(char c) { return static_cast<unsigned>(static_cast<unsigned char>(c)) - '0'; }

// Any 19 digits fit 64 bits.
constexpr std::size_t kExactDigits = 19;

// A mantissa's value, and whether it is not zero (told apart without a
// comparison on the arithmetic).
struct MantissaValue {
    extended value;
    bool non_zero;
};

// The digits in [first, last) and then in [first2, last2) as v := v * 10 + d
// each, rounded to extended after each operation. While v fits 64 bits
// those steps are exact in extended too, so the leading digits are gathered
// in an integer and widened once; from the digit that would overflow it on,
// each step is done in extended. For mantissas of more than 19 digits.
__attribute__((noinline)) MantissaValue StepwiseMantissa(const char* first, const char* last, const char* first2,
                                                         const char* last2) {
    std::uint64_t leading = 0;
    bool gathering = true;
    extended v = 0;
    const auto add_digit = [&](char c) {
        const unsigned d = DigitOf(c);
        if (gathering) {
            if (leading <= (UINT64_MAX - d) / 10) {
                leading = leading * 10 + d;
                return;
            }
            gathering = false;
            v = extended(leading);
        }
        v = v * 10 + static_cast<int>(d);
    };
    for (const char* p = first; p != last; ++p) add_digit(*p);
    for (const char* p = first2; p != last2; ++p) add_digit(*p);
    // Past 64 bits the value is far from zero.
    if (gathering) return {extended(leading), leading != 0};
    return {v, true};
}

}  // namespace

RealWord ConvertRealWord(std::string_view word) {
    const char* p = word.data();
    const char* const end = p + word.size();
    const bool negative = p != end && *p == '-';
    if (p != end && (*p == '+' || *p == '-')) ++p;
    if (p == end) return {0, false};  // nothing after the sign

    // Step 1: every mantissa digit, before and after the point, as
    // v := v * 10 + d. Up to 19 digits that is exact in a 64-bit integer,
    // gathered here with no test per digit (past 19 it wraps, and the
    // stepwise value is taken instead).
    std::uint64_t leading = 0;
    const char* const whole_first = p;
    for (unsigned d; p != end && (d = DigitOf(*p)) < 10; ++p) leading = leading * 10 + d;
    const char* const whole_last = p;
    const char* fraction_first = p;
    if (p != end && *p == '.') {
        fraction_first = ++p;
        for (unsigned d; p != end && (d = DigitOf(*p)) < 10; ++p) leading = leading * 10 + d;
    }
    const char* const fraction_last = p;
    const auto decimals = static_cast<std::int32_t>(fraction_last - fraction_first);
    const auto mantissa = [&]() -> MantissaValue {
        if (static_cast<std::size_t>(whole_last - whole_first) + static_cast<std::size_t>(decimals) <= kExactDigits)
            return {extended(leading), leading != 0};
        return StepwiseMantissa(whole_first, whole_last, fraction_first, fraction_last);
    };

    // Step 2: the exponent with its sign, at full value.
    std::int64_t exponent = 0;
    if (p != end && (*p == 'e' || *p == 'E')) {
        ++p;
        bool exponent_negative = false;
        if (p != end && (*p == '+' || *p == '-')) {
            exponent_negative = *p == '-';
            ++p;
        }
        if (p == end || DigitOf(*p) >= 10) return {mantissa().value, false};
        for (unsigned d; p != end && (d = DigitOf(*p)) < 10; ++p) {
            exponent = exponent * 10 + d;
            if (exponent > kExponentCap) exponent = kExponentCap;
        }
        if (exponent_negative) exponent = -exponent;
    }
    if (p != end) return {mantissa().value, false};

    // Steps 3 to 5: scale a nonzero value, then apply the sign.
    const MantissaValue m = mantissa();
    extended v = m.value;
    const auto k = static_cast<std::int32_t>(exponent - decimals);
    if (m.non_zero) v = ScaleByPowerOfTen(v, k);
    return {negative ? -v : v, true};
}

}  // namespace console
