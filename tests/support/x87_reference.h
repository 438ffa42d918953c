// The x87 unit running the operations of the software arithmetic (float80.h), the
// reference the software is checked against, plus a generator of operands
// that reach every class and rounding boundary. x86-64 only.
//
// Every operation clears the status flags, runs the instruction on the
// operands' ten bytes and reads the flags back. The caller puts the control
// word in force with X87Environment first.
#pragma once

#if defined(__x86_64__)

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>

#include "extended_values.h"
#include "float80.h"
#include "extended_format.h"

namespace x87 {

using console::soft::Float80;

// The status flags the operations compare: I, D, Z, O, U, P.
constexpr unsigned kFlagMask = 0x3F;

// Puts control word 0x037F in force (every fault masked, 64-bit
// significand, round to nearest: the programs' own setting) and restores
// the previous one, with the flags cleared, at the end.
class X87Environment {
public:
    X87Environment() {
        asm volatile("fnstcw %0" : "=m"(saved_));
        const std::uint16_t control = 0x037F;
        asm volatile("fnclex\n\tfldcw %0" : : "m"(control) : "memory");
    }
    ~X87Environment() { asm volatile("fnclex\n\tfldcw %0" : : "m"(saved_) : "memory"); }
    X87Environment(const X87Environment&) = delete;
    X87Environment& operator=(const X87Environment&) = delete;

private:
    std::uint16_t saved_;
};

// Float80's first ten bytes are the x87 memory format: the significand, then
// the sign and exponent.
static_assert(sizeof(Float80) >= 10 && offsetof(Float80, sign_exponent) == 8);

enum class Binary { Add, Sub, Mul, Div };

inline console::soft::Result Arithmetic(Binary op, Float80 a, Float80 b) {
    Float80 r{};
    std::uint16_t status;
    // st(0) = a, st(1) = b; "fsub %st(1), %st" is st(0) = st(0) - st(1).
#define X87_BINARY(instruction)                                                              \
    asm volatile("fnclex\n\tfldt %[b]\n\tfldt %[a]\n\t" instruction " %%st(1), %%st\n\t"     \
                 "fstpt %[r]\n\tfstp %%st(0)\n\tfnstsw %[s]"                                 \
                 : [r] "=m"(r), [s] "=m"(status)                                             \
                 : [a] "m"(a), [b] "m"(b)                                                    \
                 : "st", "st(1)", "memory")
    switch (op) {
        case Binary::Add: X87_BINARY("fadd"); break;
        case Binary::Sub: X87_BINARY("fsub"); break;
        case Binary::Mul: X87_BINARY("fmul"); break;
        case Binary::Div: X87_BINARY("fdiv"); break;
    }
#undef X87_BINARY
    return {r, status & kFlagMask};
}

// fcomip (signaling) or fucomip (quiet) of a against b.
inline console::soft::Comparison Compare(Float80 a, Float80 b, bool signaling) {
    bool zero, carry, parity;
    std::uint16_t status;
#define X87_COMPARE(instruction)                                                                  \
    asm volatile("fnclex\n\tfldt %[b]\n\tfldt %[a]\n\t" instruction " %%st(1), %%st\n\t"          \
                 "fstp %%st(0)\n\tfnstsw %[s]"                                                    \
                 : "=@ccz"(zero), "=@ccc"(carry), "=@ccp"(parity), [s] "=m"(status)               \
                 : [a] "m"(a), [b] "m"(b)                                                         \
                 : "st", "st(1)", "memory")
    if (signaling) X87_COMPARE("fcomip");
    else X87_COMPARE("fucomip");
#undef X87_COMPARE
    using console::soft::Order;
    const Order order = parity ? Order::Unordered : zero ? Order::Equal : carry ? Order::Less : Order::Greater;
    return {order, status & kFlagMask};
}

inline Float80 FromInt64(std::int64_t v) {
    Float80 r{};
    asm volatile("fildll %[v]\n\tfstpt %[r]" : [r] "=m"(r) : [v] "m"(v) : "st", "memory");
    return r;
}

inline console::soft::Result FromDouble(double d) {
    Float80 r{};
    std::uint16_t status;
    asm volatile("fnclex\n\tfldl %[d]\n\tfstpt %[r]\n\tfnstsw %[s]"
                 : [r] "=m"(r), [s] "=m"(status)
                 : [d] "m"(d)
                 : "st", "memory");
    return {r, status & kFlagMask};
}

inline console::soft::DoubleResult ToDouble(Float80 a) {
    double r;
    std::uint16_t status;
    asm volatile("fnclex\n\tfldt %[a]\n\tfstpl %[r]\n\tfnstsw %[s]"
                 : [r] "=m"(r), [s] "=m"(status)
                 : [a] "m"(a)
                 : "st", "memory");
    return {r, status & kFlagMask};
}

// fistp m64 (nearest-even).
inline console::soft::IntResult ToInt64(Float80 a) {
    std::int64_t r;
    std::uint16_t status;
    asm volatile("fnclex\n\tfldt %[a]\n\tfistpll %[r]\n\tfnstsw %[s]"
                 : [r] "=m"(r), [s] "=m"(status)
                 : [a] "m"(a)
                 : "st", "memory");
    return {r, status & kFlagMask};
}

inline console::soft::Result RoundToIntegral(Float80 a) {
    Float80 r{};
    std::uint16_t status;
    asm volatile("fnclex\n\tfldt %[a]\n\tfrndint\n\tfstpt %[r]\n\tfnstsw %[s]"
                 : [r] "=m"(r), [s] "=m"(status)
                 : [a] "m"(a)
                 : "st", "memory");
    return {r, status & kFlagMask};
}

// fchs or fabs: bit operations, as Negate and Abs.
inline Float80 SignOperation(Float80 a, bool absolute) {
    Float80 r{};
    if (absolute) asm volatile("fldt %[a]\n\tfabs\n\tfstpt %[r]" : [r] "=m"(r) : [a] "m"(a) : "st", "memory");
    else asm volatile("fldt %[a]\n\tfchs\n\tfstpt %[r]" : [r] "=m"(r) : [a] "m"(a) : "st", "memory");
    return r;
}

// ---------------------------------------------------------------------------
// Operands.

// A seeded generator of operands (splitmix64) weighted towards the places
// where arithmetic goes wrong: zeros, denormals, the ends of the normal
// range, values around 1, short significands whose products and sums land
// exactly on or next to a rounding tie, pairs whose exponents differ by
// 0..70, infinities, quiet and signaling NaNs, and random bit patterns.
class OperandGenerator {
public:
    explicit OperandGenerator(std::uint64_t seed) : state_(seed) {}

