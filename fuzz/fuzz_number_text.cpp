// Number texts: an extended value, a width and a count of decimals from the
// input, written in the scientific and the fixed forms, plus the digit
// helpers the forms are built from and the whole-number text.
//
// Input layout: bytes 0-9 are the extended value (significand, then sign and
// exponent), made one the x87 can hold: the integer bit is set for a nonzero
// exponent field and clear for a zero one. An all-ones exponent field is an
// infinity when the significand is the integer bit alone, a NaN otherwise.
// Bytes 10-11 pick the width (-5..300), bytes 12-13 the count of decimals
// (-3..300), byte 14 a rounding position for the digit string (1..255).
// When byte 15 is odd, bytes 0-7 are a double instead, widened exactly, so
// that the round trip of doubles is tried on every kind of double.
// Bytes 0-7 are also the 64-bit integer for the whole-number text.
//
// The texts are made under the programs' own settings, where invalid
// operation, division by zero and overflow end the program: writing a number
// must never fault, and a fault here is a crash.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>
#include <type_traits>

#include "console.h"
#include "fuzz_support.h"
#include "number_text.h"
#include "number_word.h"
#include "shell.h"

namespace {

using console::NumberText;
using fuzzing::Fields;
using fuzzing::FieldsOf;
using fuzzing::Require;

struct Case {
    long double value;
    std::int64_t whole;
    int width;
    int decimals;
    int position;
};

Case Decode(const std::uint8_t* data, std::size_t size) {
    std::uint8_t bytes[16] = {};
    std::memcpy(bytes, data, size < sizeof bytes ? size : sizeof bytes);
    Fields f{};
    std::memcpy(&f.significand, bytes, 8);
    const unsigned top = bytes[8] | static_cast<unsigned>(bytes[9]) << 8;
    f.exponent = top & fuzzing::kExponentAllOnes;
    f.negative = (top & 0x8000u) != 0;
    if (f.exponent == 0) f.significand &= ~fuzzing::kIntegerBit;  // zero or denormal
    else f.significand |= fuzzing::kIntegerBit;                    // normal, infinity or NaN
    Case c{};
    c.value = fuzzing::FromFields(f);
    if (bytes[15] & 1) {
        double d;
        std::memcpy(&d, bytes, sizeof d);
        c.value = d;  // exact; a signalling NaN becomes a quiet one
    }
    std::memcpy(&c.whole, bytes, 8);
    c.width = static_cast<int>((bytes[10] | static_cast<unsigned>(bytes[11]) << 8) % 306) - 5;
    c.decimals = static_cast<int>((bytes[12] | static_cast<unsigned>(bytes[13]) << 8) % 304) - 3;
    c.position = 1 + bytes[14] % 255;
    return c;
}

// Everything made under the programs' control word.
struct Made {
    NumberText scientific23, scientific_w, fixed_wd, scientific26, fixed17, whole;
    console::ScaledDecimal scaled{};
    console::DigitString digits{}, rounded{};
};

bool IsFinite(long double v) { return FieldsOf(v).exponent != fuzzing::kExponentAllOnes; }

}  // namespace

// Where the layer's arithmetic ends the program on a fault: a reading back
// gets the masked response; a fault while making a number's text is a bug,
// so a crash that libFuzzer keeps the input of.
void console::OnArithmeticFault(console::ArithmeticFault fault, const void*) {
    fuzzing::ReturnFromFault(fault);
    std::fprintf(stderr, "an arithmetic fault (%d) while making a number's text\n", static_cast<int>(fault));
    std::abort();
}

