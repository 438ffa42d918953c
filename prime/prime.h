// primetest's decision: whether a number is prime, decided exactly.
//
// The exercise divides in floating point by every divisor up to X/3, which
// takes billions of divisions near 2^53 and, with a 32-bit divisor, cannot
// reach the divisors of the largest answers at all. Every answer that can be
// prime is a whole number below 2^53, so it is decided exactly with 64-bit
// integers instead: the verdict of a complete trial division, at once.
//
//   IsPrimeNumber(97) -> true;  IsPrimeNumber(91) -> false (7 * 13)
//   IsPrimeNumber(1), IsPrimeNumber(2.5), IsPrimeNumber(-7) -> false
#pragma once

#include <cstdint>

namespace prime {

// Whether n is prime, for every 64-bit n (deterministic Miller-Rabin with
// the first twelve primes as bases).
bool IsPrime(std::uint64_t n);

// Whether a double is a prime: a whole number X >= 2 that is prime. 1, 0,
// negative, non-whole, infinite and NaN values are not; every double from
// 2^53 up is even. Never raises an arithmetic fault.
bool IsPrimeNumber(double x);

}  // namespace prime
