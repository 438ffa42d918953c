// The programs under hostile surroundings that every system can set up:
// broken outputs, a closed input, odd and enormous inputs. Every run ends
// with status 0, or with the exact report and status 1, and loses nothing
// written before the failure. What only POSIX can set up is in
// posix_surroundings_test.cpp.
#include <gtest/gtest.h>

#include <string>

#include "program_texts.h"
#include "transcript.h"

namespace {

using namespace transcript;
using texts::ringtest::FullRun;

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kMeasuresMemory = false;  // the sanitizer's own shadow memory dominates
#else
constexpr bool kMeasuresMemory = true;
#endif
constexpr long kMemoryLimitKib = 8 * 1024;
constexpr std::size_t kGiB = std::size_t{1} << 30;

// The memory `program` took for the run `r`. Under an emulator (a cross
// build) the process measured is the emulator, whose own memory comes
// first: what it takes for a short run of the same program comes off, so
// the limit holds for what the long input added.
long ProgramMemoryKib(const Result& r, const std::string& program) {
    if (!Emulated()) return r.max_rss_kib;
    return r.max_rss_kib - RunProgram(program, "\n").max_rss_kib;
}

TEST(Surroundings, AGibibyteAnswerLineIsSkippedInConstantMemory) {
    const auto r = RunStreaming(RINGTEST_PATH, "0.3 ", 'x', kGiB, "\n0.4\n\n");
    EXPECT_TRUE(RanToEnd(r, FullRun(true)));
    if (kMeasuresMemory) {
        EXPECT_LT(ProgramMemoryKib(r, RINGTEST_PATH), kMemoryLimitKib);
    }
}

TEST(Surroundings, AGibibyteOfBlanksBeforeAnAnswerIsSkippedInConstantMemory) {
    // The blank skip runs over whole buffers: the answer after them is
    // still found, and nothing of the blanks is kept.
    const auto r = RunStreaming(RINGTEST_PATH, "", '\t', kGiB, "0.3\n0.4\n\n");
    EXPECT_TRUE(RanToEnd(r, FullRun(true)));
    if (kMeasuresMemory) {
        EXPECT_LT(ProgramMemoryKib(r, RINGTEST_PATH), kMemoryLimitKib);
    }
}

TEST(Surroundings, AGibibyteWordIsCutAtItsLimitInConstantMemory) {
    // Only the first 64 digits count: x is about 1.1e63, far outside.
    auto r = RunStreaming(RINGTEST_PATH, "", '1', kGiB, "\n0\n\n");
    EXPECT_TRUE(RanToEnd(r, FullRun(false)));
    if (kMeasuresMemory) {
        EXPECT_LT(ProgramMemoryKib(r, RINGTEST_PATH), kMemoryLimitKib);
    }

    // An integer word: 32 bytes of zeros count, and the rest is discarded.
    r = RunStreaming(TYPESHOW_PATH, "", '0', kGiB, "7\n1\n2\n3\n4\n5\n\n");
    EXPECT_NE(r.out.find("a=0 b=1 c=2"), std::string::npos);
    EXPECT_EQ(r.status, 0);
    if (kMeasuresMemory) {
        EXPECT_LT(ProgramMemoryKib(r, TYPESHOW_PATH), kMemoryLimitKib);
    }
}

TEST(Surroundings, OddInputBytes) {
    struct Case {
        std::string input;
        bool inside;
    };
    const Case cases[] = {
        {"\x1A", false},                                      // only the end-of-file byte
        {"\x1A\x1A\x1A", false},
        {std::string("0.3\0" "0.9\n0.4\n", 12), true},        // NUL is a blank: ends the word
        {std::string("\0\0 0.3\n\0" "0.4\0\n", 14), true},
        {std::string("0\0.3\n0.4\n", 9), false},              // x is 0; the rest of its line is skipped
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Escaped(c.input));
        EXPECT_TRUE(RanToEnd(RunProgram(RINGTEST_PATH, c.input), FullRun(c.inside)));
    }
    // NUL inside what would be a word splits it: '4\02' is 4 and then '2'.
    const auto r = RunProgram(PRIMETEST_PATH, std::string("4\0" "2\n", 4));
    EXPECT_EQ(r.out, Cp866("Введите значение X= \r\nчисло X - не простое\r\n"));
}

TEST(Surroundings, BrokenOutputs) {
    // Closed before the first prompt: the prompt waits in the buffer, and the
    // first write that fails is reported.
    for (const texts::WholeRun& c : texts::kWholeRuns) {
        SCOPED_TRACE(c.program);
        const auto r = RunProgram(c.program, c.input, Options{Input::Bytes, Output::ClosedPipe});
        EXPECT_TRUE(StoppedWith(r, "EInOutError", ClosedOutputPipeMessage()));
    }
}

TEST(Surroundings, ClosedStandardInput) {
    for (const char* program : {TYPESHOW_PATH, PIECEWISE_PATH, PRIMETEST_PATH}) {
        SCOPED_TRACE(program);
        const auto r = RunProgram(program, "", Options{Input::Closed, Output::Capture});
        EXPECT_TRUE(StoppedWith(r, "EInOutError", ClosedInputMessage()));
    }
    // abstable reads only at its closing pause: the whole table comes first.
    const auto r = RunProgram(ABSTABLE_PATH, "", Options{Input::Closed, Output::Capture});
    EXPECT_EQ(r.out.size(), 258u);
    EXPECT_TRUE(StoppedWith(r, "EInOutError", ClosedInputMessage()));
}

}  // namespace
