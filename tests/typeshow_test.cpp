// typeshow run as a real process.
#include <gtest/gtest.h>

#include <array>

#include "transcript.h"

namespace {

using namespace transcript;

const std::string kProgram = TYPESHOW_PATH;
const std::array<std::string, 6> kPrompts = {
    Cp866("введите значение в переменную a из диапазона типа byte="),
    Cp866("введите значение в переменную b из диапазона типа integer="),
    Cp866("введите значение в переменную c из диапазона типа int64="),
    Cp866("введите значение в переменную x типа real="),
    Cp866("введите значение в переменную y из диапазона типа extended="),
    Cp866("введите значение в переменную z из диапазона типа comp="),
};
const std::string kIntegers = Cp866("Вывод целых чисел в формате хрянения в памяти\r\n");
const std::string kRealsHeld = Cp866("Вывод вещественных чисел в формате хранения в памяти\r\n");
const std::string kRealsFixed = Cp866("Вывод вещественных чисел с заданной точностью\r\n");
const std::string kSignOff = Cp866("Работу выполнила Ардовина А.А.\r\n");

// The whole output of a run whose three result lines are these.
std::string FullRun(const std::string& integers, const std::string& held, const std::string& fixed) {
    return kPrompts[0] + kPrompts[1] + kPrompts[2] + "\r\n" + kIntegers + integers + "\r\n\r\n" +
           kPrompts[3] + kPrompts[4] + kPrompts[5] + "\r\n" + kRealsHeld + held + "\r\n\r\n" +
           kRealsFixed + fixed + "\r\n" + kSignOff;
}

// The output of a run stopped at answer n (0 = a, 5 = z): everything up to
// and including that answer's prompt.
std::string OutputUpToPrompt(int n, const std::string& integers = "a=0 b=0 c=0") {
    std::string out;
    for (int i = 0; i <= n; ++i) {
        if (i == 3) out += "\r\n" + kIntegers + integers + "\r\n\r\n";
        out += kPrompts[i];
    }
    return out;
}

std::string Answers(const std::array<const char*, 6>& answers) {
    std::string input;
    for (const char* a : answers) input += std::string(a) + "\r\n";
    return input + "\r\n";
}

TEST(Typeshow, ResultLines) {
    struct Case {
        std::array<const char*, 6> answers;
        const char* integers;
        const char* held;
        const char* fixed;
    };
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
        EXPECT_EQ(r.out, FullRun(c.integers, c.held, c.fixed));
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(r.status, 0);
    }
}

TEST(Typeshow, EndOfInputGivesZerosAndNoWait) {
    const auto r = RunProgram(kProgram, "5\n");
    EXPECT_EQ(r.out, FullRun("a=5 b=0 c=0",
                             "x= 0.00000000000000E+0000 y= 0.00000000000000E+0000 z= 0.00000000000000E+0000",
                             "x=0.000 y=0.000 z=0.000"));
    EXPECT_EQ(r.status, 0);
}

TEST(Typeshow, Failures) {
    struct Case {
        std::array<const char*, 6> answers;
        int stopped_at;
        const char* kind;
        const char* message;
    };
    const char* kInvalidInput = "Invalid numeric input";
    const char* kInvalidOp = "Invalid floating point operation";
    const char* kOverflow = "Floating point overflow";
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
