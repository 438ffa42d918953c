// The harness's own oracles: a report is recognised exactly, a normal end
// is told from every other, and code page 866 texts are the programs' bytes.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "transcript.h"

namespace {

using namespace transcript;

TEST(Harness, TheReportIsRecognisedExactly) {
    const std::string kind = "EOverflow", program = "ringtest", message = "Floating point overflow";
    struct Case {
        std::string report;
        bool is_report;
    };
    const Case cases[] = {
        {"Exception EOverflow in module ringtest at 0040A1F3.\r\nFloating point overflow.\r\n\r\n", true},
        {"Exception EOverflow in module ringtest at 0040a1f3.\r\nFloating point overflow.\r\n\r\n", false},
        {"Exception EOverflow in module ringtest at 0040A1F.\r\nFloating point overflow.\r\n\r\n", false},
        {"Exception EOverflow in module ringtest at 0040A1F3.\r\nFloating point overflow.\r\n", false},
        {"Exception EOverflow in module ringtest at 0040A1F3.\nFloating point overflow.\n\n", false},
        {"Exception EInvalidOp in module ringtest at 0040A1F3.\r\nFloating point overflow.\r\n\r\n", false},
        {"Exception EOverflow in module piecewise at 0040A1F3.\r\nFloating point overflow.\r\n\r\n", false},
        {"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Escaped(c.report));
        EXPECT_EQ(IsReport(c.report, kind, program, message), c.is_report);
    }
}

TEST(Harness, ANormalEndIsToldFromEveryOther) {
    Result r;
    r.program = "ringtest";
    r.status = 0;
    r.out = "x=\r\n";
    EXPECT_TRUE(RanToEnd(r, "x=\r\n"));
    EXPECT_FALSE(RanToEnd(r, "x=\n"));
    EXPECT_FALSE(RanToEnd(r, "x=\r\n\r\n"));
    r.err = "Exception EInOutError in module ringtest at 00001234.\r\nDisk full.\r\n\r\n";
    EXPECT_FALSE(RanToEnd(r, "x=\r\n"));
    r.status = 1;
    EXPECT_FALSE(RanToEnd(r, "x=\r\n"));
    EXPECT_TRUE(StoppedWith(r, "EInOutError", "Disk full"));
    r.err.clear();
    EXPECT_FALSE(RanToEnd(r, "x=\r\n"));
    EXPECT_FALSE(StoppedWith(r, "EInOutError", "Disk full"));
}

TEST(Harness, CodePage866Texts) {
    // The letters move to where code page 866 has them; ASCII stays.
    EXPECT_EQ(Cp866("Работу"), "\x90\xA0\xA1\xAE\xE2\xE3");
    EXPECT_EQ(Cp866("Ёё x=1\r\n"), "\xF0\xF1 x=1\r\n");
    EXPECT_EQ(Utf8FromCp866("\x80\xAF\xE0\xEF\xFC"), "Апря№");
    EXPECT_THROW(Cp866("€"), std::invalid_argument);     // not in code page 866
    EXPECT_THROW(Cp866("\xD0"), std::invalid_argument);  // cut in the middle of a character
    EXPECT_EQ(Escaped(std::string("a\\\r\n\x8E\0", 6)), "a\\\\\\r\\n\\x8E\\x00");
    // A file name as a Windows report shows it: what code page 866 lacks is "?".
    EXPECT_EQ(ShownInCp866("кольцо.exe"), "\xAA\xAE\xAB\xEC\xE6\xAE.exe");
    EXPECT_EQ(ShownInCp866("ring€test.exe"), "ring?test.exe");
    EXPECT_EQ(ShownInCp866("\xF0\x9F\x98\x80.exe"), "?.exe");  // one character beyond the basic plane
    EXPECT_THROW(ShownInCp866("\xD0"), std::invalid_argument);
}

}  // namespace
