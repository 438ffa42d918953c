// The programs under hostile surroundings: broken and full outputs, odd
// and enormous inputs. Every run ends with status 0, or with the exact
// report and status 1, and loses nothing written before the failure.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include "transcript.h"

namespace {

using namespace transcript;

const std::string kPromptX = Cp866("Введите значение абсциссы точки А x=");
const std::string kPromptY = Cp866("Введите значение ординаты точки А y=");
const std::string kSignOff = Cp866("Работу выполнила Ардовина А.А.\r\n");

std::string RingtestRun(bool inside) {
    return kPromptX + kPromptY + "\r\n" +
           Cp866(inside ? "Точка А лежит в заштрихованной области\r\n"
                        : "Точка А не лежит в заштрихованной области\r\n") +
           kSignOff;
}

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kMeasuresMemory = false;  // the sanitizer's own shadow memory dominates
#else
constexpr bool kMeasuresMemory = true;
#endif
constexpr long kMemoryLimitKib = 8 * 1024;
constexpr std::size_t kGiB = std::size_t{1} << 30;

// The memory `program` took for the run `r`. Under an emulator (a cross
// build) the process measured is the emulator, whose own memory comes
// first: what it takes for a short run of the same program comes off, so
// the limit holds for what the long input added.
long ProgramMemoryKib(const Result& r, const std::string& program) {
    if (std::string_view(PROGRAM_LAUNCHER).empty()) return r.max_rss_kib;
    return r.max_rss_kib - RunProgram(program, "\n").max_rss_kib;
}

TEST(Surroundings, AGibibyteAnswerLineIsSkippedInConstantMemory) {
    const auto r = RunStreaming(RINGTEST_PATH, "0.3 ", 'x', kGiB, "\n0.4\n\n");
    EXPECT_EQ(r.out, RingtestRun(true));
    EXPECT_EQ(r.status, 0);
    if (kMeasuresMemory) {
        EXPECT_LT(ProgramMemoryKib(r, RINGTEST_PATH), kMemoryLimitKib);
    }
}

TEST(Surroundings, AGibibyteWordIsCutAtItsLimitInConstantMemory) {
    // Only the first 64 digits count: x is about 1.1e63, far outside.
    auto r = RunStreaming(RINGTEST_PATH, "", '1', kGiB, "\n0\n\n");
    EXPECT_EQ(r.out, RingtestRun(false));
    EXPECT_EQ(r.status, 0);
    if (kMeasuresMemory) {
        EXPECT_LT(ProgramMemoryKib(r, RINGTEST_PATH), kMemoryLimitKib);
    }

    // An integer word: 32 bytes of zeros count, and the rest is discarded.
    r = RunStreaming(TYPESHOW_PATH, "", '0', kGiB, "7\n1\n2\n3\n4\n5\n\n");
    EXPECT_NE(r.out.find("a=0 b=1 c=2"), std::string::npos);
    EXPECT_EQ(r.status, 0);
    if (kMeasuresMemory) {
        EXPECT_LT(ProgramMemoryKib(r, TYPESHOW_PATH), kMemoryLimitKib);
    }
}

TEST(Surroundings, OddInputBytes) {
    struct Case {
        std::string input;
        bool inside;
    };
    const Case cases[] = {
        {"\x1A", false},                                      // only the end-of-file byte
        {"\x1A\x1A\x1A", false},
        {std::string("0.3\0" "0.9\n0.4\n", 12), true},        // NUL is a blank: ends the word
        {std::string("\0\0 0.3\n\0" "0.4\0\n", 14), true},
        {std::string("0\0.3\n0.4\n", 9), false},              // x is 0; the rest of its line is skipped
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        const auto r = RunProgram(RINGTEST_PATH, c.input);
        EXPECT_EQ(r.out, RingtestRun(c.inside));
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(r.status, 0);
    }
    // NUL inside what would be a word splits it: '4\02' is 4 and then '2'.
    const auto r = RunProgram(PRIMETEST_PATH, std::string("4\0" "2\n", 4));
    EXPECT_EQ(r.out, Cp866("Введите значение X= \r\nчисло X - не простое\r\n"));
}

TEST(Surroundings, BrokenOutputs) {
    struct Case {
        const char* program;
        const char* input;
        Output output;
        const char* message;
    };
    const Case cases[] = {
        // Closed before the first prompt: the prompt waits in the buffer, and
        // the first write that fails is reported.
        {RINGTEST_PATH, "0.3\n0.4\n\n", Output::ClosedPipe, "I/O error 32"},
        {TYPESHOW_PATH, "1\n2\n3\n4\n5\n6\n\n", Output::ClosedPipe, "I/O error 32"},
        {PRIMETEST_PATH, "7\n\n", Output::ClosedPipe, "I/O error 32"},
        {PIECEWISE_PATH, "1\n\n", Output::ClosedPipe, "I/O error 32"},
        {ABSTABLE_PATH, "\n", Output::ClosedPipe, "I/O error 32"},
        {PRIMETEST_PATH, "7\n\n", Output::DevFull, "Disk full"},
        {TYPESHOW_PATH, "1\n2\n3\n4\n5\n6\n\n", Output::DevFull, "Disk full"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.program) + " " + c.message);
        const auto r = RunProgram(c.program, c.input, Options{Input::Bytes, c.output});
        const std::string name = std::string(c.program).substr(std::string(c.program).rfind('/') + 1);
        EXPECT_TRUE(IsReport(r.err, "EInOutError", name, c.message)) << r.err;
        EXPECT_EQ(r.status, 1);
    }
}

