// The programs driven through a real pseudo-terminal, as a user at a
// terminal would: wait for the prompt, type the answer, read the screen.
#include <gtest/gtest.h>

#include <iconv.h>

#include <stdexcept>
#include <string>

#include "spawn_posix.h"
#include "transcript.h"

namespace {

using transcript::Environment;
using transcript::TerminalSession;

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

TEST(Terminal, RingtestDialogueIsReadableInUtf8) {
    TerminalSession s(RINGTEST_PATH, kUtf8);
    ASSERT_TRUE(s.WaitFor("Введите значение абсциссы точки А x=")) << s.Screen();
    EXPECT_TRUE(s.Quiet());  // it waits for the answer, writing nothing more
    s.Type("0.3\n");
    ASSERT_TRUE(s.WaitFor("0.3\n"));  // the terminal's own echo
    ASSERT_TRUE(s.WaitFor("Введите значение ординаты точки А y=")) << s.Screen();
    s.Type("0.4\n");
    ASSERT_TRUE(s.WaitFor("0.4\n"));
    ASSERT_TRUE(s.WaitFor("\nТочка А лежит в заштрихованной области\n")) << s.Screen();
    ASSERT_TRUE(s.WaitFor("Работу выполнила Ардовина А.А.\n")) << s.Screen();
    EXPECT_TRUE(s.Quiet());  // the closing pause waits for Enter
    s.Type("\n");
    EXPECT_EQ(s.Finish().status, 0);
}

TEST(Terminal, TheReportIsReadableToo) {
    TerminalSession s(PIECEWISE_PATH, kUtf8);
    ASSERT_TRUE(s.WaitFor("Введите значение переменной x=")) << s.Screen();
    s.Type("-2.5\n");
    ASSERT_TRUE(s.WaitFor("-2.5\n\nException EZeroDivide in module piecewise at ")) << s.Screen();
    ASSERT_TRUE(s.WaitFor(".\nFloating point division by zero.\n\n")) << s.Screen();
    EXPECT_EQ(s.Finish().status, 1);
}

TEST(Terminal, TypeshowAndPiecewiseShowTheirLines) {
    {
        TerminalSession s(PIECEWISE_PATH, kUtf8);
        ASSERT_TRUE(s.WaitFor("Введите значение переменной x="));
        s.Type("2\n");
        ASSERT_TRUE(s.WaitFor("2\n\ny=12.88\n")) << s.Screen();
        s.Type("\n");
        EXPECT_EQ(s.Finish().status, 0);
    }
    TerminalSession s(TYPESHOW_PATH, kUtf8);
    const char* prompts[] = {"a из диапазона типа byte=", "b из диапазона типа integer=",
                             "c из диапазона типа int64=", "x типа real=",
                             "y из диапазона типа extended=", "z из диапазона типа comp="};
    const char* answers[] = {"200\n", "-5\n", "10000000000\n", "1.5\n", "2.5\n", "3\n"};
    for (int i = 0; i < 6; ++i) {
        ASSERT_TRUE(s.WaitFor(std::string("введите значение в переменную ") + prompts[i])) << s.Screen();
        if (i == 3) {
            EXPECT_NE(s.Screen().find("Вывод целых чисел в формате хрянения в памяти\na=200 b=-5 c=10000000000\n"),
                      std::string::npos);
        }
        s.Type(answers[i]);
    }
    ASSERT_TRUE(s.WaitFor("Вывод вещественных чисел в формате хранения в памяти\n"
                          "x= 1.50000000000000E+0000 y= 2.50000000000000E+0000 z= 3.00000000000000E+0000\n\n"
                          "Вывод вещественных чисел с заданной точностью\nx=1.500 y=2.500 z=3.000\n"
                          "Работу выполнила Ардовина А.А.\n"))
        << s.Screen();
    s.Type("\n");
    EXPECT_EQ(s.Finish().status, 0);
}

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
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.charset);
        TerminalSession s(PRIMETEST_PATH, c.env);
        ASSERT_TRUE(s.WaitFor(InCharset("Введите значение X= ", c.charset))) << s.Screen();
        s.Type("97\n");
        ASSERT_TRUE(s.WaitFor(InCharset("\nчисло X - простое\n", c.charset))) << s.Screen();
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
    EXPECT_TRUE(transcript::RanToEnd(
        r, transcript::Cp866("Введите значение абсциссы точки А x=Введите значение ординаты точки А y=\r\n"
                             "Точка А лежит в заштрихованной области\r\n"
                             "Работу выполнила Ардовина А.А.\r\n")));
}

}  // namespace
