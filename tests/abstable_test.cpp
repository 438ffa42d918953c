// abstable run as a real process.
#include <gtest/gtest.h>

#include "program_texts.h"
#include "transcript.h"

namespace {

using namespace transcript;

const std::string kProgram = ABSTABLE_PATH;

// Y is |X + 3| for X from -10 to 10 in steps of 2, so -4 and -2 both give 1.00. X is padded to
// four characters; -10.0 takes five and shifts its row by one.
const std::string kTable =
    "\r\n"
    "  X    |    Y\r\n"
    "_______________\r\n"
    "\r\n"
    "-10.0   |   7.00\r\n"
    "-8.0   |   5.00\r\n"
    "-6.0   |   3.00\r\n"
    "-4.0   |   1.00\r\n"
    "-2.0   |   1.00\r\n"
    " 0.0   |   3.00\r\n"
    " 2.0   |   5.00\r\n"
    " 4.0   |   7.00\r\n"
    " 6.0   |   9.00\r\n"
    " 8.0   |  11.00\r\n"
    "10.0   |  13.00\r\n"
    "\r\n" +
    texts::kSignOff;

TEST(Abstable, PrintsTheWholeTable) {
    // The table must come out the same for no input, a bare line end and more than one line.
    for (const char* input : {"", "\n", "anything typed\r\nmore\n"}) {
        SCOPED_TRACE(input);
        const auto r = RunProgram(kProgram, input);
        EXPECT_TRUE(RanToEnd(r, kTable));
        // 226 bytes for the lines spelled out in kTable and 32 for the sign-off.
        EXPECT_EQ(r.out.size(), 258u);
    }
}

TEST(Abstable, AFailedWriteStopsAtTheEndOfItsLine) {
    const auto r = RunProgram(kProgram, "\n", Options{Input::Bytes, Output::ClosedPipe});
    EXPECT_TRUE(StoppedWith(r, "EInOutError", ClosedOutputPipeMessage()));
    // A full disk: posix_surroundings_test.cpp.
}

}  // namespace
