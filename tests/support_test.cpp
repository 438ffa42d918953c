// The harness's own oracles: a report is recognised exactly, a normal end
// is told from every other, and code page 866 texts are the programs' bytes;
// and the transcript table's one reader, with the JSON it writes for the
// tests in other languages.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "cp866_texts.h"
#include "escaped.h"
#include "report_checks.h"
#include "transcript_json.h"
#include "transcript_table.h"

namespace {

using namespace transcript;

// Each row after the first, accepted one breaks the report in a single way: lower-case or
// seven-digit address, missing blank line, bare LF, another kind, another module, or no text at
// all.
TEST(Harness, TheReportIsRecognisedExactly) {
    // The message is held without the full stop that ends the report's second line.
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
        // Escaped makes CR, LF and blank lines visible in the trace, which is what several rows
        // differ in.
        SCOPED_TRACE(Escaped(c.report));
        EXPECT_EQ(IsReport(c.report, kind, program, message), c.is_report);
    }
}

// One Result is changed step by step, so the order of the statements matters: each check relies on
// the status, output and error text left by the lines above it.
TEST(Harness, ANormalEndIsToldFromEveryOther) {
    Result r;
    r.program = "ringtest";
    r.status = 0;
    r.out = "x=\r\n";
    EXPECT_TRUE(RanToEnd(r, "x=\r\n"));
    EXPECT_FALSE(RanToEnd(r, "x=\n"));
    EXPECT_FALSE(RanToEnd(r, "x=\r\n\r\n"));
    // The status is still 0 and the output still matches here, so the error text alone has to rule
    // out a normal end.
    r.err = "Exception EInOutError in module ringtest at 00001234.\r\nDisk full.\r\n\r\n";
    EXPECT_FALSE(RanToEnd(r, "x=\r\n"));
    r.status = 1;
    EXPECT_FALSE(RanToEnd(r, "x=\r\n"));
    EXPECT_TRUE(StoppedWith(r, "EInOutError", "Disk full"));
    // With status 1 and no error text the run is neither a normal end nor a recognised stop; a
    // failing status without a report must satisfy neither check.
    r.err.clear();
    EXPECT_FALSE(RanToEnd(r, "x=\r\n"));
    EXPECT_FALSE(StoppedWith(r, "EInOutError", "Disk full"));
}

// Checks the conversion both ways, and that Cp866 refuses what it cannot convert while
// ShownInCp866 puts a "?" in its place.
TEST(Harness, CodePage866Texts) {
    // The letters move to where code page 866 has them; ASCII stays.
    EXPECT_EQ(Cp866("Работу"), "\x90\xA0\xA1\xAE\xE2\xE3");
    // Ё and ё lie outside the alphabetical runs of the code page, at F0 and F1, so an offset from
    // the neighbouring letters would miss them.
    EXPECT_EQ(Cp866("Ёё x=1\r\n"), "\xF0\xF1 x=1\r\n");
    // The bytes are the ends of the two letter runs, 80 to AF and E0 to EF: lower-case п is AF but
    // the next letter, р, is E0. FC checks a sign beyond the letters.
    EXPECT_EQ(Utf8FromCp866("\x80\xAF\xE0\xEF\xFC"), "Апря№");
    EXPECT_THROW(Cp866("€"), std::invalid_argument);     // not in code page 866
    EXPECT_THROW(Cp866("\xD0"), std::invalid_argument);  // cut in the middle of a character
    // The length 6 keeps the final zero byte, at which a plain C string would end. The backslash
    // comes out doubled and other unprintable bytes as \x with two upper-case digits.
    EXPECT_EQ(Escaped(std::string("a\\\r\n\x8E\0", 6)), "a\\\\\\r\\n\\x8E\\x00");
    // A file name as a Windows report shows it: what code page 866 lacks is "?".
    EXPECT_EQ(ShownInCp866("кольцо.exe"), "\xAA\xAE\xAB\xEC\xE6\xAE.exe");
    // The three UTF-8 bytes of the euro sign give one "?", so the replacement goes by character
    // and not by byte.
    EXPECT_EQ(ShownInCp866("ring€test.exe"), "ring?test.exe");
    EXPECT_EQ(ShownInCp866("\xF0\x9F\x98\x80.exe"), "?.exe");  // one character beyond the basic plane
    // Only whole characters are replaced; a broken UTF-8 sequence throws here just as it does in
    // Cp866.
    EXPECT_THROW(ShownInCp866("\xD0"), std::invalid_argument);
}

}  // namespace

