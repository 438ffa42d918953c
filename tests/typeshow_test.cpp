// typeshow run as a real process.
#include <gtest/gtest.h>

#include <array>

#include "program_texts.h"
#include "transcript.h"

namespace {

using namespace transcript;
using namespace texts::typeshow;

// Runs typeshow as a child process, feeding it answers on standard input and comparing its output,
// report and exit with what is expected. One table covers runs that reach the end, where the three
// result lines are spliced into the program's full text. A second covers runs that stop, where the
// output must break off at the prompt whose answer failed. Between them a single short run checks
// what happens when input ends early.
const std::string kProgram = TYPESHOW_PATH;
std::string Answers(const std::array<const char*, 6>& answers) {
    std::string input;
    for (const char* a : answers) input += std::string(a) + "\r\n";
    // The extra empty line answers the pause at the program's end, which skips one more line after
    // the six answers.
    return input + "\r\n";
}

TEST(Typeshow, ResultLines) {
    struct Case {
        std::array<const char*, 6> answers;
        const char* integers;
        // The values in exponent form, with 14 decimals; x has passed through a double, y stays
        // extended and z is a whole number.
        const char* held;
        const char* fixed;
    };
    // Halves stored in z go to the even neighbour: 2.5 gives 2, 3.5 gives 4 and -2.5 gives -2.
    // Only the first word of an answer is read, so "7 8" gives 7 and the 8 is skipped with its
    // line. For a, 300 - 256 leaves 44.
    const Case cases[] = {
        {{"200", "-5", "10000000000", "1.5", "2.5", "3"},
         "a=200 b=-5 c=10000000000",
         "x= 1.50000000000000E+0000 y= 2.50000000000000E+0000 z= 3.00000000000000E+0000",
         "x=1.500 y=2.500 z=3.000"},
        // byte keeps the low 8 bits; hexadecimal words
        {{"256", "$7FFFFFFF", "-$1", "0", "0", "2.5"},
         "a=0 b=2147483647 c=-1",
         "x= 0.00000000000000E+0000 y= 0.00000000000000E+0000 z= 2.00000000000000E+0000",
         "x=0.000 y=0.000 z=2.000"},
        {{"-1", "-2147483648", "-9223372036854775808", "0", "0", "3.5"},
         "a=255 b=-2147483648 c=-9223372036854775808",
         "x= 0.00000000000000E+0000 y= 0.00000000000000E+0000 z= 4.00000000000000E+0000",
         "x=0.000 y=0.000 z=4.000"},
        {{"300", "0", "0", "0", "0", "-2.5"},
         "a=44 b=0 c=0",
         "x= 0.00000000000000E+0000 y= 0.00000000000000E+0000 z=-2.00000000000000E+0000",
         "x=0.000 y=0.000 z=-2.000"},
        {{"$FF", "0", "0", "0", "0", "9223372036854775807"},
         "a=255 b=0 c=0",
         "x= 0.00000000000000E+0000 y= 0.00000000000000E+0000 z= 9.22337203685478E+0018",
         "x=0.000 y=0.000 z=9223372036854775810.000"},
        // x keeps only a double's precision
        {{"0", "0", "0", "1.00000000000005497", "1.00000000000005497", "0"},
         "a=0 b=0 c=0",
         "x= 1.00000000000006E+0000 y= 1.00000000000005E+0000 z= 0.00000000000000E+0000",
         "x=1.000 y=1.000 z=0.000"},
        // a comp has no negative zero
        {{"0", "0", "0", "-0", "-0", "-0"},
         "a=0 b=0 c=0",
         "x=-0.00000000000000E+0000 y=-0.00000000000000E+0000 z= 0.00000000000000E+0000",
         "x=-0.000 y=-0.000 z=0.000"},
        // beyond real but within extended; infinities
        {{"0", "0", "0", "1e6000", "1e400", "0"},
         "a=0 b=0 c=0",
         "x=                   +Inf y= 1.00000000000000E+0400 z= 0.00000000000000E+0000",
         "x=+Inf y= 1.0E+0400 z=0.000"},
        {{"7 8", "9 10", "11 12", "-1e6000 1", "1e6000 2", "13 14"},
         "a=7 b=9 c=11",
         "x=                   -Inf y=                   +Inf z= 1.30000000000000E+0001",
         "x=-Inf y=+Inf z=13.000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answers[0] + std::string(" ") + c.answers[5]);
        const auto r = RunProgram(kProgram, Answers(c.answers));
        EXPECT_TRUE(RanToEnd(r, FullRun(c.integers, c.held, c.fixed)));
    }
}

// The remaining five reads find no text and yield zero rather than an error, and the closing pause
// returns at once.
TEST(Typeshow, EndOfInputGivesZerosAndNoWait) {
    const auto r = RunProgram(kProgram, "5\n");
    EXPECT_TRUE(RanToEnd(r, FullRun("a=5 b=0 c=0",
                                    "x= 0.00000000000000E+0000 y= 0.00000000000000E+0000 z= 0.00000000000000E+0000",
                                    "x=0.000 y=0.000 z=0.000")));
}

TEST(Typeshow, Failures) {
    struct Case {
        std::array<const char*, 6> answers;
        // Index from 0 of the prompt whose answer fails. The expected output depends on this index
        // alone, so the answers before it stay "0": from 3 on, the integer results are already
        // printed.
        int stopped_at;
        const char* kind;
        const char* message;
    };
    const char* kInvalidInput = "Invalid numeric input";
    const char* kInvalidOp = "Invalid floating point operation";
    const char* kOverflow = "Floating point overflow";
    // The answer for a is read as a 32-bit integer before it is narrowed, so it fails at
    // 2147483648, not at 256. For z, 12345678901234567890 exceeds the 64-bit limit and the store
    // faults first, while 123 fits, so "123x" gets as far as the input check.
    const Case cases[] = {
        {{"abc", "0", "0", "0", "0", "0"}, 0, "EInOutError", kInvalidInput},
        {{"2147483648", "0", "0", "0", "0", "0"}, 0, "EInOutError", kInvalidInput},
        {{"0", "2147483648", "0", "0", "0", "0"}, 1, "EInOutError", kInvalidInput},
        {{"0", "0", "9223372036854775808", "0", "0", "0"}, 2, "EInOutError", kInvalidInput},
        {{"0", "0", "0", "1.5x", "0", "0"}, 3, "EInOutError", kInvalidInput},
        {{"0", "0", "0", "1e400", "0", "0"}, 3, "EOverflow", kOverflow},
        {{"0", "0", "0", "0", "1e5000", "0"}, 4, "EOverflow", kOverflow},
        {{"0", "0", "0", "0", "0", "9223372036854775808"}, 5, "EInvalidOp", kInvalidOp},
        {{"0", "0", "0", "0", "0", "1e6000"}, 5, "EInvalidOp", kInvalidOp},
        // The invalid word's leading digits are rounded into z before the check.
        {{"0", "0", "0", "0", "0", "12345678901234567890x"}, 5, "EInvalidOp", kInvalidOp},
        {{"0", "0", "0", "0", "0", "123x"}, 5, "EInOutError", kInvalidInput},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stopped_at);
        const auto r = RunProgram(kProgram, Answers(c.answers));
        EXPECT_EQ(r.out, OutputUpToPrompt(c.stopped_at));
        EXPECT_TRUE(StoppedWith(r, c.kind, c.message));
    }
}

}  // namespace