    std::uint64_t Bits() {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15u);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
        return z ^ (z >> 31);
    }
    // A number in [0, n).
    unsigned Below(unsigned n) { return static_cast<unsigned>(Bits() % n); }

    // A significand with the integer bit set, in one of several shapes.
    std::uint64_t Significand() {
        constexpr std::uint64_t kTop = std::uint64_t{1} << 63;
        const std::uint64_t r = Bits();
        switch (Below(8)) {
            case 0: return kTop;
            case 1: return ~std::uint64_t{0};
            case 2: return kTop | (r >> Below(64));  // integer bit, then zeros, then noise
            case 3: {  // a short significand: n leading bits, the rest zero
                const unsigned n = 1 + Below(64);
                return (kTop | r) & ~(n == 64 ? 0 : ~std::uint64_t{0} >> n);
            }
            case 4: {  // the 11 bits dropped by a double: near a tie
                static constexpr std::uint64_t kEnds[] = {0x400, 0x3FF, 0x401, 0x7FF, 0x000, 0x001};
                return ((kTop | r) & ~std::uint64_t{0x7FF}) | kEnds[Below(6)];
            }
            case 5: return ~std::uint64_t{0} << Below(64);  // ones, then zeros
            default: return kTop | r;
        }
    }

    // A biased exponent for a normal value, from one of the interesting
    // regions.
    int NormalExponent() {
        constexpr int kBias = console::extended_format::kExponentBias;
        switch (Below(8)) {
            case 0: return 1 + static_cast<int>(Below(80));                 // smallest normals
            case 1: return 0x7FFE - static_cast<int>(Below(80));            // largest
            case 2: return kBias - 4 + static_cast<int>(Below(9));          // around 1
            case 3: return kBias - 2 + static_cast<int>(Below(68));         // integers up to 2^65
            case 4: return kBias - 1022 - 60 + static_cast<int>(Below(70)); // double's underflow
            case 5: return kBias + 1020 + static_cast<int>(Below(8));       // double's overflow
            default: return 1 + static_cast<int>(Below(0x7FFE));
        }
    }

