// Number words: taking them from standard input and converting them.
#include <cstdint>
#include <cstring>

#include "console.h"
#include "internal.h"

namespace console {
namespace detail {

// The compiler converts these decimal literals correctly rounded to the
// extended format; a test recomputes every entry independently.
const extended kSmallPowers[32] = {
    1e0L,
    1e1L,
    1e2L,
    1e3L,
    1e4L,
    1e5L,
    1e6L,
    1e7L,
    1e8L,
    1e9L,
    1e10L,
    1e11L,
    1e12L,
    1e13L,
    1e14L,
    1e15L,
    1e16L,
    1e17L,
    1e18L,
    1e19L,
    1e20L,
    1e21L,
    1e22L,
    1e23L,
    1e24L,
    1e25L,
    1e26L,
    1e27L,
    1e28L,
    1e29L,
    1e30L,
    1e31L,
};
const extended kMediumPowers[15] = {
    1e32L,
    1e64L,
    1e96L,
    1e128L,
    1e160L,
    1e192L,
    1e224L,
    1e256L,
    1e288L,
    1e320L,
    1e352L,
    1e384L,
    1e416L,
    1e448L,
    1e480L,
};
const extended kLargePowers[9] = {
    1e512L,
    1e1024L,
    1e1536L,
    1e2048L,
    1e2560L,
    1e3072L,
    1e3584L,
    1e4096L,
    1e4608L,
};

}  // namespace detail

namespace {

constexpr integer kScaleLimit = 5120;
// Exponents are taken at full value; past this they all scale alike to an
// infinity or a zero, so the value saturates here.
constexpr int64 kExponentCap = 1000000;

constexpr bool IsDigit(char c) { return c >= '0' && c <= '9'; }

int HexDigitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

}  // namespace

extended ScaleByPowerOfTen(extended v, integer n) {
    using namespace detail;
    if (n == 0) return v;
    if (n >= kScaleLimit) return std::numeric_limits<extended>::infinity();
    if (n <= -kScaleLimit) return 0.0L;
    const unsigned a = n > 0 ? static_cast<unsigned>(n) : static_cast<unsigned>(-n);
    const extended factor_a = kSmallPowers[a % 32];
    const unsigned medium = (a / 32) % 16;
    const unsigned large = a / 512;
    // Each step is rounded to extended and settled before the next, so an
    // overflow faults at the step that causes it.
    if (n > 0) {
        v = Settle(v * factor_a);
        if (medium != 0) v = Settle(v * kMediumPowers[medium - 1]);
        if (large != 0) v = Settle(v * kLargePowers[large - 1]);
    } else {
        v = Settle(v / factor_a);
        if (medium != 0) v = Settle(v / kMediumPowers[medium - 1]);
        if (large != 0) v = Settle(v / kLargePowers[large - 1]);
    }
    return v;
}

bool ConvertIntegerWord(std::string_view word, int bits, int64& value) {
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
        value = static_cast<int64>((pattern ^ sign_bit) - sign_bit);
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
    value = negative ? static_cast<int64>(0 - magnitude) : static_cast<int64>(magnitude);
    return true;
}

RealWord ConvertRealWord(std::string_view word) {
    std::size_t i = 0;
    const std::size_t n = word.size();
    const bool negative = n > 0 && word[0] == '-';
    if (n > 0 && (word[0] == '+' || word[0] == '-')) ++i;
    extended v = 0.0L;
    if (i == n) return {v, false};  // nothing after the sign

    // Step 1: every mantissa digit, before and after the point, as
    // v := v * 10 and v := v + d, each rounded to extended. While v fits
    // 64 bits those steps are exact in extended too, so the leading digits
    // are gathered in an integer and widened once.
    integer decimals = 0;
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
            v = static_cast<extended>(leading);
        }
        v = Settle(Settle(v * 10) + d);
    };
    for (; i < n && IsDigit(word[i]); ++i) add_digit(word[i]);
    if (i < n && word[i] == '.') {
        for (++i; i < n && IsDigit(word[i]); ++i, ++decimals) add_digit(word[i]);
    }
    if (gathering) v = static_cast<extended>(leading);

    // Step 2: the exponent with its sign, at full value.
    int64 exponent = 0;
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
    const auto k = static_cast<integer>(exponent - decimals);
    if (v != 0) v = ScaleByPowerOfTen(v, k);
    return {negative ? -v : v, true};
}

namespace {

// Takes one integer word and converts it for `bits`; an invalid word leaves
// the code 106. End of input before a word gives 0.
int64 ReadIntegerWord(int bits) {
    char word[kIntegerWordLimit];
    detail::Reader& input = detail::StandardInput();
    input.BeginOperation();
    const std::size_t size = input.TakeWord(word, kIntegerWordLimit);
    if (size == 0) return 0;
    int64 value = 0;
    if (!ConvertIntegerWord({word, size}, bits, value)) detail::SetPendingCode(106);
    return value;
}

}  // namespace

integer ReadInteger() { return static_cast<integer>(ReadIntegerWord(32)); }

int64 ReadInt64() { return ReadIntegerWord(64); }

extended ReadReal() {
    char word[kRealWordLimit];
    detail::Reader& input = detail::StandardInput();
    input.BeginOperation();
    const std::size_t size = input.TakeWord(word, kRealWordLimit);
    if (size == 0) return 0.0L;
    const RealWord result = ConvertRealWord({word, size});
    if (!result.valid) detail::SetPendingCode(106);
    return result.value;
}

}  // namespace console
