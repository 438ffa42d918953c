// The programs driven through a real pseudo-terminal, as a user at a
// terminal would: wait for the prompt, type the answer, read the screen.
#include <gtest/gtest.h>

#include <iconv.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "cp866_texts.h"
#include "program_texts.h"
#include "report_checks.h"
#include "spawn_posix.h"
#include "transcript_table.h"

namespace {

using transcript::Environment;
using transcript::TerminalSession;
using transcript::Transcript;

// `utf8` in the terminal's character set: code page 866 by the tests' own
// table, any other set through iconv.
std::string InCharset(std::string_view utf8, std::string_view charset) {
    if (charset == "UTF-8") return std::string(utf8);
    if (charset == "CP866") return transcript::Cp866(utf8);
    iconv_t cd = iconv_open(std::string(charset).c_str(), "UTF-8");
    if (cd == reinterpret_cast<iconv_t>(-1)) throw std::runtime_error("no converter");
    std::string out(utf8.size() * 4, '\0');
    char* src = const_cast<char*>(utf8.data());
    char* dst = out.data();
    std::size_t src_left = utf8.size(), dst_left = out.size();
    const std::size_t converted = iconv(cd, &src, &src_left, &dst, &dst_left);
    iconv_close(cd);
    if (converted == static_cast<std::size_t>(-1)) throw std::runtime_error("text not convertible");
    out.resize(out.size() - dst_left);
    return out;
}

const Environment kUtf8 = {{"LANG", "C.UTF-8"}, {"TERM", "dumb"}};

std::string WithoutCr(std::string text) {
    std::erase(text, '\r');
    return text;
}

// The text a UTF-8 terminal shows for code page 866 output: its characters
// in UTF-8, without the CRs (the session drops them).
std::string Shown(std::string_view cp866) {
    return WithoutCr(transcript::Utf8FromCp866(cp866));
}

// For each program of the transcript table, its first typed dialogue that
// runs to the end and its first that stops: typed at a terminal after each
// prompt, as a user would, with the terminal's echo on the screen.
std::vector<Transcript> TerminalDialogues() {
    std::vector<Transcript> chosen;
    for (const transcript::TranscriptFile& file : transcript::TranscriptFiles()) {
        for (const bool stops : {false, true}) {
            for (const Transcript& t : file.cases) {
                if (t.typed && t.Stops() == stops) {
                    chosen.push_back(t);
                    break;
                }
            }
        }
    }
    return chosen;
}

class TerminalDialogue : public testing::TestWithParam<Transcript> {};

TEST_P(TerminalDialogue, IsReadableInUtf8) {
    const Transcript& t = GetParam();
    TerminalSession s(texts::ProgramPath(t.program), kUtf8);
    for (std::size_t i = 0; i < t.answers.size(); ++i) {
        ASSERT_TRUE(s.WaitFor(WithoutCr(t.before[i]))) << s.Screen();
        if (i == 0 || i + 1 == t.answers.size()) {
            EXPECT_TRUE(s.Quiet());  // it waits for the answer, writing nothing more
        }
        s.Type(t.answers[i] + "\n");
        ASSERT_TRUE(s.WaitFor(t.answers[i] + "\n")) << s.Screen();  // the terminal's own echo
    }
    ASSERT_TRUE(s.WaitFor(WithoutCr(t.before.back()))) << s.Screen();
    if (t.Stops()) {
        // The report shares the screen, converted like standard output.
        ASSERT_TRUE(s.WaitFor("Exception " + t.stop_kind + " in module " + t.program + " at ")) << s.Screen();
        ASSERT_TRUE(s.WaitFor(".\n" + t.stop_message + ".\n\n")) << s.Screen();
    }
    EXPECT_EQ(s.Finish().status, t.Stops() ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Terminal, TerminalDialogue, testing::ValuesIn(TerminalDialogues()),
                         [](const testing::TestParamInfo<Transcript>& row) {
                             return row.param.program + (row.param.Stops() ? "_stops" : "_ends");
                         });

TEST(Terminal, TheLocaleChoosesTheCharacterSet) {
    struct Case {
        Environment env;
        const char* charset;  // what the terminal receives
    };
    const Case cases[] = {
        {{{"LC_ALL", "ru_RU.KOI8-R"}}, "KOI8-R"},           // named, though not installed
        {{{"LC_ALL", "ru_RU.CP866"}}, "CP866"},             // the programs' own: unchanged
        {{{"LANG", "ru_RU.IBM866"}, {"LC_CTYPE", "C.UTF-8"}}, "UTF-8"},  // LC_CTYPE before LANG
        {{}, "UTF-8"},                                      // no locale at all
        {{{"LANG", "C"}}, "UTF-8"},
        {{{"LANG", "xx.YY-99"}}, "UTF-8"},                  // a set iconv does not know
        {{{"LC_ALL", "de_DE.ISO-8859-1"}}, "ISO-8859-1//TRANSLIT"},  // Latin letters only: transliterated
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.charset);
        TerminalSession s(PRIMETEST_PATH, c.env);
        ASSERT_TRUE(s.WaitFor(InCharset(Shown(texts::Text("primetest", "x")), c.charset))) << s.Screen();
        s.Type("97\n");
        ASSERT_TRUE(s.WaitFor(InCharset("\n" + Shown(texts::Text("primetest", "prime")), c.charset))) << s.Screen();
        s.Type("\n");
        EXPECT_EQ(s.Finish().status, 0);
    }
}

TEST(Terminal, RedirectedOutputKeepsTheExactBytesWhateverTheLocale) {
    // The same dialogue into a pipe, in a UTF-8 terminal session's locale.
    transcript::Surroundings utf8_session;
    utf8_session.environment = Environment{{"LANG", "C.UTF-8"}};
    const auto r = transcript::RunProgram(RINGTEST_PATH, "0.3\n0.4\n\n",
                                          {transcript::Input::Bytes, transcript::Output::Pipe}, utf8_session);
    EXPECT_TRUE(transcript::RanToEnd(r, texts::ringtest::FullRun(true)));
}

}  // namespace