namespace {

// Follows one dialogue, split over two lines and using a text of its own and a shared one, into
// every field of the Transcript.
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
    EXPECT_EQ(t.program, "p");
    EXPECT_EQ(t.name, "one");
    // The line is that of "case one", counted in the program's own text; the shared text does not
    // shift it.
    EXPECT_EQ(t.location, "p.txt:3");
    EXPECT_TRUE(t.typed);
    // Each answer is followed by the bytes of the enter line, here CR LF, and \] stands for a
    // bracket that does not close the answer.
    EXPECT_EQ(t.input, "1 2\r\n]\r\n");
    EXPECT_EQ(t.out, Cp866("Вопрос= \r\nКонец\r\n"));
    // After "1 2" come two line ends: the "\n" of the echoed Enter, then the CR LF that the
    // program itself writes.
    EXPECT_EQ(t.screen, "Вопрос= 1 2\n\r\nКонец\r\n]\n");
    EXPECT_EQ(t.answers, (std::vector<std::string>{"1 2", "]"}));
    // There is one entry more than there are answers: the last is the output after the final
    // answer, empty here because the dialogue ends with an answer.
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
        "case c\ninput \\x00\\x1A\\t\\s\\\\\ninput more\noutput \\{y\\}\n"
        "case d\ninput \\xFF\\xD0\\x90\noutput \\xD0\\x90\n");
    ASSERT_EQ(file.cases.size(), 4u);
    // No enter line has been read before case a, so its answer ends with a plain "\n". The enter
    // line that follows applies to case b and leaves case a as it was.
    EXPECT_EQ(file.cases[0].input, "1\n");
    EXPECT_EQ(file.cases[1].input, "1\r\n");
    const transcript::Transcript& c = file.cases[2];
    EXPECT_FALSE(c.typed);
    // Repeated input lines are joined with nothing between them: five escaped bytes and the four
    // of "more" make 9, the length needed to get past the leading zero byte.
    EXPECT_EQ(c.input, std::string("\0\x1A\t \\more", 9));
    EXPECT_EQ(c.out, "{y}");
    EXPECT_EQ(c.screen, "");
    EXPECT_TRUE(c.answers.empty());
    EXPECT_TRUE(c.before.empty());
    EXPECT_FALSE(c.Stops());
    // An escaped byte is a byte: in the input as it is, in the output as a
    // part of the UTF-8 that is recoded ("А").
    const transcript::Transcript& d = file.cases[3];
    EXPECT_EQ(d.input, "\xFF\xD0\x90");
    EXPECT_EQ(d.out, "\x80");
}