    Float80 Value() {
        const auto sign = static_cast<std::uint16_t>(Below(2) << 15);
        constexpr std::uint64_t kTop = std::uint64_t{1} << 63;
        switch (Below(16)) {
            case 0: return {0, sign};
            case 1: return {kTop, static_cast<std::uint16_t>(sign | 0x7FFF)};  // infinity
            case 2: return {kTop | (std::uint64_t{1} << 62) | (Bits() >> Below(64)),
                            static_cast<std::uint16_t>(sign | 0x7FFF)};  // quiet NaN
            case 3: {  // signaling NaN
                const std::uint64_t payload = (Bits() >> (2 + Below(62))) | 1;
                return {kTop | payload, static_cast<std::uint16_t>(sign | 0x7FFF)};
            }
            case 4: {  // denormal, of any size, the smallest and largest among them
                const unsigned k = Below(4);
                const std::uint64_t d = k == 0 ? 1 : k == 1 ? kTop - 1 : (Significand() >> (1 + Below(63)));
                return {d == 0 ? 1 : d, sign};
            }
            case 5: {  // random bits, made canonical
                const std::uint64_t s = Bits();
                const auto e = static_cast<std::uint16_t>(Bits() & 0x7FFF);
                return {e == 0 ? s & ~kTop : s | kTop, static_cast<std::uint16_t>(sign | e)};
            }
            default: return {Significand(), static_cast<std::uint16_t>(sign | NormalExponent())};
        }
    }

    // A second operand: half the time unrelated, otherwise near `a`, with an
    // exponent 0..70 away and a significand equal, close or short.
    Float80 Partner(Float80 a) {
        const int exponent = a.sign_exponent & 0x7FFF;
        if (Below(2) == 0 || exponent == 0x7FFF) return Value();
        const int distance = static_cast<int>(Below(71));
        int e = Below(2) == 0 ? exponent + distance : exponent - distance;
        std::uint64_t s;
        switch (Below(4)) {
            case 0: s = a.significand; break;
            case 1: s = a.significand + (Bits() >> (40 + Below(24))); break;
            case 2: s = a.significand - (Bits() >> (40 + Below(24))); break;
            default: s = Significand(); break;
        }
        const auto sign = static_cast<std::uint16_t>(Below(2) << 15);
        if (e < 1) {  // below the normal range: the denormal with those bits
            s = e < -62 ? 1 : (s | std::uint64_t{1} << 63) >> (1 - e);
            e = 0;
            if (s == 0) s = 1;
        } else if (e > 0x7FFE) {
            e = 0x7FFE;
        }
        if (e != 0) s |= std::uint64_t{1} << 63;
        else s &= ~(std::uint64_t{1} << 63);
        return {s, static_cast<std::uint16_t>(sign | e)};
    }

    double Double() {
        std::uint64_t bits = Bits();
        switch (Below(4)) {
            case 0: break;  // random bits
            case 1: bits &= 0x800FFFFFFFFFFFFFu; break;  // zero or denormal
            case 2: bits |= 0x7FF0000000000000u; break;  // infinity or NaN
            default: bits = (bits & 0x800FFFFFFFFFFFFFu) >> (Below(2) * 40) | (Below(2) ? 0x7FF0000000000000u : 0); break;
        }
        double d;
        std::memcpy(&d, &bits, sizeof d);
        return d;
    }

    std::int64_t Int64() {
        switch (Below(8)) {
            case 0: return INT64_MIN;
            case 1: return 0;
            default: return static_cast<std::int64_t>(Bits()) >> Below(64);
        }
    }

private:
    std::uint64_t state_;
};

inline std::string Hex(Float80 v) { return testing_support::HexOfBits(v.sign_exponent, v.significand); }


// ---------------------------------------------------------------------------
// One operation on both sides.

enum class Operation {
    Add, Sub, Mul, Div, CompareSignaling, CompareQuiet, FromInt64, FromDouble,
    ToDouble, RoundToInt64, RoundToIntegral, Negate, Abs,
};
constexpr unsigned kOperationCount = 13;

inline const char* NameOf(Operation op) {
    static const char* const kNames[kOperationCount] = {
        "Add", "Sub", "Mul", "Div", "CompareSignaling", "CompareQuiet", "FromInt64", "FromDouble",
        "ToDouble", "RoundToInt64", "RoundToIntegral", "Negate", "Abs"};
    return kNames[static_cast<unsigned>(op)];
}

// What an operation reads: two extended operands, a double or an integer.
struct Operands {
    Float80 a;
    Float80 b;
    double d;
    std::int64_t i;
};

inline std::uint64_t DoubleBits(double d) {
    std::uint64_t bits;
    std::memcpy(&bits, &d, sizeof bits);
    return bits;
}

// A result reduced to numbers: an extended value as its two fields, a
// double by its bits, an integer, or an Order; and the flags.
struct Outcome {
    std::uint64_t low;
    unsigned high;
    unsigned flags;
};
inline Outcome OutcomeOf(console::soft::Result r) { return {r.value.significand, r.value.sign_exponent, r.flags}; }
inline Outcome OutcomeOf(console::soft::DoubleResult r) { return {DoubleBits(r.value), 0, r.flags}; }
inline Outcome OutcomeOf(console::soft::IntResult r) { return {static_cast<std::uint64_t>(r.value), 0, r.flags}; }
inline Outcome OutcomeOf(console::soft::Comparison r) { return {static_cast<std::uint64_t>(r.order), 0, r.flags}; }
inline Outcome OutcomeOf(Float80 v) { return {v.significand, v.sign_exponent, 0}; }

