// The programs under hostile surroundings that every system can set up:
// broken outputs, a closed input, odd and enormous inputs. Every run ends
// with status 0, or with the exact report and status 1, and loses nothing
// written before the failure. What only POSIX can set up is in
// posix_surroundings_test.cpp.
#include <gtest/gtest.h>

#include <string>

#include "program_texts.h"
#include "report_checks.h"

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

// An enormous input streamed through a pipe: `head`, a gibibyte of `fill`,
// `tail`. The run ends as it would with a short input, in constant memory.
struct Gibibyte {
    const char* name;
    const char* program;
    const char* head;
    char fill;
    const char* tail;
    std::string out;   // the whole output, or with `exact` false a part of it
    bool exact = true;
};

void PrintTo(const Gibibyte& c, std::ostream* os) { *os << c.name; }

class GibibyteInput : public testing::TestWithParam<Gibibyte> {};

TEST_P(GibibyteInput, EndsAsAShortOneInConstantMemory) {
    const Gibibyte& c = GetParam();
    const auto r = RunStreaming(c.program, c.head, c.fill, kGiB, c.tail);
    if (c.exact) {
        EXPECT_TRUE(RanToEnd(r, c.out));
    } else {
        EXPECT_NE(r.out.find(c.out), std::string::npos);
        EXPECT_EQ(r.status, 0);
    }
    if (kMeasuresMemory) {
        EXPECT_LT(ProgramMemoryKib(r, c.program), kMemoryLimitKib);
    }
}

INSTANTIATE_TEST_SUITE_P(Surroundings, GibibyteInput, testing::Values(
    // The rest of an answer line is skipped.
    Gibibyte{"AnswerLine", RINGTEST_PATH, "0.3 ", 'x', "\n0.4\n\n", FullRun(true)},
    // The blank skip runs over whole buffers: the answer after them is
    // still found, and nothing of the blanks is kept.
    Gibibyte{"BlanksBeforeAnAnswer", RINGTEST_PATH, "", '\t', "0.3\n0.4\n\n", FullRun(true)},
    // Only the first 64 digits count: x is about 1.1e63, far outside.
    Gibibyte{"RealWordCutAtItsLimit", RINGTEST_PATH, "", '1', "\n0\n\n", FullRun(false)},
    // An integer word: 32 bytes of zeros count, and the rest is discarded.
    Gibibyte{"IntegerWordCutAtItsLimit", TYPESHOW_PATH, "", '0', "7\n1\n2\n3\n4\n5\n\n", "a=0 b=1 c=2", false}),
    [](const testing::TestParamInfo<Gibibyte>& row) { return std::string(row.param.name); });

TEST(Surroundings, BrokenOutputs) {
    // Closed before the first prompt: the prompt waits in the buffer, and the
    // first write that fails is reported.
    for (const texts::WholeRun& c : texts::WholeRuns()) {
        SCOPED_TRACE(c.program);
        const auto r = RunProgram(c.program, c.input, Options{Input::Bytes, Output::ClosedPipe});
        EXPECT_TRUE(StoppedWith(r, "EInOutError", ClosedOutputPipeMessage()));
    }
    // A failed write of pending output inside the failure stop replaces the
    // failure being reported.
    const auto r = RunProgram(RINGTEST_PATH, "abc\n", Options{Input::Bytes, Output::ClosedPipe});
    EXPECT_TRUE(StoppedWith(r, "EInOutError", ClosedOutputPipeMessage()));
}

TEST(Surroundings, ClosedStandardInput) {
    if (!ProgramsSeeAClosedInput()) GTEST_SKIP() << "the host of these programs opens a closed input on /dev/null";
    // The read fails with the system's number, after the first prompt.
    for (const char* program : {TYPESHOW_PATH, RINGTEST_PATH, PIECEWISE_PATH, PRIMETEST_PATH}) {
        SCOPED_TRACE(program);
        const auto r = RunProgram(program, "", Options{Input::Closed, Output::Capture});
        EXPECT_TRUE(StoppedWith(r, "EInOutError", ClosedInputMessage()));
    }
    EXPECT_EQ(RunProgram(RINGTEST_PATH, "", Options{Input::Closed, Output::Capture}).out, texts::ringtest::kPromptX);
    // abstable reads only at its closing pause: the whole table comes first.
    const auto r = RunProgram(ABSTABLE_PATH, "", Options{Input::Closed, Output::Capture});
    EXPECT_EQ(r.out.size(), 258u);
    EXPECT_TRUE(StoppedWith(r, "EInOutError", ClosedInputMessage()));
}

}  // namespace