TEST(TranscriptTable, MistakesInTheDataNameTheirLine) {
    // Each mistake and its whole message, in a file p.txt read after the
    // shared texts; nullptr where the data is right.
    struct Case {
        const char* shared;
        const char* text;
        const char* message;
    };
    const Case cases[] = {
        {"", "case a\ndialogue x= \n", "p.txt:2: a blank at the end of the line (write \\s)"},
        {"", "case a\ndialogue x=\t\n", "p.txt:2: a blank at the end of the line (write \\s)"},
        {"", "case a\ndialogue x=\r\n", "p.txt:2: a CR at the end of the line (write \\r)"},
        {"", "# a comment\r\n", "p.txt:1: a CR at the end of the line (write \\r)"},
        {"", "case a\ndialogue {nothing}\n", "p.txt:2: no text named 'nothing'"},
        {"", "case a\ndialogue {x\n", "p.txt:2: a { without its }"},
        {"", "case a\ndialogue x\\\n", "p.txt:2: a \\ at the end of the line"},
        {"", "case a\ndialogue [1\n", "p.txt:1: a [ without its ]"},
        {"", "case a\ndialogue 1]\n", "p.txt:1: a ] without its ["},
        {"", "case a\ndialogue [1[2]\n", "p.txt:1: a [ inside an answer"},
        {"", "case a\ndialogue \\q\n", "p.txt:2: an unknown escape \\q"},
        {"", "case a\ninput \\x4\n", "p.txt:2: \\x without two hexadecimal digits"},
        {"", "case a\ninput \\x4g\n", "p.txt:2: \\x without two hexadecimal digits"},
        {"", "case a\ninput \\x01\n", "p.txt:2: \\x01 and \\x02 are reserved"},
        {"", "case a\ninput 1\n", "p.txt:1: an input needs an output, and an output an input"},
        {"", "case a\noutput 1\n", "p.txt:1: an input needs an output, and an output an input"},
        {"", "case a\ninput [1]\noutput 1\n", "p.txt:2: [ ] belong in a dialogue"},
        {"", "case a\ndialogue x\ninput 1\noutput x\n", "p.txt:1: a case needs a dialogue, or an input and an output"},
        {"", "case a\n", "p.txt:1: a case needs a dialogue, or an input and an output"},
        {"", "case a\ndialogue x\ncase b\n", "p.txt:3: a case needs a dialogue, or an input and an output"},
        {"", "case a\ndialogue x\ncase a\n", "p.txt:3: a second case named 'a'"},
        {"", "case\n", "p.txt:1: a case without a name"},
        {"", "dialogue x\n", "p.txt:1: 'dialogue' outside a case"},
        {"", "case a\nsay x\n", "p.txt:2: an unknown keyword 'say'"},
        {"", "case a\ndialogue x\nstop EOverflow\n", "p.txt:3: stop KIND MESSAGE"},
        {"", "text x\n", "p.txt:1: text NAME VALUE"},
        {"", "text  x y\n", "p.txt:1: text NAME VALUE"},
        {"", "text € x\ncase a\ndialogue x\n", nullptr},  // a name may be anything; the value is what must fit
        {"", "text t €\ncase a\ndialogue x\n", "p.txt: the text 't' cannot be held in code page 866"},
        {"", "case a\ndialogue €\n", "p.txt:1: output that code page 866 cannot hold"},
        {"", "case a\noutput \\xFF\ninput x\n", "p.txt:1: output that code page 866 cannot hold"},
        {"", "case a\ndialogue x=[\\xFF]\n", nullptr},  // an answer is bytes
        {"case b\n", "case a\ndialogue x\n", "_texts.txt:1: only texts belong here"},
        {"text s Ж\n", "case a\ndialogue {s}\n", nullptr},
        {"", "text € x\n", nullptr},  // no case at all
        {"", "text t €\n", "p.txt: the text 't' cannot be held in code page 866"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Escaped(std::string(c.shared) + "|" + c.text));
        try {
            // The parsed result is dropped; only whether it throws, and with what message, counts.
            transcript::ParseTranscripts("p", c.text, c.shared);
            EXPECT_EQ(c.message, nullptr) << "no error";
        } catch (const std::runtime_error& e) {
            // A failure here leaves the whole test, so later rows do not run. Only runtime_error
            // is caught: the std::invalid_argument that Cp866 throws is a logic_error, so the rows
            // with "€" pass only if the parser reports it as a mistake in the data.
            ASSERT_NE(c.message, nullptr) << e.what();
            EXPECT_STREQ(e.what(), c.message);
        }
    }
}

// A folder of its own under the system's temporary folder, removed at the
// end.
class Folder {
public:
    // The steady clock's tick count keeps folder names apart. The directory has to be created
    // before the first Write, since opening a stream does not create folders.
    explicit Folder(const std::map<std::string, std::string>& files)
        : path_(std::filesystem::temp_directory_path() /
                ("transcripts-" + std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()))) {
        std::filesystem::create_directory(path_);
        for (const auto& [name, content] : files) Write(name, content);
    }
    // Removes the folder with everything in it, files added by later Write calls included.
    ~Folder() { std::filesystem::remove_all(path_); }
    void Write(const std::string& name, const std::string& content) const {
        // Binary mode keeps "\n" and "\r\n" as given on every host, which the CR checks depend on.
        // The temporary stream closes at the end of the statement, so the file is complete before
        // anything loads it.
        std::ofstream(path_ / name, std::ios::binary) << content;
    }
    std::string Path() const { return path_.string(); }

