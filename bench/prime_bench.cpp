// The prime test on the hardest answers: the largest primes below 2^33 and
// 2^53, which need every round of the test, and composites next to them.
#include <benchmark/benchmark.h>

#include "prime.h"

namespace {

void BM_IsPrimeNumber(benchmark::State& state, double x) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(x);
        bool prime = prime::IsPrimeNumber(x);
        benchmark::DoNotOptimize(prime);
    }
}

BENCHMARK_CAPTURE(BM_IsPrimeNumber, largest_prime_below_2_33, 8589934583.0);
BENCHMARK_CAPTURE(BM_IsPrimeNumber, largest_prime_below_2_53, 9007199254740881.0);
BENCHMARK_CAPTURE(BM_IsPrimeNumber, composite_2_53_minus_1, 9007199254740991.0);
BENCHMARK_CAPTURE(BM_IsPrimeNumber, composite_2_53_minus_2_40_plus_1, 9006099743113217.0);
BENCHMARK_CAPTURE(BM_IsPrimeNumber, small_prime_97, 97.0);

}  // namespace

BENCHMARK_MAIN();
