// primetest run as a real process.
#include <gtest/gtest.h>

#include "transcript.h"

namespace {

using namespace transcript;

// Runs primetest as a separate process, feeds it one answer per run and checks what it writes
// against texts held in code page 866. An accepted answer must give the prompt, a line end and one
// of two verdicts; a rejected one must leave the prompt alone and stop with a given kind and
// message.
const std::string kProgram = PRIMETEST_PATH;
const std::string kPrompt = Cp866("Введите значение X= ");
const std::string kPrime = Cp866("число X - простое\r\n");
const std::string kNotPrime = Cp866("число X - не простое\r\n");

TEST(Primetest, Verdicts) {
    struct Case {
        const char* answer;
        bool prime;
    };
    const Case cases[] = {
        {"2", true}, {"0", false}, {"4", false}, {"100", false}, {"3", true}, {"5", true},
        {"7", true}, {"9", false}, {"25", false}, {"91", false}, {"97", true},
        {"2.0", true}, {"2.0000000000000001", true},      // rounds to 2 as a real
        {"9007199254740993", false},                      // held as 2^53, which is even
        {"13 and more text", true},
        {"1", false}, {"-7", false}, {"-2", false}, {"2.5", false},
        {"1e6000", false}, {"-1e6000", false}, {"-0", false},
        {"9007199254740881", true},                       // the largest prime below 2^53
        {"9007199254740991", false},                      // 2^53 - 1 = 6361 * 69431 * 20394401
        {"9006099743113217", false},                      // 2^53 - 2^40 + 1
        {"8589934583", true},                             // the largest prime below 2^33
        {"8589934591", false},                            // 2^33 - 1
        {"6442450967", true},                             // a prime above 6442450944
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        // The first line end closes the answer; the second supplies an empty line after it, so
        // "97" is sent as "97\r\n\r\n".
        const auto r = RunProgram(kProgram, std::string(c.answer) + "\r\n\r\n");
        EXPECT_TRUE(RanToEnd(r, kPrompt + "\r\n" + (c.prime ? kPrime : kNotPrime)));
    }
}

TEST(Primetest, EndOfInputReadsZero) {
    // With no input there is nothing to echo, yet a line end is still expected between prompt and
    // verdict. The verdict matches that for "0" above.
    EXPECT_TRUE(RanToEnd(RunProgram(kProgram, ""), kPrompt + "\r\n" + kNotPrime));
}

TEST(Primetest, Failures) {
    struct Case {
        const char* answer;
        const char* kind;
        const char* message;
    };
    // Size alone does not decide failure: "1e400" must stop the program, while the larger "1e6000"
    // in Verdicts must end normally as not prime.
    const Case cases[] = {
        {"seven", "EInOutError", "Invalid numeric input"},
        {"1e400", "EOverflow", "Floating point overflow"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        const auto r = RunProgram(kProgram, std::string(c.answer) + "\r\n");
        // Exact equality also rules out a line end or verdict after the prompt.
        EXPECT_EQ(r.out, kPrompt);
        EXPECT_TRUE(StoppedWith(r, c.kind, c.message));
    }
}

}  // namespace
