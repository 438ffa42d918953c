#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "prime.h"

namespace prime {
namespace {

// Trial division by every odd number up to the square root: slow, plainly right.
bool PrimeByTrialDivision(std::uint64_t n) {
    if (n < 2) return false;
    if (n % 2 == 0) return n == 2;
    for (std::uint64_t d = 3; d <= n / d; d += 2)
        if (n % d == 0) return false;
    return true;
}

TEST(IsPrime, AgreesWithASieveBelowTwoHundredThousand) {
    const std::uint64_t limit = 200000;
    std::vector<bool> composite(limit, false);
    for (std::uint64_t i = 2; i * i < limit; ++i)
        if (!composite[i])
            for (std::uint64_t j = i * i; j < limit; j += i) composite[j] = true;
    for (std::uint64_t n = 0; n < limit; ++n) ASSERT_EQ(IsPrime(n), n >= 2 && !composite[n]) << n;
}

TEST(IsPrime, LargeNumbersAgainstTrialDivision) {
    const std::uint64_t numbers[] = {
        8589934583ULL,      // the largest prime below 2^33
        8589934591ULL,      // 2^33 - 1 = 7 * 23 * 89 * 599479
        9007199254740881ULL, // the largest prime below 2^53
        9007199254740991ULL, // 2^53 - 1 = 6361 * 69431 * 20394401
        9006099743113217ULL, // 2^53 - 2^40 + 1
        94906263ULL * 94906249ULL,  // a product of two primes near 2^26.5
    };
    for (std::uint64_t n : numbers) EXPECT_EQ(IsPrime(n), PrimeByTrialDivision(n)) << n;
}

TEST(IsPrime, StrongPseudoprimesToSmallBasesAreComposite) {
    const std::uint64_t pseudoprimes[] = {
        2047ULL,                 // to base 2
        3215031751ULL,           // to bases 2, 3, 5, 7
        3825123056546413051ULL,  // to bases 2 .. 23
        341550071728321ULL,      // to bases 2 .. 17
        561ULL,                  // a Carmichael number
    };
    for (std::uint64_t n : pseudoprimes) EXPECT_FALSE(IsPrime(n)) << n;
    EXPECT_TRUE(IsPrime(18446744073709551557ULL));  // the largest 64-bit prime
    EXPECT_FALSE(IsPrime(std::numeric_limits<std::uint64_t>::max()));
}

TEST(IsPrimeNumber, OnlyWholeNumbersFromTwoUp) {
    constexpr double kInf = std::numeric_limits<double>::infinity();
    struct Case {
        double x;
        bool prime;
    };
    const Case cases[] = {
        {2, true},   {3, true},   {97, true},  {0, false},  {1, false},  {4, false},
        {-7, false}, {-2, false}, {2.5, false}, {-0.0, false}, {1e-320, false},
        {kInf, false}, {-kInf, false}, {9007199254740881.0, true},
        {9007199254740992.0, false},  // 2^53 and everything above are even
        {1e300, false}, {8589934583.5, false},
    };
    for (const Case& c : cases) EXPECT_EQ(IsPrimeNumber(c.x), c.prime) << c.x;
}

}  // namespace
}  // namespace prime
