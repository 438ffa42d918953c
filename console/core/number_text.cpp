// Number texts: whole numbers in decimal, reals in the scientific and the
// fixed-point forms.
//
// Infinities and NaNs are recognised from the value's fields and never reach
// an arithmetic operation; the arithmetic on finite values below can raise
// nothing but underflow, inexact and denormal, which stay silent.
#include "number_text.h"

#include <algorithm>
#include <cstring>

#include "extended_format.h"
#include "powers_of_ten.h"

namespace console {
namespace {

constexpr std::int32_t kMaxWidth = 255;
constexpr std::int32_t kMaxDecimals = 216;
// 2^120 and above normalise to k >= 36: too many integer digits for 255 bytes.
constexpr std::int32_t kMaxFixedExponent = 35;
constexpr std::int32_t kMinSignificant = 2;
constexpr std::int32_t kMaxSignificant = 18;
// The digit string holds D0..D18.
constexpr std::int32_t kLastMadeDigit = 18;

using extended_format::kExponentAllOnes;
using extended_format::kExponentBias;
using extended_format::kIntegerBit;
constexpr std::uint64_t kTenPow18 = 1000000000000000000;
constexpr extended kTenPow17 = extended::FromBits(0xB1A2BC2EC5000000, 0x4037);  // 10^17, exact

// The binary exponent of a finite value: its field less the bias, and
// -16383 for a denormal (and for zero).
int BinaryExponent(extended m) {
    return static_cast<int>(m.Fields().exponent) - kExponentBias;
}

// Requires 0 <= digit <= 9.
void PutDigit(NumberText& text, unsigned digit) {
    text.Append(static_cast<char>('0' + digit));
}

// Puts blanks in front of the text until it is `width` long; a longer text
// stays as it is. Requires width <= 255.
void PadLeft(NumberText& text, std::int32_t width) {
    if (width <= 0 || text.size >= static_cast<std::size_t>(width)) return;
    const std::size_t blanks = static_cast<std::size_t>(width) - text.size;
    std::memmove(text.bytes + blanks, text.bytes, text.size);
    std::memset(text.bytes, ' ', blanks);
    text.size = static_cast<std::size_t>(width);
}

// Requires an exponent field of all ones: the integer bit alone is an
// infinity, any other significand a NaN, whose sign is not shown.
// Requires width <= 255.
NumberText SpecialText(const ExtendedFields& fields, std::int32_t width) {
    const bool infinity = fields.significand == kIntegerBit;
    const std::string_view word = !infinity        ? "Nan"
                                  : fields.negative ? "-Inf"
                                                    : "+Inf";
    NumberText text;
    text.Append(word);
    PadLeft(text, width);
    return text;
}

// The scientific form of a magnitude already normalised to (x, k).
// Requires width <= 255.
NumberText ScientificText(bool negative, ScaledDecimal scaled, std::int32_t width) {
    // Step 1: the count of significant digits shown.
    const std::int32_t count = width <= kMinSignificant + 8
                              ? kMinSignificant
                              : std::min(width - 8, kMaxSignificant);

    // Step 2: the digit string of x.
    DigitString d = MakeDigitString(scaled.x);

    // Step 3: keep `count` digits from the first significant one.
    const std::int32_t first = d.digits[0] == 1 ? 0 : 1;
    RoundDigitString(d, first + count - 1);

    // Step 4: a carry into D0 moves the first shown digit and the exponent
    // one place; the digits after D0 are then all 0.
    const std::int32_t shown = d.digits[0] == 1 ? 0 : 1;
    const std::int32_t exponent = scaled.k + 1 - shown;

    // Step 5: sign place, d.ddd, and the exponent in four digits.
    NumberText text;
    text.Append(negative ? '-' : ' ');
    PutDigit(text, d.digits[shown]);
    text.Append('.');
    for (std::int32_t i = shown + 1; i < shown + count; ++i) PutDigit(text, d.digits[i]);
    text.Append('E');
    text.Append(exponent < 0 ? '-' : '+');
    // Extended magnitudes give exponents from -4951 to +4932.
    const unsigned magnitude = static_cast<unsigned>(exponent < 0 ? -exponent : exponent);
    for (unsigned unit = 1000; unit != 0; unit /= 10) PutDigit(text, magnitude / unit % 10);
    PadLeft(text, width);
    return text;
}

}  // namespace

// ---------------------------------------------------------------------------
// The digit algorithms.

ScaledDecimal NormalizeDecimal(extended m) {
    ScaledDecimal scaled{m, 0};
    while (scaled.x != 0) {
        const int e = BinaryExponent(scaled.x);
        // 19728/65536 lies just below log10(2), so j never overshoots; the
        // arithmetic shift rounds a negative product towards minus infinity.
        const std::int32_t j = (e * 19728) >> 16;
        if (j == 0) break;  // exactly when 0 <= e <= 3
        scaled.x = ScaleByPowerOfTen(scaled.x, -j);
        scaled.k += j;
    }
    return scaled;
}

DigitString MakeDigitString(extended x) {
    DigitString d{};
    // 10^17 is exact in extended; the product is rounded once, then rounded
    // to a whole number, nearest with ties to even (the x87 default mode).
    const extended y = RoundToWhole(x * kTenPow17);
    // y < 1.6e18 is a whole number within the 64-bit range.
    auto whole = static_cast<std::uint64_t>(StoreComp(y));
    if (whole >= kTenPow18) {
        d.digits[0] = 1;
        whole -= kTenPow18;
    }
    for (std::int32_t i = kLastMadeDigit; i >= 1; --i) {
        d.digits[i] = static_cast<unsigned char>(whole % 10);
        whole /= 10;
    }
    return d;
}

void RoundDigitString(DigitString& d, std::int32_t p) {
    if (p >= kLastMadeDigit) {
        std::fill(d.digits + kLastMadeDigit + 1, d.digits + p + 1, 0);
        return;
    }
    if (d.digits[p + 1] < 5) return;
    std::int32_t i = p;
    while (i > 0 && d.digits[i] == 9) {
        d.digits[i] = 0;
        --i;
    }
    // A carry reaches D0 from p >= 1 only through D1 = 9, which a string made
    // from x < 16 has only when D0 is 0; so D0 stays at most 1.
    ++d.digits[i];
}

// ---------------------------------------------------------------------------
// The texts.

NumberText IntegerText(std::int64_t value) {
    // The magnitude in unsigned arithmetic, so the most negative value has one.
    std::uint64_t magnitude = value < 0 ? 0 - static_cast<std::uint64_t>(value)
                                        : static_cast<std::uint64_t>(value);
    char reversed[20];
    std::size_t count = 0;
    do {
        reversed[count++] = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);

    NumberText text;
    if (value < 0) text.Append('-');
    while (count > 0) text.Append(reversed[--count]);
    return text;
}

NumberText RealScientificText(extended value, std::int32_t width) {
    const std::int32_t w = std::min(width, kMaxWidth);
    const ExtendedFields fields = value.Fields();
    if (fields.exponent == kExponentAllOnes) return SpecialText(fields, w);
    return ScientificText(fields.negative, NormalizeDecimal(Abs(value)), w);
}

NumberText RealFixedText(extended value, std::int32_t width, std::int32_t decimals) {
    if (decimals < 0) return RealScientificText(value, width);
    const std::int32_t w = std::min(width, kMaxWidth);
    const ExtendedFields fields = value.Fields();
    if (fields.exponent == kExponentAllOnes) return SpecialText(fields, w);

    // Step 1: at most 216 decimals keep the text within 255 bytes.
    const std::int32_t d = std::min(decimals, kMaxDecimals);

    // Step 2: below 10 the digit string is made from m itself.
    const extended m = Abs(value);
    ScaledDecimal scaled{m, 0};
    if (m >= 10) {
        scaled = NormalizeDecimal(m);
        if (scaled.k > kMaxFixedExponent) return ScientificText(fields.negative, scaled, w);
    }

    // Step 3: round after the d-th decimal.
    const std::int32_t integer_digits = scaled.k + 1;
    DigitString digits = MakeDigitString(scaled.x);
    RoundDigitString(digits, integer_digits + d);

    // Steps 4 and 5: sign, D0 when it is 1, D1..Di, then "." and the decimals.
    NumberText text;
    if (fields.negative) text.Append('-');
    if (digits.digits[0] == 1) text.Append('1');
    for (std::int32_t i = 1; i <= integer_digits; ++i) PutDigit(text, digits.digits[i]);
    if (d > 0) {
        text.Append('.');
        for (std::int32_t i = integer_digits + 1; i <= integer_digits + d; ++i)
            PutDigit(text, digits.digits[i]);
    }
    PadLeft(text, w);
    return text;
}

}  // namespace console
