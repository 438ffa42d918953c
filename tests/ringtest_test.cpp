// ringtest run as a real process: input bytes in, exact output bytes out.
#include <gtest/gtest.h>

#include "program_texts.h"
#include "transcript.h"

namespace {

using namespace texts::ringtest;
using transcript::RanToEnd;
using transcript::RunProgram;
using transcript::StoppedWith;

const std::string kProgram = RINGTEST_PATH;

struct Point {
    const char* input;
    bool inside;
};

TEST(Ringtest, VerdictsForPointsNearAndOnTheCircles) {
    const Point points[] = {
        {"0\r\n0\r\n\r\n", false},        // the origin
        {"0.5\r\n0\r\n\r\n", false},      // on the inner circle
        {"0\r\n-0.5\r\n\r\n", false},
        {"1\r\n0\r\n\r\n", false},        // on the outer circle
        {"0\r\n-1\r\n\r\n", false},
        {"0.5\r\n0.5\r\n\r\n", true},
        {"0.7\r\n0.7\r\n\r\n", true},
        {"0.35\r\n0.35\r\n\r\n", false},
        {"0.3\r\n0.4\r\n\r\n", true},     // 0.25 only in real arithmetic
        {"0.4\r\n-0.3\r\n\r\n", true},
        {"0.28\r\n0.96\r\n\r\n", true},   // 1 only in real arithmetic
        {"0.6\r\n0.8\r\n\r\n", false},
        {"1e200\r\n0\r\n\r\n", false},    // the square is beyond real, not extended
        {"1e-200\r\n0\r\n\r\n", false},
        {"-1e6000\r\n0\r\n\r\n", false},  // an infinite coordinate
        {"1e6000\r\n1e6000\r\n\r\n", false},
    };
    for (const Point& p : points) {
        SCOPED_TRACE(p.input);
        EXPECT_TRUE(RanToEnd(RunProgram(kProgram, p.input), FullRun(p.inside)));
    }
}

TEST(Ringtest, AnswerLinesAndEndsOfInput) {
    struct Case {
        std::string input;
        bool inside;
    };
    const Case cases[] = {
        {"0.3 0.4\n0.4\n", true},            // the rest of the first line is discarded
        {"\n\n  0.3\n\t0.4\n", true},        // empty lines and blanks before a word
        {"0.3\r0.9\n0.4\n", true},           // a CR alone does not end the line
        {"0.3\n0.4", true},                  // the last word ended by end of input
        {"0.3\n0.4\x1A\n0.9\n", true},       // 0x1A ends input for good
        {"0.5\x1A" "0.5\n", false},          // ... also inside the first answer: y reads as 0
        {"", false},                         // no input at all: the origin
        {"0.3\n", false},                    // input ends before y
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(transcript::Escaped(c.input));
        EXPECT_TRUE(RanToEnd(RunProgram(kProgram, c.input), FullRun(c.inside)));
    }
}

TEST(Ringtest, FailuresStopWithTheReport) {
    struct Case {
        const char* input;
        std::string out;
        const char* kind;
        const char* message;
    };
    const char* kInvalidInput = "Invalid numeric input";
    const char* kOverflow = "Floating point overflow";
    const Case cases[] = {
        {"abc\n0.4\n", kPromptX, "EInOutError", kInvalidInput},
        {"0.3\n0.4x\n", kPromptX + kPromptY, "EInOutError", kInvalidInput},
        {"-\n", kPromptX, "EInOutError", kInvalidInput},
        {"1,5\n", kPromptX, "EInOutError", kInvalidInput},
        {"1e400\n0.4\n", kPromptX, "EOverflow", kOverflow},  // beyond real: the store overflows
        {"0.3\n-1e400\n", kPromptX + kPromptY, "EOverflow", kOverflow},
        {"2e4932\n", kPromptX, "EOverflow", kOverflow},       // beyond extended: the read overflows
        {"1e5000 trailing\n", kPromptX, "EOverflow", kOverflow},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        const auto r = RunProgram(kProgram, c.input);
        EXPECT_EQ(r.out, c.out);
        EXPECT_TRUE(StoppedWith(r, c.kind, c.message));
    }
}

TEST(Ringtest, ReportLocationsTellTheFailuresApart) {
    // Each place that stops the program reports its own location; the same
    // place reports the same location on every run.
    const auto bad_x = RunProgram(kProgram, "abc\n");
    const auto bad_y = RunProgram(kProgram, "0\nabc\n");
    const auto bad_x_again = RunProgram(kProgram, "xyz\n");
    const auto overflow = RunProgram(kProgram, "1e400\n");
    const auto location = transcript::ReportLocation;
    EXPECT_EQ(location(bad_x.err), location(bad_x_again.err));
    EXPECT_NE(location(bad_x.err), location(bad_y.err));
    EXPECT_NE(location(bad_x.err), location(overflow.err));
}

TEST(Ringtest, FaultsOfTheSurroundings) {
    using transcript::ClosedInputMessage;
    using transcript::ClosedOutputPipeMessage;
    using transcript::Input;
    using transcript::Options;
    using transcript::Output;

    // Output into a closed pipe: reported, not killed by a signal. The prompt
    // waits in the buffer, so the failure shows at the end of the run.
    auto r = RunProgram(kProgram, "0.3\n0.4\n\n", Options{Input::Bytes, Output::ClosedPipe});
    EXPECT_TRUE(StoppedWith(r, "EInOutError", ClosedOutputPipeMessage()));

    // A failed write of pending output inside the failure stop replaces the
    // failure being reported.
    r = RunProgram(kProgram, "abc\n", Options{Input::Bytes, Output::ClosedPipe});
    EXPECT_TRUE(StoppedWith(r, "EInOutError", ClosedOutputPipeMessage()));

    // Standard input closed: the read fails with the system's number.
    r = RunProgram(kProgram, "", Options{Input::Closed, Output::Capture});
    EXPECT_EQ(r.out, kPromptX);
    EXPECT_TRUE(StoppedWith(r, "EInOutError", ClosedInputMessage()));
    // A full disk and a directory as standard input: posix_surroundings_test.cpp.
}

}  // namespace
