// The layer's conversions against the C library's on the same values; the
// line skip against a plain read loop that looks for the line end, and the
// blank skip before a word against a read loop that looks at nothing.
//
//   scripts/bench numbers      (or ./build/default/bin/number_bench by hand)
#include <benchmark/benchmark.h>

#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "extended_values.h"
#include "float80.h"
#include "number_text.h"
#include "number_word.h"
#include "posix_shell.h"
#include "shell.h"

namespace {

using console::extended;
using testing_support::Ext;
using testing_support::ToLongDouble;

// Finite values with random significands and magnitudes from about 1e-19
// to 1e19, half of them negative: for the layer, and the same values as the
// C library's long double.
const std::vector<extended>& Values() {
    static const std::vector<extended> values = [] {
        std::mt19937_64 random(20261215);
        std::vector<extended> v(4096);
        for (extended& x : v) {
            const std::uint64_t significand = random() | (1ULL << 63);
            const int exponent = static_cast<int>(random() % 128) - 64;  // of the value, in binary
            x = extended::FromBits(significand, static_cast<std::uint16_t>((random() & 1 ? 0x8000 : 0) | (16383 + exponent)));
        }
        return v;
    }();
    return values;
}
const std::vector<long double>& LongDoubles() {
    static const std::vector<long double> values = [] {
        std::vector<long double> v;
        for (const extended x : Values()) v.push_back(ToLongDouble(x));
        return v;
    }();
    return values;
}

// The same values as number words, in the 23-column form without its blank.
const std::vector<std::string>& Words() {
    static const std::vector<std::string> words = [] {
        std::vector<std::string> w;
        for (extended x : Values()) {
            std::string text(console::RealScientificText(x, 23).view());
            w.push_back(text.substr(text.find_first_not_of(' ')));
        }
        return w;
    }();
    return words;
}

void BM_LayerDefaultText(benchmark::State& state) {
    std::size_t i = 0;
    for (auto _ : state) {
        auto text = console::RealScientificText(Values()[i++ & 4095], 23);
        benchmark::DoNotOptimize(text);
    }
}
BENCHMARK(BM_LayerDefaultText);

void BM_SnprintfScientific(benchmark::State& state) {
    std::size_t i = 0;
    char text[64];
    for (auto _ : state) {
        std::snprintf(text, sizeof text, "%.14Le", LongDoubles()[i++ & 4095]);
        benchmark::DoNotOptimize(text);
    }
}
BENCHMARK(BM_SnprintfScientific);

void BM_LayerFixedText(benchmark::State& state) {
    std::size_t i = 0;
    for (auto _ : state) {
        auto text = console::RealFixedText(Values()[i++ & 4095], 0, 3);
        benchmark::DoNotOptimize(text);
    }
}
BENCHMARK(BM_LayerFixedText);

void BM_SnprintfFixed(benchmark::State& state) {
    std::size_t i = 0;
    char text[64];
    for (auto _ : state) {
        std::snprintf(text, sizeof text, "%.3Lf", LongDoubles()[i++ & 4095]);
        benchmark::DoNotOptimize(text);
    }
}
BENCHMARK(BM_SnprintfFixed);

void BM_LayerReadRealWord(benchmark::State& state) {
    std::size_t i = 0;
    for (auto _ : state) {
        auto value = console::ConvertRealWord(Words()[i++ & 4095]);
        benchmark::DoNotOptimize(value);
    }
}
BENCHMARK(BM_LayerReadRealWord);

void BM_Strtold(benchmark::State& state) {
    std::size_t i = 0;
    for (auto _ : state) {
        long double value = std::strtold(Words()[i++ & 4095].c_str(), nullptr);
        benchmark::DoNotOptimize(value);
    }
}
BENCHMARK(BM_Strtold);

// The software arithmetic's operations on their own (they are built in
// every build), over the same values: what the software build pays for each.
const std::vector<console::soft::Float80>& SoftValues() {
    static const std::vector<console::soft::Float80> values = [] {
        std::vector<console::soft::Float80> v;
        for (const extended x : Values()) {
            const console::ExtendedFields f = x.Fields();
            v.push_back({f.significand, static_cast<std::uint16_t>((f.negative ? 0x8000 : 0) | f.exponent)});
        }
        return v;
    }();
    return values;
}

template <console::soft::Result (*Operation)(console::soft::Float80, console::soft::Float80)>
void BM_Soft(benchmark::State& state) {
    const auto& v = SoftValues();
    std::size_t i = 0;
    for (auto _ : state) {
        auto r = Operation(v[i & 4095], v[(i + 1) & 4095]);
        ++i;
        benchmark::DoNotOptimize(r);
    }
}
BENCHMARK(BM_Soft<console::soft::Add>)->Name("BM_SoftAdd");
BENCHMARK(BM_Soft<console::soft::Mul>)->Name("BM_SoftMul");
BENCHMARK(BM_Soft<console::soft::Div>)->Name("BM_SoftDiv");

// One 16 MiB line in a memory file, read from its start on each round.
int LongLine() {
    static const int fd = [] {
        const int f = memfd_create("line", 0);
        const std::string chunk(1 << 20, 'x');
        for (int i = 0; i < 16; ++i)
            if (write(f, chunk.data(), chunk.size()) != static_cast<ssize_t>(chunk.size())) std::abort();
        if (write(f, "\n", 1) != 1) std::abort();
        return f;
    }();
    return fd;
}
constexpr std::int64_t kLineBytes = (16 << 20) + 1;

void BM_LayerSkipLine(benchmark::State& state) {
    int fd = LongLine();
    for (auto _ : state) {
        lseek(fd, 0, SEEK_SET);
        static unsigned char buffer[65536];
        // The layer's own descriptor source, as the programs read standard input.
        console::shell::Reader reader({console::shell::posix::ReadDescriptor, &fd}, buffer, sizeof buffer);
        if (reader.SkipLine().code != 0 || reader.Peek() != console::shell::Reader::kEnd) std::abort();
    }
    state.SetBytesProcessed(state.iterations() * kLineBytes);
}
BENCHMARK(BM_LayerSkipLine);

void BM_PlainReadLoop(benchmark::State& state) {
    const int fd = LongLine();
    static char buffer[65536];
    for (auto _ : state) {
        lseek(fd, 0, SEEK_SET);
        for (;;) {
            const ssize_t n = read(fd, buffer, sizeof buffer);
            if (n <= 0 || std::memchr(buffer, '\n', static_cast<std::size_t>(n)) != nullptr) break;
        }
    }
    state.SetBytesProcessed(state.iterations() * kLineBytes);
}
BENCHMARK(BM_PlainReadLoop);

// One 16 MiB line of blanks (every byte 0x00..0x20 but 0x1A, in turn)
// and a word, in a memory file.
int BlankLine() {
    static const int fd = [] {
        const int f = memfd_create("blanks", 0);
        std::string chunk;
        for (std::size_t i = 0; chunk.size() < (1 << 20); ++i)
            if (i % 0x21 != 0x1A) chunk += static_cast<char>(i % 0x21);
        for (int i = 0; i < 16; ++i)
            if (write(f, chunk.data(), chunk.size()) != static_cast<ssize_t>(chunk.size())) std::abort();
        if (write(f, "7\n", 2) != 2) std::abort();
        return f;
    }();
    return fd;
}
constexpr std::int64_t kBlankLineBytes = (16 << 20) + 2;

void BM_LayerSkipBlanks(benchmark::State& state) {
    int fd = BlankLine();
    for (auto _ : state) {
        lseek(fd, 0, SEEK_SET);
        static unsigned char buffer[65536];
        console::shell::Reader reader({console::shell::posix::ReadDescriptor, &fd}, buffer, sizeof buffer);
        char word[32];
        const console::shell::Reader::Word taken = reader.TakeWord(word, sizeof word);
        if (taken.size != 1 || word[0] != '7' || taken.error.code != 0) std::abort();
    }
    state.SetBytesProcessed(state.iterations() * kBlankLineBytes);
}
BENCHMARK(BM_LayerSkipBlanks);

// The floor: the same reads into the same buffer, and no look at the bytes.
void BM_RawReadLoop(benchmark::State& state) {
    const int fd = BlankLine();
    static char buffer[65536];
    for (auto _ : state) {
        lseek(fd, 0, SEEK_SET);
        while (read(fd, buffer, sizeof buffer) > 0) {
        }
    }
    state.SetBytesProcessed(state.iterations() * kBlankLineBytes);
}
BENCHMARK(BM_RawReadLoop);

}  // namespace

BENCHMARK_MAIN();
