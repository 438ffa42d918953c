// Primality of whole numbers, exact for every 64-bit value.
#include "prime.h"

#include <cstring>

namespace prime {
namespace {

__extension__ typedef unsigned __int128 uint128;

std::uint64_t MulMod(std::uint64_t a, std::uint64_t b, std::uint64_t m) {
    return static_cast<std::uint64_t>(static_cast<uint128>(a) * b % m);
}

std::uint64_t PowMod(std::uint64_t base, std::uint64_t exponent, std::uint64_t m) {
    std::uint64_t result = 1;
    base %= m;
    for (; exponent != 0; exponent >>= 1) {
        if (exponent & 1) result = MulMod(result, base, m);
        base = MulMod(base, base, m);
    }
    return result;
}

// One strong-probable-prime round: requires n odd, n > a, n - 1 = d * 2^s.
bool StrongProbablePrime(std::uint64_t n, std::uint64_t a, std::uint64_t d, int s) {
    std::uint64_t x = PowMod(a, d, n);
    if (x == 1 || x == n - 1) return true;
    for (int r = 1; r < s; ++r) {
        x = MulMod(x, x, n);
        if (x == n - 1) return true;
    }
    return false;
}

// These bases decide every n below 3.3 * 10^24, so every 64-bit n.
constexpr std::uint64_t kBases[] = {2, 3, 5, 7, 11, 13, 17, 19, 23, 29, 31, 37};

}  // namespace

bool IsPrime(std::uint64_t n) {
    if (n < 2) return false;
    for (std::uint64_t p : kBases) {
        if (n == p) return true;
        if (n % p == 0) return false;
    }
    if (n < 41 * 41) return true;  // no prime factor up to 37, so none at all
    std::uint64_t d = n - 1;
    int s = 0;
    while ((d & 1) == 0) {
        d >>= 1;
        ++s;
    }
    for (std::uint64_t a : kBases)
        if (!StrongProbablePrime(n, a, d, s)) return false;
    return true;
}

bool IsPrimeNumber(double x) {
    // Infinities and NaNs by their bits: no comparison may raise a fault.
    std::uint64_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    if (((bits >> 52) & 0x7FF) == 0x7FF) return false;
    constexpr double kTwoTo53 = 9007199254740992.0;  // from here up every real is even
    if (!(x >= 2) || x >= kTwoTo53) return false;
    const auto n = static_cast<std::uint64_t>(x);  // truncates; exact below 2^53
    if (static_cast<double>(n) != x) return false;    // not whole
    return IsPrime(n);
}

}  // namespace prime