// Both sides of `op` on the operands: the software's first, the x87 unit's
// second.
inline std::pair<Outcome, Outcome> RunBoth(Operation op, const Operands& in) {
    namespace soft = console::soft;
    switch (op) {
        case Operation::Add: return {OutcomeOf(soft::Add(in.a, in.b)), OutcomeOf(x87::Arithmetic(Binary::Add, in.a, in.b))};
        case Operation::Sub: return {OutcomeOf(soft::Sub(in.a, in.b)), OutcomeOf(x87::Arithmetic(Binary::Sub, in.a, in.b))};
        case Operation::Mul: return {OutcomeOf(soft::Mul(in.a, in.b)), OutcomeOf(x87::Arithmetic(Binary::Mul, in.a, in.b))};
        case Operation::Div: return {OutcomeOf(soft::Div(in.a, in.b)), OutcomeOf(x87::Arithmetic(Binary::Div, in.a, in.b))};
        case Operation::CompareSignaling:
            return {OutcomeOf(soft::CompareSignaling(in.a, in.b)), OutcomeOf(x87::Compare(in.a, in.b, true))};
        case Operation::CompareQuiet:
            return {OutcomeOf(soft::CompareQuiet(in.a, in.b)), OutcomeOf(x87::Compare(in.a, in.b, false))};
        case Operation::FromInt64: return {OutcomeOf(soft::FromInt64(in.i)), OutcomeOf(x87::FromInt64(in.i))};
        case Operation::FromDouble: return {OutcomeOf(soft::FromDouble(in.d)), OutcomeOf(x87::FromDouble(in.d))};
        case Operation::ToDouble: return {OutcomeOf(soft::ToDouble(in.a)), OutcomeOf(x87::ToDouble(in.a))};
        case Operation::RoundToInt64: return {OutcomeOf(soft::RoundToInt64(in.a)), OutcomeOf(x87::ToInt64(in.a))};
        case Operation::RoundToIntegral:
            return {OutcomeOf(soft::RoundToIntegral(in.a)), OutcomeOf(x87::RoundToIntegral(in.a))};
        case Operation::Negate: return {OutcomeOf(soft::Negate(in.a)), OutcomeOf(x87::SignOperation(in.a, false))};
        case Operation::Abs: return {OutcomeOf(soft::Abs(in.a)), OutcomeOf(x87::SignOperation(in.a, true))};
    }
    return {};
}

// The operands `op` reads, for a message.
inline std::string OperandsText(Operation op, const Operands& in) {
    char buffer[64];
    switch (op) {
        case Operation::Add:
        case Operation::Sub:
        case Operation::Mul:
        case Operation::Div:
        case Operation::CompareSignaling:
        case Operation::CompareQuiet: return Hex(in.a) + ", " + Hex(in.b);
        case Operation::FromInt64: return std::to_string(in.i);
        case Operation::FromDouble:
            std::snprintf(buffer, sizeof buffer, "double %016llX", static_cast<unsigned long long>(DoubleBits(in.d)));
            return buffer;
        default: return Hex(in.a);
    }
}

inline std::string OutcomeText(Outcome o, unsigned flag_mask) {
    char flags[16];
    std::snprintf(flags, sizeof flags, " flags %02X", o.flags & flag_mask);
    return testing_support::HexOfBits(o.high, o.low) + flags;
}

// Runs `op` in software and on the x87 unit; returns "" when the results
// agree in every bit and in the flags of `flag_mask`, otherwise a line that
// shows the operands and both results.
inline std::string Mismatch(Operation op, const Operands& in, unsigned flag_mask) {
    const auto [software, hardware] = RunBoth(op, in);
    if (software.low == hardware.low && software.high == hardware.high &&
        ((software.flags ^ hardware.flags) & flag_mask) == 0) {
        return {};
    }
    return std::string(NameOf(op)) + "(" + OperandsText(op, in) + "): software " + OutcomeText(software, flag_mask) +
           ", x87 " + OutcomeText(hardware, flag_mask);
}

// Operands for `op` drawn from the generator.
inline Operands Draw(OperandGenerator& g) {
    Operands in{};
    in.a = g.Value();
    in.b = g.Partner(in.a);
    if (g.Below(2) == 0) std::swap(in.a, in.b);
    in.d = g.Double();
    in.i = g.Int64();
    return in;
}

}  // namespace x87

#endif  // __x86_64__