private:
    std::filesystem::path path_;
};

// Turns the outcome of a load into text to compare: the exception's message, or "no error" when
// the folder loads.
std::string LoadError(const std::string& dir) {
    try {
        transcript::LoadTranscripts(dir);
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    return "no error";
}

// Neither _texts.txt nor notes.md gives a program, yet both cases can use the shared text s. The
// bare "input" line counts as an input of no bytes.
TEST(TranscriptTable, AFolderItsProgramFilesInOrderAndTheFirstMistakeOfTheFirstFile) {
    const Folder folder({{"b.txt", "case one\ndialogue {s}[]\n"},
                         {"a.txt", "case one\ninput\noutput {s}\n"},
                         {"_texts.txt", "text s S\n"},
                         {"notes.md", "not a table\n"}});
    std::vector<std::string> seen;
    for (const transcript::TranscriptFile& file : transcript::LoadTranscripts(folder.Path()))
        for (const transcript::Transcript& t : file.cases) seen.push_back(t.program + " " + t.location + " " + t.out);
    EXPECT_EQ(seen, (std::vector<std::string>{"a a.txt:1 S", "b b.txt:1 S"}));
    folder.Write("c.txt", "case x\r\ndialogue x\n");
    folder.Write("d.txt", "nonsense\n");
    // Both new files are wrong, but c.txt comes first by name and its mistake ends the load.
    EXPECT_EQ(LoadError(folder.Path()), "c.txt:1: a CR at the end of the line (write \\r)");
}

// The shared texts alone do not count as a program file, and the message names the folder, there
// being no file or line to blame.
TEST(TranscriptTable, AFolderWithoutProgramFiles) {
    const Folder folder(std::map<std::string, std::string>{{"_texts.txt", "text s S\n"}});
    EXPECT_EQ(LoadError(folder.Path()), "no transcripts in " + folder.Path());
}

TEST(TranscriptTable, TheTableInThisRepositoryEveryProgramHasTypedCasesAndFindAndTextReachThem) {
    for (const transcript::TranscriptFile& file : transcript::TranscriptFiles()) {
        const auto typed = [](const transcript::Transcript& t) { return t.typed; };
        EXPECT_TRUE(std::any_of(file.cases.begin(), file.cases.end(), typed)) << file.program;
    }
    // The last answer is empty: Enter pressed with nothing typed is still an answer and must not
    // be dropped.
    EXPECT_EQ(transcript::FindTranscript("ringtest", "inside: 0.25 only in real arithmetic").answers,
              (std::vector<std::string>{"0.3", "0.4", ""}));
    EXPECT_EQ(Utf8FromCp866(transcript::TranscriptText("ringtest", "signoff")), "Работу выполнила Ардовина А.А.\r\n");
    EXPECT_THROW(transcript::FindTranscript("ringtest", "no such case"), std::out_of_range);
    EXPECT_THROW(transcript::TranscriptText("ringtest", "no such text"), std::out_of_range);
    EXPECT_THROW(transcript::FindTranscript("no such program", "x"), std::out_of_range);
}

TEST(TranscriptJson, TextIsItsUtf8WithTheQuoteTheBackslashAndControlsEscaped) {
    struct Case {
        std::string text, json;
    };
    const Case cases[] = {
        {"", "\"\""},
        {"a\"b\\c", "\"a\\\"b\\\\c\""},
        {"\r\n\t", "\"\\r\\n\\t\""},
        {std::string("\0\x01\x1F\x7F", 4), "\"\\u0000\\u0001\\u001f\\u007f\""},
        {"Вопрос= ✓ 😀", "\"Вопрос= ✓ 😀\""},
        // A byte that is not part of UTF-8 is U+FFFD, one for each.
        {"\xFF", "\"\\ufffd\""},
        {"a\xD0", "\"a\\ufffd\""},                  // cut short at the end
        {"\xD0x", "\"\\ufffdx\""},                  // a lead byte without its continuation
        {"\x90\xD0\x90", "\"\\ufffdА\""},           // a stray continuation byte
        {"\xC0\xAF", "\"\\ufffd\\ufffd\""},         // an overlong form
        {"\xE0\x80\xAF", "\"\\ufffd\\ufffd\\ufffd\""},
        {"\xED\xA0\x80", "\"\\ufffd\\ufffd\\ufffd\""},  // a surrogate
        {"\xF4\x90\x80\x80", "\"\\ufffd\\ufffd\\ufffd\\ufffd\""},  // beyond U+10FFFF
        {"\xF4\x8F\xBF\xBF", "\"\xF4\x8F\xBF\xBF\""},  // U+10FFFF itself
    };
    for (const Case& c : cases) EXPECT_EQ(transcript::JsonString(c.text), c.json) << Escaped(c.text);
    // Hex writes two lower-case digits for each byte with no separator, and a zero byte does not
    // end it.
    EXPECT_EQ(transcript::Hex(std::string("\x8E\x0A\0\xFF", 4)), "8e0a00ff");
}

// Input, output and texts travel as hexadecimal because they need not be UTF-8: "Да? " is
// 84a03f20. Screen and answers travel as text, so in case three the answer byte FF survives only
// in the input, as ff0a, and reads as U+FFFD elsewhere.
TEST(TranscriptJson, AFileAsTheOtherLanguagesReadIt) {
    const auto file = transcript::ParseTranscripts("p",
        "text q Да?\\s\n"
        "case one\ndialogue {q}[1]\\r\\n\n"
        "case two\ninput \\xFF\noutput x\\\\\"\n"
        "case three\ndialogue [\\xFF]\nstop EOverflow Floating point overflow\n");
    EXPECT_EQ(transcript::TranscriptJson({file}),
              "{\"programs\":[\n"
              "{\"program\":\"p\",\"texts\":{\"q\":\"84a03f20\"},\"cases\":[\n"
              "{\"name\":\"one\",\"location\":\"p.txt:2\",\"typed\":true,\"input\":\"310a\",\"out\":\"84a03f200d0a\","
              "\"screen\":\"Да? 1\\n\\r\\n\",\"answers\":[\"1\"],\"before\":[\"Да? \",\"\\r\\n\"],"
              "\"stop_kind\":\"\",\"stop_message\":\"\"},\n"
              "{\"name\":\"two\",\"location\":\"p.txt:4\",\"typed\":false,\"input\":\"ff\",\"out\":\"785c22\","
              "\"screen\":\"\",\"answers\":[],\"before\":[],\"stop_kind\":\"\",\"stop_message\":\"\"},\n"
              "{\"name\":\"three\",\"location\":\"p.txt:7\",\"typed\":true,\"input\":\"ff0a\",\"out\":\"\","
              "\"screen\":\"\\ufffd\\n\",\"answers\":[\"\\ufffd\"],\"before\":[\"\",\"\"],"
              "\"stop_kind\":\"EOverflow\",\"stop_message\":\"Floating point overflow\"}]}]}\n");
}

TEST(TranscriptTable, EveryProgramHasItsFileAndEveryFileItsProgram) {
    // A program without transcripts would go untested on every host; a file
    // without a program would fail on every host.
    std::vector<std::string> programs;
    // The files come in name order, so this list needs no sorting before the comparison below.
    for (const transcript::TranscriptFile& file : transcript::TranscriptFiles()) {
        EXPECT_FALSE(file.cases.empty()) << file.program;
        programs.push_back(file.program);
    }
    std::vector<std::string> built;
    const std::string names = PROGRAM_NAMES;  // "typeshow,ringtest,..."
    // For "a,b" the pieces start at 0 and 2; at 2 no comma is found, min turns npos into the
    // length 3, and the next start, 4, ends the loop. An empty list would still give one empty
    // name.
    for (std::size_t at = 0; at <= names.size();) {
        const std::size_t comma = std::min(names.find(',', at), names.size());
        built.push_back(names.substr(at, comma - at));
        at = comma + 1;
    }
    // The build's list may be in any order, as the comparison is by position. A missing, extra or
    // repeated name on either side makes it fail.
    std::sort(built.begin(), built.end());
    EXPECT_EQ(programs, built);
}

}  // namespace
