// The harness's own oracles: a report is recognised exactly, a normal end
// is told from every other, and code page 866 texts are the programs' bytes.
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "transcript.h"
#include "transcript_table.h"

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

namespace {

TEST(TranscriptTable, ADialogueGivesTheInputTheOutputAndTheScreen) {
    const auto file = transcript::ParseTranscripts("p",
        "text q Вопрос=\\s\n"
        "enter \\r\\n\n"
        "case one\n"
        "dialogue {q}[1 2]\\r\\n{end}\n"
        "dialogue [\\]]\n"
        "stop EOverflow Floating point overflow\n",
        "text end Конец\\r\\n\n");
    ASSERT_EQ(file.cases.size(), 1u);
    const transcript::Transcript& t = file.cases[0];
    EXPECT_EQ(t.location, "p.txt:3");
    EXPECT_TRUE(t.typed);
    EXPECT_EQ(t.input, "1 2\r\n]\r\n");
    EXPECT_EQ(t.out, Cp866("Вопрос= \r\nКонец\r\n"));
    EXPECT_EQ(t.screen, "Вопрос= 1 2\n\r\nКонец\r\n]\n");
    EXPECT_EQ(t.answers, (std::vector<std::string>{"1 2", "]"}));
    EXPECT_EQ(t.before, (std::vector<std::string>{"Вопрос= ", "\r\nКонец\r\n", ""}));
    EXPECT_EQ(t.stop_kind, "EOverflow");
    EXPECT_EQ(t.stop_message, "Floating point overflow");
    EXPECT_EQ(file.texts.at("end"), Cp866("Конец\r\n"));
}

TEST(TranscriptTable, BytesAndTheEnterInForceForEachCase) {
    const auto file = transcript::ParseTranscripts("p",
        "case a\ndialogue x=[1]\n"
        "enter \\r\\n\n"
        "case b\ndialogue x=[1]\n"
        "case c\ninput \\x00\\x1A\\t\\s\\\\\ninput more\noutput \\{y\\}\n");
    ASSERT_EQ(file.cases.size(), 3u);
    EXPECT_EQ(file.cases[0].input, "1\n");
    EXPECT_EQ(file.cases[1].input, "1\r\n");
    const transcript::Transcript& c = file.cases[2];
    EXPECT_FALSE(c.typed);
    EXPECT_EQ(c.input, std::string("\0\x1A\t \\more", 9));
    EXPECT_EQ(c.out, "{y}");
    EXPECT_EQ(c.screen, "");
    EXPECT_FALSE(c.Stops());
}

TEST(TranscriptTable, MistakesInTheDataNameTheirLine) {
    struct Case {
        const char* text;
        const char* message;  // a part of the error
    };
    const Case cases[] = {
        {"case a\ndialogue x= \n", "p.txt:2: a blank at the end"},
        {"case a\ndialogue x=\r\n", "p.txt:2: a CR at the end"},
        {"case a\ndialogue {nothing}\n", "p.txt:2: no text named 'nothing'"},
        {"case a\ndialogue [1\n", "p.txt:1: a [ without its ]"},
        {"case a\ndialogue 1]\n", "p.txt:1: a ] without its ["},
        {"case a\ndialogue \\q\n", "p.txt:2: an unknown escape \\q"},
        {"case a\ninput \\x4\n", "p.txt:2: \\x without two hexadecimal digits"},
        {"case a\ninput \\x01\n", "p.txt:2: \\x01 and \\x02 are reserved"},
        {"case a\ninput 1\n", "p.txt:1: an input needs an output"},
        {"case a\ndialogue x\ninput 1\noutput x\n", "p.txt:1: a case needs a dialogue, or an input and an output"},
        {"case a\n", "p.txt:1: a case needs"},
        {"case a\ndialogue x\ncase a\n", "p.txt:3: a second case named 'a'"},
        {"dialogue x\n", "p.txt:1: 'dialogue' outside a case"},
        {"case a\nsay x\n", "p.txt:2: an unknown keyword 'say'"},
        {"case a\ndialogue x\nstop EOverflow\n", "p.txt:3: stop KIND MESSAGE"},
        {"text € x\n", ""},  // a name may be anything; the value is what must fit
        {"text t €\n", "the text 't' cannot be held in code page 866"},
        {"case a\ndialogue €\n", "p.txt:1: output that code page 866 cannot hold"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Escaped(c.text));
        try {
            transcript::ParseTranscripts("p", c.text);
            EXPECT_STREQ(c.message, "") << "no error";
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
            EXPECT_STRNE(c.message, "");
        }
    }
}

TEST(TranscriptTable, EveryProgramHasItsFileAndEveryFileItsProgram) {
    // A program without transcripts would go untested on every host; a file
    // without a program would fail on every host.
    std::vector<std::string> programs;
    for (const transcript::TranscriptFile& file : transcript::TranscriptFiles()) {
        EXPECT_FALSE(file.cases.empty()) << file.program;
        programs.push_back(file.program);
    }
    std::vector<std::string> built;
    const std::string names = PROGRAM_NAMES;  // "typeshow,ringtest,..."
    for (std::size_t at = 0; at <= names.size();) {
        const std::size_t comma = std::min(names.find(',', at), names.size());
        built.push_back(names.substr(at, comma - at));
        at = comma + 1;
    }
    std::sort(built.begin(), built.end());
    EXPECT_EQ(programs, built);
}

}  // namespace
