// piecewise run as a real process.
#include <gtest/gtest.h>

#include "program_texts.h"
#include "transcript.h"

namespace {

using namespace transcript;
using texts::piecewise::kPrompt;

const std::string kProgram = PIECEWISE_PATH;

TEST(Piecewise, ResultLines) {
    struct Case {
        const char* answer;
        const char* line;
    };
    const Case cases[] = {
        {"-2", "y=-10.83"},        // x = -2 takes the first branch
        {"-2.0001", "y=-6.50"},    // just below it, the second
        {"-3", "y=-6.00"},
        {"-4", "y=-10.83"},
        {"0", "y=0.00"},
        {"1", "y=6.78"},
        {"-1", "y=-4.60"},
        {"0.5", "y=3.64"},
        {"-0.5", "y=-0.67"},
        {"10", "y=60.97"},
        {"-10", "y=-32.37"},
        {"2", "y=12.88"},          // exactly 12.875: a dropped 5 rounds up
        {"-2.25", "y=-9.38"},
        {"-0.0004", "y=-0.00"},    // negative, rounds to zero: keeps its sign
        {"-0", "y=-0.00"},
        {"1e40", "y= 6.0E+0040"},  // beyond 2^120: the scientific form
        {"-1e40", "y=-3.5E+0040"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        const auto r = RunProgram(kProgram, std::string(c.answer) + "\r\n\r\n");
        EXPECT_TRUE(RanToEnd(r, kPrompt + "\r\n" + c.line + "\r\n"));
    }
}

TEST(Piecewise, EndOfInputReadsZero) {
    EXPECT_TRUE(RanToEnd(RunProgram(kProgram, ""), kPrompt + "\r\ny=0.00\r\n"));
}

TEST(Piecewise, FaultsStopBeforeAnyPartOfTheResultLine) {
    struct Case {
        const char* answer;
        const char* kind;
        const char* message;
    };
    const Case cases[] = {
        {"-2.5", "EZeroDivide", "Floating point division by zero"},
        {"-0.2857142857142857", "EZeroDivide", "Floating point division by zero"},
        {"1e308", "EOverflow", "Floating point overflow"},   // z overflows
        {"4e307", "EOverflow", "Floating point overflow"},   // y overflows
        {"-1e308", "EOverflow", "Floating point overflow"},
        {"1e6000", "EInvalidOp", "Invalid floating point operation"},
        {"-1e6000", "EInvalidOp", "Invalid floating point operation"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        const auto r = RunProgram(kProgram, std::string(c.answer) + "\r\n\r\n");
        EXPECT_EQ(r.out, kPrompt + "\r\n");
        EXPECT_TRUE(StoppedWith(r, c.kind, c.message));
    }
}

TEST(Piecewise, EachFaultingOperationReportsItsOwnPlace) {
    // The store of z, the store of y and the division are three places of
    // the program; a fault at each reports its own location, and the same
    // place the same location whatever the value.
    const auto location = [](const char* answer) {
        return transcript::ReportLocation(RunProgram(kProgram, std::string(answer) + "\n").err);
    };
    const std::string store_z = location("1e308"), store_y = location("-1e308"), division = location("-2.5");
    EXPECT_NE(store_z, store_y);
    EXPECT_NE(store_z, division);
    EXPECT_NE(store_y, division);
    EXPECT_EQ(store_z, location("1.5e308"));
    EXPECT_EQ(store_y, location("-1.5e308"));
}

TEST(Piecewise, AnswerFailures) {
    struct Case {
        const char* answer;
        const char* kind;
        const char* message;
    };
    const Case cases[] = {
        {"abc", "EInOutError", "Invalid numeric input"},
        {"1e400", "EOverflow", "Floating point overflow"},  // beyond real when stored into x
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        const auto r = RunProgram(kProgram, std::string(c.answer) + "\r\n");
        EXPECT_EQ(r.out, kPrompt);  // not even the empty line
        EXPECT_TRUE(StoppedWith(r, c.kind, c.message));
    }
}

}  // namespace
