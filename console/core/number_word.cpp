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

RealWord ConvertRealWord(std::string_view word) {
    std::size_t i = 0;
    const std::size_t n = word.size();
    const bool negative = n > 0 && word[0] == '-';
    if (n > 0 && (word[0] == '+' || word[0] == '-')) ++i;
    extended v = 0;
    if (i == n) return {v, false};  // nothing after the sign

    // Step 1: every mantissa digit, before and after the point, as
    // v := v * 10 and v := v + d, each rounded to extended. While v fits
    // 64 bits those steps are exact in extended too, so the leading digits
    // are gathered in an integer and widened once.
    std::int32_t decimals = 0;
    std::uint64_t leading = 0;
    bool gathering = true;
    const auto add_digit = [&](char c) {
        const unsigned d = static_cast<unsigned>(c - '0');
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
    for (; i < n && IsDigit(word[i]); ++i) add_digit(word[i]);
    if (i < n && word[i] == '.') {
        for (++i; i < n && IsDigit(word[i]); ++i, ++decimals) add_digit(word[i]);
    }
    if (gathering) v = extended(leading);

    // Step 2: the exponent with its sign, at full value.
    std::int64_t exponent = 0;
    if (i < n && (word[i] == 'e' || word[i] == 'E')) {
        ++i;
        bool exponent_negative = false;
        if (i < n && (word[i] == '+' || word[i] == '-')) {
            exponent_negative = word[i] == '-';
            ++i;
        }
        if (i == n || !IsDigit(word[i])) return {v, false};
        for (; i < n && IsDigit(word[i]); ++i) {
            exponent = exponent * 10 + (word[i] - '0');
            if (exponent > kExponentCap) exponent = kExponentCap;
        }
        if (exponent_negative) exponent = -exponent;
    }
    if (i != n) return {v, false};

    // Steps 3 to 5: scale a nonzero value, then apply the sign.
    const auto k = static_cast<std::int32_t>(exponent - decimals);
    if (v != 0) v = ScaleByPowerOfTen(v, k);
    return {negative ? -v : v, true};
}

}  // namespace console
