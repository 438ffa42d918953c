// The programs driven through a real pseudo-terminal, as a user at a
// terminal would: wait for the prompt, type the answer, read the screen.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <iconv.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "transcript.h"

namespace {

using Environment = std::map<std::string, std::string>;

std::string Convert(std::string_view utf8, const char* charset) {
    iconv_t cd = iconv_open(charset, "UTF-8");
    if (cd == reinterpret_cast<iconv_t>(-1)) throw std::runtime_error("no converter");
    std::string out(utf8.size() * 4, '\0');
    char* src = const_cast<char*>(utf8.data());
    char* dst = out.data();
    std::size_t src_left = utf8.size(), dst_left = out.size();
    iconv(cd, &src, &src_left, &dst, &dst_left);
    iconv_close(cd);
    out.resize(out.size() - dst_left);
    return out;
}

// One program running on the slave side of a pseudo-terminal.
class TerminalSession {
public:
    TerminalSession(const std::string& program, const Environment& env) {
        std::vector<std::string> entries;
        for (const auto& [name, value] : env) entries.push_back(name + "=" + value);
        std::vector<char*> envp;
        for (auto& e : entries) envp.push_back(e.data());
        envp.push_back(nullptr);
        const auto command = transcript::LaunchCommand(program);
        pid_ = forkpty(&master_, nullptr, nullptr, nullptr);
        if (pid_ < 0) throw std::runtime_error("forkpty failed");
        if (pid_ == 0) transcript::Exec(command, envp.data());
    }
    ~TerminalSession() {
        if (pid_ > 0 && status_ < 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        close(master_);
    }

    // Reads the screen until `text` has appeared after what was already
    // matched; false when it does not come within a few seconds.
    bool WaitFor(const std::string& text) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        for (;;) {
            const std::size_t at = screen_.find(text, matched_);
            if (at != std::string::npos) {
                matched_ = at + text.size();
                return true;
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0 || !ReadSome(static_cast<int>(left.count()))) return false;
        }
    }
    // True when nothing more arrives within a short while.
    bool Quiet() { return !ReadSome(200); }

    void Type(std::string_view keys) { ASSERT_EQ(write(master_, keys.data(), keys.size()), static_cast<ssize_t>(keys.size())); }

    int ExitStatus() {
        while (ReadSome(2000)) {
        }
        int status = 0;
        waitpid(pid_, &status, 0);
        status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        return status_;
    }
    const std::string& Screen() const { return screen_; }

private:
    bool ReadSome(int timeout_ms) {
        pollfd p{master_, POLLIN, 0};
        if (poll(&p, 1, timeout_ms) <= 0) return false;
        char chunk[4096];
        const ssize_t n = read(master_, chunk, sizeof chunk);
        if (n <= 0) return false;  // EIO once the program has closed the terminal
        // The terminal turns the programs' CR LF into CR CR LF and echoes an
        // Enter as CR LF; the screen is kept with its CRs dropped.
        for (ssize_t i = 0; i < n; ++i)
            if (chunk[i] != '\r') screen_ += chunk[i];
        return true;
    }

    pid_t pid_ = -1;
    int master_ = -1;
    int status_ = -1;
    std::string screen_;
    std::size_t matched_ = 0;
};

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
    EXPECT_EQ(s.ExitStatus(), 0);
}

TEST(Terminal, TheReportIsReadableToo) {
    TerminalSession s(PIECEWISE_PATH, kUtf8);
    ASSERT_TRUE(s.WaitFor("Введите значение переменной x=")) << s.Screen();
    s.Type("-2.5\n");
    ASSERT_TRUE(s.WaitFor("-2.5\n\nException EZeroDivide in module piecewise at ")) << s.Screen();
    ASSERT_TRUE(s.WaitFor(".\nFloating point division by zero.\n\n")) << s.Screen();
    EXPECT_EQ(s.ExitStatus(), 1);
}

TEST(Terminal, TypeshowAndPiecewiseShowTheirLines) {
    {
        TerminalSession s(PIECEWISE_PATH, kUtf8);
        ASSERT_TRUE(s.WaitFor("Введите значение переменной x="));
        s.Type("2\n");
        ASSERT_TRUE(s.WaitFor("2\n\ny=12.88\n")) << s.Screen();
        s.Type("\n");
        EXPECT_EQ(s.ExitStatus(), 0);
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
    EXPECT_EQ(s.ExitStatus(), 0);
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
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.charset);
        TerminalSession s(PRIMETEST_PATH, c.env);
        ASSERT_TRUE(s.WaitFor(Convert("Введите значение X= ", c.charset))) << s.Screen();
        s.Type("97\n");
        ASSERT_TRUE(s.WaitFor(Convert("\nчисло X - простое\n", c.charset))) << s.Screen();
        s.Type("\n");
        EXPECT_EQ(s.ExitStatus(), 0);
    }
}

TEST(Terminal, RedirectedOutputKeepsTheExactBytesWhateverTheLocale) {
    // The same dialogue into a pipe, from a UTF-8 terminal session's locale.
    setenv("LANG", "C.UTF-8", 1);
    const auto r = transcript::RunProgram(RINGTEST_PATH, "0.3\n0.4\n\n",
                                          {transcript::Input::Bytes, transcript::Output::Pipe});
    EXPECT_EQ(r.out, transcript::Cp866("Введите значение абсциссы точки А x=Введите значение ординаты точки А y=\r\n"
                                       "Точка А лежит в заштрихованной области\r\n"
                                       "Работу выполнила Ардовина А.А.\r\n"));
    EXPECT_EQ(r.status, 0);
}

}  // namespace
