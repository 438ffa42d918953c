// abstable run as a real process.
#include <gtest/gtest.h>

#include "transcript.h"

namespace {

using namespace transcript;

const std::string kProgram = ABSTABLE_PATH;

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
    Cp866("Работу выполнила Ардовина А.А.\r\n");

TEST(Abstable, PrintsTheWholeTable) {
    for (const char* input : {"", "\n", "anything typed\r\nmore\n"}) {
        SCOPED_TRACE(input);
        const auto r = RunProgram(kProgram, input);
        EXPECT_EQ(r.out, kTable);
        EXPECT_EQ(r.out.size(), 258u);
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(r.status, 0);
    }
}

TEST(Abstable, AFailedWriteStopsAtTheEndOfItsLine) {
    auto r = RunProgram(kProgram, "\n", Options{Input::Bytes, Output::ClosedPipe});
    EXPECT_TRUE(StoppedWith(r, "EInOutError", "I/O error 32"));

    r = RunProgram(kProgram, "\n", Options{Input::Bytes, Output::DevFull});
    EXPECT_TRUE(StoppedWith(r, "EInOutError", "Disk full"));
}

}  // namespace
