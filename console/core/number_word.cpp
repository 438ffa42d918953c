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

// The mantissa's digits as ConvertRealWord takes them: v := v * 10 + d for
// each, rounded to extended after each operation. While v fits 64 bits
// those steps are exact in extended too, so the leading digits are gathered
// in an integer and widened once; from the digit that would overflow it on,
// each step is done in extended.
class Mantissa {
public:
    // Takes the run of digits at `p` (up to `end`); returns where it ends.
    const char* TakeDigits(const char* p, const char* const end) {
        // Any 19 digits fit 64 bits: up to that count no digit needs a test
        // for overflow.
        if (count_ < kSafeDigits) {
            const char* const start = p;
            const char* const stop = end - p > kSafeDigits - count_ ? p + (kSafeDigits - count_) : end;
            std::uint64_t leading = leading_;
            for (unsigned d; p != stop && (d = DigitOf(*p)) < 10; ++p) leading = leading * 10 + d;
            leading_ = leading;
            count_ += static_cast<std::int32_t>(p - start);
        }
        for (unsigned d; p != end && (d = DigitOf(*p)) < 10; ++p) AddSlow(d);
        return p;
    }
    // The value of the digits so far.
    extended Value() const { return gathering_ ? extended(leading_) : v_; }
    // Whether that value is not zero, without a comparison on the
    // arithmetic: a gathered value is its integer, and one past 64 bits is
    // far from zero.
    bool NonZero() const { return !gathering_ || leading_ != 0; }

private:
    void AddSlow(unsigned d) {
        if (gathering_) {
            if (leading_ <= (UINT64_MAX - d) / 10) {
                leading_ = leading_ * 10 + d;
                return;
            }
            gathering_ = false;
            v_ = extended(leading_);
        }
        v_ = v_ * 10 + static_cast<int>(d);
    }

    static constexpr std::int32_t kSafeDigits = 19;

    std::uint64_t leading_ = 0;
    std::int32_t count_ = 0;  // digits taken into leading_ without a test
    bool gathering_ = true;
    extended v_ = 0;
};

}  // namespace

RealWord ConvertRealWord(std::string_view word) {
    const char* p = word.data();
    const char* const end = p + word.size();
    const bool negative = p != end && *p == '-';
    if (p != end && (*p == '+' || *p == '-')) ++p;
    if (p == end) return {0, false};  // nothing after the sign

    // Step 1: every mantissa digit, before and after the point.
    Mantissa mantissa;
    std::int32_t decimals = 0;
    p = mantissa.TakeDigits(p, end);
    if (p != end && *p == '.') {
        const char* const first = p + 1;
        p = mantissa.TakeDigits(first, end);
        decimals = static_cast<std::int32_t>(p - first);
    }

    // Step 2: the exponent with its sign, at full value.
    std::int64_t exponent = 0;
    if (p != end && (*p == 'e' || *p == 'E')) {
        ++p;
        bool exponent_negative = false;
        if (p != end && (*p == '+' || *p == '-')) {
            exponent_negative = *p == '-';
            ++p;
        }
        if (p == end || DigitOf(*p) >= 10) return {mantissa.Value(), false};
        for (unsigned d; p != end && (d = DigitOf(*p)) < 10; ++p) {
            exponent = exponent * 10 + d;
            if (exponent > kExponentCap) exponent = kExponentCap;
        }
        if (exponent_negative) exponent = -exponent;
    }
    if (p != end) return {mantissa.Value(), false};

    // Steps 3 to 5: scale a nonzero value, then apply the sign.
    extended v = mantissa.Value();
    const auto k = static_cast<std::int32_t>(exponent - decimals);
    if (mantissa.NonZero()) v = ScaleByPowerOfTen(v, k);
    return {negative ? -v : v, true};
}

}  // namespace console