namespace {

Made MakeAll(const Case& c) {
    Made m;
    console::StartArithmetic();  // the programs' settings, no fault pending: any fault stops
    m.scientific23 = console::RealScientificText(fuzzing::X(c.value), 23);
    m.scientific_w = console::RealScientificText(fuzzing::X(c.value), c.width);
    m.fixed_wd = console::RealFixedText(fuzzing::X(c.value), c.width, c.decimals);
    m.scientific26 = console::RealScientificText(fuzzing::X(c.value), 26);
    m.fixed17 = console::RealFixedText(fuzzing::X(c.value), 0, 17);
    m.whole = console::IntegerText(c.whole);
    if (IsFinite(c.value)) {
        m.scaled = console::NormalizeDecimal(fuzzing::X(fuzzing::Magnitude(c.value)));
        m.digits = console::MakeDigitString(m.scaled.x);
        m.rounded = m.digits;
        // Stale digits past D18, which rounding at a position beyond 18 must replace by zeros.
        std::memset(m.rounded.digits + 19, 7, sizeof m.rounded.digits - 19);
        console::RoundDigitString(m.rounded, c.position);
    }
    return m;
}

std::string Label(const Case& c) {
    return fuzzing::HexOf(c.value) + " width " + std::to_string(c.width) + " decimals " + std::to_string(c.decimals) +
           " position " + std::to_string(c.position);
}

bool IsDigit(char ch) { return ch >= '0' && ch <= '9'; }

// What a failed check names: the case in full, or for the whole-number text
// only its integer. The text is made only when a check fails, so a passing
// input costs no formatting and no heap.
struct Subject {
    const Case* c = nullptr;
    std::int64_t whole = 0;
    std::string Text() const { return c != nullptr ? Label(*c) : std::to_string(whole); }
};

void Require(bool holds, const char* invariant, const Subject& subject, std::string_view detail = {}) {
    if (!holds) fuzzing::Fail(invariant, subject.Text(), detail);
}

// The same with a detail made only on failure.
template <class MakeDetail>
    requires std::is_invocable_r_v<std::string, MakeDetail&>
void Require(bool holds, const char* invariant, const Subject& subject, MakeDetail&& make_detail) {
    if (!holds) fuzzing::Fail(invariant, subject.Text(), make_detail());
}

// 10^n as powl gives it, looked up in a table made once for the exponents
// the bounds use, so an input pays for no powl call.
long double PowerOfTen(int n) {
    constexpr int kLowest = -300, kHighest = 300;
    static const auto table = [] {
        struct Table {
            long double p[kHighest - kLowest + 1];
        } t;
        for (int i = kLowest; i <= kHighest; ++i) t.p[i - kLowest] = std::pow(10.0L, static_cast<long double>(i));
        return t;
    }();
    if (n < kLowest || n > kHighest) return std::pow(10.0L, static_cast<long double>(n));
    return table.p[n - kLowest];
}

// Reads a text back with the layer's own word conversion (checked by the
// word fuzzer), after its leading blanks; an overflow gives an infinity.
console::RealWord ReadBack(std::string_view text) {
    text.remove_prefix(std::min(text.find_first_not_of(' '), text.size()));
    return fuzzing::ConvertCatchingFaults(text).word;
}

// "+Inf", "-Inf" or "Nan", blanks in front up to the width (at most 255).
FUZZ_PLUMBING void CheckSpecial(const NumberText& t, long double v, int width, const char* form, const Subject& label) {
    const Fields f = FieldsOf(v);
    const std::string word = f.significand != fuzzing::kIntegerBit ? "Nan" : f.negative ? "-Inf" : "+Inf";
    const int w = width < 255 ? width : 255;
    std::string expected(w > static_cast<int>(word.size()) ? static_cast<std::size_t>(w) - word.size() : 0, ' ');
    expected += word;
    Require(t.view() == expected, form, label, t.view());
}

// The scientific form of width `width` for a finite value: blanks, the sign
// place, d.ddd with count digits, "E", the exponent sign and four digits;
// count is width-8 held within 2..18. Its value must be the value's within
// half a unit of its last digit.
FUZZ_PLUMBING void CheckScientific(const NumberText& t, long double v, int width, const Subject& label) {
    using namespace fuzzing;
    const std::string_view s = t.view();
    const int w = width < 255 ? width : 255;
    const int count = w - 8 < 2 ? 2 : w - 8 > 18 ? 18 : w - 8;
    const std::size_t body = static_cast<std::size_t>(count) + 8;
    const std::size_t length = w > static_cast<int>(body) ? static_cast<std::size_t>(w) : body;
    Require(s.size() == length, "a scientific text is max(width, count + 8) long", label, s);
    const std::size_t at = length - body;
    for (std::size_t i = 0; i < at; ++i) Require(s[i] == ' ', "a scientific text is padded with blanks", label, s);
    const bool negative = FieldsOf(v).negative;
    Require(s[at] == (negative ? '-' : ' '), "the sign place shows '-' exactly when the sign bit is set", label, s);
    bool shape = IsDigit(s[at + 1]) && s[at + 2] == '.';
    const std::size_t e = at + 2 + static_cast<std::size_t>(count);  // the place of "E"
    for (std::size_t i = at + 3; i < e; ++i) shape = shape && IsDigit(s[i]);
    shape = shape && s[e] == 'E' && (s[e + 1] == '+' || s[e + 1] == '-');
    for (std::size_t i = e + 2; i < e + 6; ++i) shape = shape && IsDigit(s[i]);
    Require(shape, "a scientific text has the shape d.dddE+dddd", label, s);

    if (IsZero(v)) {
        const std::string zero = std::string(negative ? "-" : " ") + "0." + std::string(count - 1, '0') + "E+0000";
        Require(s.substr(at) == zero, "zero is written with zero digits and exponent +0000", label, s);
        return;
    }
    Require(s[at + 1] != '0', "a nonzero value's first shown digit is not 0", label, s);

    const console::RealWord back = ReadBack(s);
    Require(back.valid, "a scientific text reads back as a real word", label, s);
    const long double m = Magnitude(v);
    const long double r = Magnitude(LD(back.value));
    if (IsInfinity(LD(back.value))) {
        // Rounded up past the largest extended value.
        Require(m > 1e4931L, "only a value near the top of the range reads back as an infinity", label, s);
        return;
    }
    // Half a unit of the last shown digit relative to the first, the string's
    // own rounding at D18 and the few extended roundings of scaling and
    // reading back, and the denormal grid for the smallest values.
    const long double relative = 0.5L * PowerOfTen(1 - count) + 0x1p-55L;
    const long double bound = m * relative * 1.001L + 0x1p-16440L;
    Require(std::fabs(r - m) <= bound, "a scientific text shows the value within half a unit of its last digit",
            label, s);
}

// The fixed form of a finite value below 2^120: blanks, "-" exactly for a set
// sign bit, the integer digits without a leading zero, and with d > 0 "." and
// exactly d decimals (d at most 216).
FUZZ_PLUMBING void CheckFixed(const NumberText& t, long double v, int width, int decimals, const Subject& label) {
    using namespace fuzzing;
    const std::string_view s = t.view();
    const int w = width < 255 ? width : 255;
    const int d = decimals < 216 ? decimals : 216;
    const std::size_t start = std::min(s.find_first_not_of(' '), s.size());
    const std::string_view content = s.substr(start);
    Require(content.size() <= 255, "a fixed text without its padding is at most 255 long", label, s);
    const std::size_t length = w > static_cast<int>(content.size()) ? static_cast<std::size_t>(w) : content.size();
    Require(s.size() == length, "a fixed text is padded to the width and never cut", label, s);

    const bool negative = FieldsOf(v).negative;
    std::string_view rest = content;
    Require(!rest.empty() && (rest.front() == '-') == negative, "a fixed text begins with '-' exactly when the sign bit is set",
            label, s);
    if (negative) rest.remove_prefix(1);
    const std::size_t point = rest.find('.');
    const std::string_view integer_part = rest.substr(0, point);
    const std::string_view decimal_part = point == std::string_view::npos ? std::string_view() : rest.substr(point + 1);
    bool digits_only = !integer_part.empty();
    for (const char ch : integer_part) digits_only = digits_only && IsDigit(ch);
    for (const char ch : decimal_part) digits_only = digits_only && IsDigit(ch);
    Require(digits_only, "a fixed text is digits with at most one point", label, s);
    Require(integer_part.size() <= 37, "a value below 2^120 has at most 37 integer digits", label, s);
    Require(integer_part.size() == 1 || integer_part.front() != '0', "the integer digits have no leading zero", label,
            s);
    if (d == 0) Require(point == std::string_view::npos, "no decimals means no point", label, s);
    else Require(point != std::string_view::npos && decimal_part.size() == static_cast<std::size_t>(d),
                 "a fixed text has exactly min(decimals, 216) decimals", label, s);

    // The value, read back from at most 64 bytes: decimals that do not fit
    // are dropped and their worth is allowed for.
    std::string_view word = content;
    int kept = d;
    if (word.size() > 64) {
        kept = d - static_cast<int>(word.size() - 64);
        word = word.substr(0, 64);
    }
    const console::RealWord back = fuzzing::ConvertCatchingFaults(word).word;
    Require(back.valid, "a fixed text reads back as a real word", label, s);
    const long double m = Magnitude(v);
    const long double r = Magnitude(LD(back.value));
    // Rounding at the last decimal, the digit string's 18 significant digits
    // (at most 17 decimals below 10), the dropped decimals, and the few
    // extended roundings on the way there and back.
    long double bound = 0.5L * PowerOfTen(-d) + 0.5L * PowerOfTen(-17) + m * 0x1p-54L;
    if (kept < d) bound += PowerOfTen(-kept);
    Require(std::fabs(r - m) <= bound * 1.001L, "a fixed text shows the value within half a unit of its last decimal",
            label, s);
}

// D0 is 0 or 1, D1..D18 are digits, and D0..D18 read as a whole number N is
// x * 10^17 to within the two roundings that make it: |N - x*10^17| < 0.6.
// Checked exactly in 128-bit integers, x being sig * 2^(e-63) with 0 <= e <= 3.
FUZZ_PLUMBING void CheckDigitString(const console::DigitString& d, long double x, const Subject& label) {
    std::uint64_t n = 0;
    Require(d.digits[0] <= 1, "D0 is 0 or 1", label);
    for (int i = 0; i <= 18; ++i) {
        Require(d.digits[i] <= 9, "every digit is 0..9", label);
        n = n * 10 + d.digits[i];
    }
    const Fields f = FieldsOf(x);
    if (fuzzing::IsZero(x)) {
        Require(n == 0, "zero has a digit string of zeros", label);
        return;
    }
    const int e = static_cast<int>(f.exponent) - fuzzing::kExponentBias;
    const auto shift = static_cast<unsigned>(63 - e);
    const unsigned __int128 made = static_cast<unsigned __int128>(n) << shift;
    const unsigned __int128 exact = static_cast<unsigned __int128>(f.significand) * 100000000000000000u;
    const unsigned __int128 difference = made > exact ? made - exact : exact - made;
    Require(difference * 10 < static_cast<unsigned __int128>(6) << shift,
            "the digit string is x * 10^17 rounded to a whole number", label, [&] { return std::to_string(n); });
}

// Rounding at p < 18 adds one to D0..Dp read as a whole number exactly when
// D(p+1) >= 5; at p >= 18 D0..D18 stay and D19..Dp become 0.
FUZZ_PLUMBING void CheckRounding(const console::DigitString& before, const console::DigitString& after, int p,
                   const Subject& label) {
    Require(after.digits[0] <= 1, "D0 stays 0 or 1 through rounding", label);
    if (p >= 18) {
        Require(std::memcmp(before.digits, after.digits, 19) == 0, "rounding at 18 or beyond keeps D0..D18", label);
        for (int i = 19; i <= p; ++i) Require(after.digits[i] == 0, "rounding beyond 18 appends zeros", label);
        return;
    }
    std::uint64_t prefix = 0, result = 0;
    for (int i = 0; i <= p; ++i) {
        Require(after.digits[i] <= 9, "rounding leaves digits 0..9", label);
        prefix = prefix * 10 + before.digits[i];
        result = result * 10 + after.digits[i];
    }
    const std::uint64_t expected = prefix + (before.digits[p + 1] >= 5 ? 1 : 0);
    Require(result == expected, "rounding adds one at Dp exactly when D(p+1) is 5 or more", label,
            [&] { return std::to_string(result); });
}

// The whole-number text: "-" for a negative value, then its digits without a
// leading zero; it reads back exactly through the integer word conversion.
FUZZ_PLUMBING void CheckWhole(const NumberText& t, std::int64_t value) {
    const std::string_view s = t.view();
    const Subject label{nullptr, value};
    std::string_view digits = s;
    Require(!digits.empty() && (digits.front() == '-') == (value < 0), "a whole number has '-' exactly when negative",
            label, s);
    if (value < 0) digits.remove_prefix(1);
    bool shape = !digits.empty() && (digits.size() == 1 || digits.front() != '0');
    unsigned __int128 magnitude = 0;
    for (const char ch : digits) {
        shape = shape && IsDigit(ch);
        magnitude = magnitude * 10 + static_cast<unsigned>(ch - '0');
    }
    Require(shape, "a whole number is plain decimal digits", label, s);
    const unsigned __int128 expected = value < 0 ? 0 - static_cast<unsigned __int128>(static_cast<__int128>(value))
                                                 : static_cast<unsigned __int128>(value);
    Require(magnitude == expected, "a whole number shows its value", label, s);
    std::int64_t back = 0;
    Require(console::ConvertIntegerWord(s, 64, back) && back == value, "a whole number reads back as an int64",
            label, s);
    const bool fits32 = value >= INT32_MIN && value <= INT32_MAX;
    std::int64_t back32 = 0;
    Require(console::ConvertIntegerWord(s, 32, back32) == fits32 && (!fits32 || back32 == value),
            "a whole number reads back as an integer exactly when it fits 32 bits", label, s);
}

// A value that is exactly a double: 18 significant digits are far more than
// a double needs, so its text read back and rounded to double is the double.
FUZZ_PLUMBING void CheckDoubleRoundTrip(const Made& made, long double v, const Subject& label) {
    const double d = static_cast<double>(v);
    if (static_cast<long double>(d) != v) return;
    const auto same_double = [](double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; };

    const console::RealWord back = ReadBack(made.scientific26.view());
    Require(back.valid, "the 18-digit text reads back", label, made.scientific26.view());
    const double again = console::StoreReal(back.value);
    Require(same_double(again, d), "a double's 18-digit scientific text reads back to the same double", label,
            made.scientific26.view());

    const double magnitude = std::fabs(d);
    if (magnitude >= 1 && magnitude < 10) {
        const console::RealWord fixed = ReadBack(made.fixed17.view());
        Require(fixed.valid, "the 17-decimal text reads back", label, made.fixed17.view());
        Require(same_double(console::StoreReal(fixed.value), d),
                "a double below 10 with 17 decimals reads back to the same double", label, made.fixed17.view());
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzing::UseMaskedArithmetic();
    const Case c = Decode(data, size);
    const Made made = MakeAll(c);
    const Subject label{&c};

    CheckWhole(made.whole, c.whole);

    if (!IsFinite(c.value)) {
        CheckSpecial(made.scientific23, c.value, 23, "a special value's default text is its word in 23 columns", label);
        CheckSpecial(made.scientific_w, c.value, c.width, "a special value's scientific text is its word padded", label);
        CheckSpecial(made.fixed_wd, c.value, c.width, "a special value's fixed text is its word padded", label);
        CheckSpecial(made.scientific26, c.value, 26, "a special value's text is its word padded to 26", label);
        CheckSpecial(made.fixed17, c.value, 0, "a special value's fixed text at width 0 is its word alone", label);
        return 0;
    }

    CheckScientific(made.scientific23, c.value, 23, label);
    Require(made.scientific23.size == 23, "the default text is exactly 23 long", label, made.scientific23.view());
    CheckScientific(made.scientific_w, c.value, c.width, label);
    CheckScientific(made.scientific26, c.value, 26, label);

    const long double m = fuzzing::Magnitude(c.value);
    if (c.decimals < 0 || m >= 0x1p120L) {
        Require(made.fixed_wd.view() == made.scientific_w.view(),
                "a negative count of decimals or a magnitude of 2^120 or more gives the scientific form", label,
                made.fixed_wd.view());
    } else {
        CheckFixed(made.fixed_wd, c.value, c.width, c.decimals, label);
    }
    if (m < 0x1p120L) CheckFixed(made.fixed17, c.value, 0, 17, label);

    const long double x = fuzzing::LD(made.scaled.x);
    Require(fuzzing::IsZero(m) == fuzzing::IsZero(x), "normalising gives zero exactly for zero", label);
    Require(fuzzing::IsZero(x) || (x >= 1 && x < 16), "a normalised value lies in 1 <= x < 16", label,
            [&] { return fuzzing::HexOf(x); });
    Require(made.scaled.k >= -4951 && made.scaled.k <= 4932, "the decimal exponent lies within -4951..4932", label,
            [&] { return std::to_string(made.scaled.k); });
    CheckDigitString(made.digits, x, label);
    CheckRounding(made.digits, made.rounded, c.position, label);

    CheckDoubleRoundTrip(made, c.value, label);
    return 0;
}