TEST(Surroundings, ClosedStandardInput) {
    for (const char* program : {TYPESHOW_PATH, PIECEWISE_PATH, PRIMETEST_PATH}) {
        SCOPED_TRACE(program);
        const auto r = RunProgram(program, "", Options{Input::Closed, Output::Capture});
        const std::string name = std::string(program).substr(std::string(program).rfind('/') + 1);
        EXPECT_TRUE(IsReport(r.err, "EInOutError", name, "I/O error 9")) << r.err;
        EXPECT_EQ(r.status, 1);
    }
    // abstable reads only at its closing pause: the whole table comes first.
    const auto r = RunProgram(ABSTABLE_PATH, "", Options{Input::Closed, Output::Capture});
    EXPECT_EQ(r.out.size(), 258u);
    EXPECT_TRUE(IsReport(r.err, "EInOutError", "abstable", "I/O error 9")) << r.err;
    EXPECT_EQ(r.status, 1);
}

TEST(Surroundings, OutputClosedAfterSeveralLines) {
    // abstable writes its table in 128-byte pieces. The reader takes the
    // first two and goes away while the program waits at its closing pause;
    // the last piece then fails, and the report says so.
    int in[2], out[2], err = memfd_create("stderr", 0);
    ASSERT_EQ(pipe(in), 0);
    ASSERT_EQ(pipe(out), 0);
    const auto command = LaunchCommand(ABSTABLE_PATH);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        signal(SIGPIPE, SIG_DFL);
        dup2(in[0], 0);
        dup2(out[1], 1);
        dup2(err, 2);
        close(in[1]);
        close(out[0]);
        Exec(command, environ);
    }
    close(in[0]);
    close(out[1]);
    std::string received(256, '\0');
    std::size_t got = 0;
    while (got < received.size()) {
        const ssize_t n = read(out[0], received.data() + got, received.size() - got);
        ASSERT_GT(n, 0);
        got += static_cast<std::size_t>(n);
    }
    close(out[0]);
    ASSERT_EQ(write(in[1], "\n", 1), 1);
    close(in[1]);
    int status = 0;
    waitpid(child, &status, 0);

    // Nothing before the failure was lost: the two pieces are the table's start.
    const auto whole = RunProgram(ABSTABLE_PATH, "");
    EXPECT_EQ(received, whole.out.substr(0, 256));
    std::string report(200, '\0');
    report.resize(static_cast<std::size_t>(pread(err, report.data(), report.size(), 0)));
    EXPECT_TRUE(IsReport(report, "EInOutError", "abstable", "I/O error 32")) << report;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1);
    close(err);
}

}  // namespace
