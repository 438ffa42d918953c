// The programs under hostile surroundings: broken and full outputs, odd
// and enormous inputs. Every run ends with status 0, or with the exact
// report and status 1, and loses nothing written before the failure.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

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

// Whether the programs run under an emulator, which needs far more memory
// than they do.
constexpr bool kEmulated = std::string_view(PROGRAM_LAUNCHER).size() != 0;

// All that a descriptor holds, from its start.
std::string ReadBack(int fd) {
    std::string all;
    char chunk[4096];
    off_t at = 0;
    for (ssize_t n; (n = pread(fd, chunk, sizeof chunk, at)) > 0; at += n) all.append(chunk, static_cast<std::size_t>(n));
    return all;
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
        EXPECT_TRUE(StoppedWith(r, "EInOutError", c.message));
    }
}

TEST(Surroundings, ClosedStandardInput) {
    for (const char* program : {TYPESHOW_PATH, PIECEWISE_PATH, PRIMETEST_PATH}) {
        SCOPED_TRACE(program);
        const auto r = RunProgram(program, "", Options{Input::Closed, Output::Capture});
        EXPECT_TRUE(StoppedWith(r, "EInOutError", "I/O error 9"));
    }
    // abstable reads only at its closing pause: the whole table comes first.
    const auto r = RunProgram(ABSTABLE_PATH, "", Options{Input::Closed, Output::Capture});
    EXPECT_EQ(r.out.size(), 258u);
    EXPECT_TRUE(StoppedWith(r, "EInOutError", "I/O error 9"));
}

TEST(Surroundings, OutputClosedAfterSeveralLines) {
    // abstable writes its table in 128-byte pieces. The reader takes the
    // first two and goes away while the program waits at its closing pause;
    // the last piece then fails, and the report says so.
    int in[2], out[2];
    ASSERT_EQ(pipe2(in, O_CLOEXEC), 0);
    ASSERT_EQ(pipe2(out, O_CLOEXEC), 0);
    const int err = memfd_create("stderr", MFD_CLOEXEC);
    const pid_t child = Spawn(ABSTABLE_PATH, in[0], out[1], err);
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
    Result r;
    r.program = "abstable";
    r.status = Wait(child).status;
    r.err = ReadBack(err);
    close(err);

    // Nothing before the failure was lost: the two pieces are the table's start.
    const auto whole = RunProgram(ABSTABLE_PATH, "");
    EXPECT_EQ(received, whole.out.substr(0, 256));
    EXPECT_TRUE(StoppedWith(r, "EInOutError", "I/O error 32"));
}

// ---------------------------------------------------------------------------
// What a parent, a shell or the system may hand a program.

TEST(Surroundings, ABlockedSigfpeStillEndsInTheReport) {
    // A signal mask survives exec; a blocked fault would kill the program
    // with its output lost.
    struct Case {
        const char* program;
        const char* input;
        const char* kind;
        const char* message;
        std::string out;
    };
    const Case cases[] = {
        {PIECEWISE_PATH, "-2.5\n\n", "EZeroDivide", "Floating point division by zero",
         Cp866("Введите значение переменной x=") + "\r\n"},
        {PIECEWISE_PATH, "1e6000\n\n", "EInvalidOp", "Invalid floating point operation",
         Cp866("Введите значение переменной x=") + "\r\n"},
        {RINGTEST_PATH, "1e400\n", "EOverflow", "Floating point overflow", kPromptX},
        {TYPESHOW_PATH, "1\n2\n3\n4\n5\n9223372036854775808\n", "EInvalidOp", "Invalid floating point operation", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.program) + " " + c.input);
        Options options;
        options.surroundings.block_sigfpe = true;
        const auto r = RunProgram(c.program, c.input, options);
        EXPECT_TRUE(StoppedWith(r, c.kind, c.message));
        if (!c.out.empty()) {
            EXPECT_EQ(r.out, c.out);
        }
    }
}

TEST(Surroundings, AFileSizeLimitIsAnOutputFailureNotADeath) {
    // Past the limit a write fails with EFBIG instead of raising SIGXFSZ;
    // everything up to the limit is kept.
    const auto whole = RunProgram(ABSTABLE_PATH, "");
    ASSERT_EQ(whole.status, 0);
    struct Case {
        const char* program;
        const char* input;
        rlim_t limit;
    };
    const Case cases[] = {
        {ABSTABLE_PATH, "\n", 100},
        {ABSTABLE_PATH, "\n", 200},
        {RINGTEST_PATH, "abc\n", 10},  // the report names the write, not the answer
        {PRIMETEST_PATH, "7\n\n", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.program) + " limit " + std::to_string(c.limit));
        Options options;
        options.surroundings.limits = {{RLIMIT_FSIZE, c.limit}};
        const auto r = RunProgram(c.program, c.input, options);
        EXPECT_TRUE(StoppedWith(r, "EInOutError", "I/O error 27"));
        const auto unlimited = RunProgram(c.program, c.input);
        EXPECT_EQ(r.out, unlimited.out.substr(0, c.limit));
    }
}

TEST(Surroundings, NonBlockingInputFedSlowlyIsWaitedFor) {
    // Another process sharing the pipe made it non-blocking: "no data yet"
    // is neither a failure nor the end of input.
    int in[2];
    ASSERT_EQ(pipe2(in, O_CLOEXEC), 0);
    ASSERT_EQ(fcntl(in[0], F_SETFL, O_NONBLOCK), 0);
    const int out = memfd_create("stdout", MFD_CLOEXEC), err = memfd_create("stderr", MFD_CLOEXEC);
    const pid_t child = Spawn(RINGTEST_PATH, in[0], out, err);
    close(in[0]);
    for (const char* piece : {"0.", "3\n", "0.4", "\n", "\n"}) {
        usleep(50000);
        ASSERT_EQ(write(in[1], piece, strlen(piece)), static_cast<ssize_t>(strlen(piece)));
    }
    close(in[1]);
    EXPECT_EQ(Wait(child).status, 0);
    EXPECT_EQ(ReadBack(out), RingtestRun(true));
    EXPECT_EQ(ReadBack(err), "");
    close(out);
    close(err);
}

TEST(Surroundings, NonBlockingOutputThatIsFullIsWaitedFor) {
    // The pipe is full before the program starts: its first write finds no
    // room (EAGAIN) and must wait until the reader drains it.
    int out[2];
    ASSERT_EQ(pipe2(out, O_CLOEXEC), 0);
    ASSERT_GT(fcntl(out[1], F_SETPIPE_SZ, 4096), 0);
    ASSERT_EQ(fcntl(out[1], F_SETFL, O_NONBLOCK), 0);
    const std::string filler(static_cast<std::size_t>(fcntl(out[1], F_GETPIPE_SZ)), '#');
    ASSERT_EQ(write(out[1], filler.data(), filler.size()), static_cast<ssize_t>(filler.size()));
    const int in = memfd_create("stdin", MFD_CLOEXEC), err = memfd_create("stderr", MFD_CLOEXEC);
    ASSERT_EQ(write(in, "\n", 1), 1);
    lseek(in, 0, SEEK_SET);
    const pid_t child = Spawn(ABSTABLE_PATH, in, out[1], err);
    close(out[1]);
    usleep(200000);  // the program meets the full pipe meanwhile
    std::string received;
    char chunk[1024];
    for (ssize_t n; (n = read(out[0], chunk, sizeof chunk)) != 0;)
        if (n > 0) received.append(chunk, static_cast<std::size_t>(n));
    close(out[0]);
    EXPECT_EQ(Wait(child).status, 0);
    EXPECT_EQ(received, filler + RunProgram(ABSTABLE_PATH, "").out);
    EXPECT_EQ(ReadBack(err), "");
    close(in);
    close(err);
}

TEST(Surroundings, TightMemoryLimitsNeedNoHeap) {
    // /bin/true runs with about 2.5 MiB of address space and 120 KiB of data;
    // the programs keep everything in static storage and run under limits
    // little above that.
    if (!kMeasuresMemory || kEmulated) GTEST_SKIP() << "the sanitizers and the emulator need far more address space";
    const std::pair<int, rlim_t> limits[] = {
        {RLIMIT_AS, rlim_t{4} << 20},
        {RLIMIT_DATA, rlim_t{256} << 10},
    };
    for (const auto& limit : limits) {
        SCOPED_TRACE(limit.first == RLIMIT_AS ? "address space" : "data");
        Options options;
        options.surroundings.limits = {limit};
        const auto yes = RunProgram("/bin/true", "", options);
        ASSERT_EQ(yes.status, 0);
        auto r = RunProgram(RINGTEST_PATH, "0.3\n0.4\n\n", options);
        EXPECT_EQ(r.out, RingtestRun(true));
        EXPECT_EQ(r.status, 0);
        r = RunProgram(TYPESHOW_PATH, "1\n2\n3\n1.5\n2.5\n3\n\n", options);
        EXPECT_NE(r.out.find("x=1.500 y=2.500 z=3.000"), std::string::npos);
        EXPECT_EQ(r.status, 0);
        r = RunProgram(PIECEWISE_PATH, "-2.5\n", options);
        EXPECT_TRUE(StoppedWith(r, "EZeroDivide", "Floating point division by zero"));
    }
}

// A copy of a program under another name and place, removed at the end.
class ProgramCopy {
public:
    // Copies `program` to `name` inside a fresh directory that is itself
    // `depth` directories of 200-byte names deep.
    ProgramCopy(const std::string& program, const std::string& name, int depth = 0) {
        char base[] = "/tmp/programXXXXXX";
        if (mkdtemp(base) == nullptr) throw std::runtime_error("mkdtemp failed");
        base_ = base;
        dir_ = open(base, O_DIRECTORY | O_CLOEXEC);
        for (int i = 0; i < depth; ++i) {
            const std::string part(200, static_cast<char>('a' + i % 26));
            mkdirat(dir_, part.c_str(), 0700);
            const int next = openat(dir_, part.c_str(), O_DIRECTORY | O_CLOEXEC);
            close(dir_);
            dir_ = next;
            path_ += "/" + part;
        }
        const int from = open(program.c_str(), O_RDONLY | O_CLOEXEC);
        const int to = openat(dir_, name.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0700);
        char chunk[65536];
        for (ssize_t n; (n = read(from, chunk, sizeof chunk)) > 0;)
            if (write(to, chunk, static_cast<std::size_t>(n)) != n) throw std::runtime_error("copy failed");
        close(from);
        close(to);
        name_ = name;
        path_ = base_ + path_ + "/" + name;
    }
    ~ProgramCopy() {
        close(dir_);
        std::system(("rm -rf '" + base_ + "'").c_str());
    }
    // The full path (may be longer than the system takes in one call).
    const std::string& Path() const { return path_; }
    // Surroundings that start the copy from its own directory.
    Surroundings FromItsDirectory() const {
        Surroundings s;
        const int dir = dir_;
        s.in_child = [dir] { fchdir(dir); };
        return s;
    }
    void Remove() const { unlinkat(dir_, name_.c_str(), 0); }
    void Replace() const {
        Remove();
        const int fd = openat(dir_, name_.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0700);
        EXPECT_EQ(write(fd, "#!/bin/sh\n", 10), 10);
        close(fd);
    }

private:
    std::string base_, path_, name_;
    int dir_ = -1;
};

// The report as a file receives it: the module name in code page 866.
std::string InvalidInputReport(const std::string& cp866_name) {
    return "Exception EInOutError in module " + cp866_name + " at ";
}

TEST(Surroundings, TheReportNamesTheProgramFileWhole) {
    struct Case {
        const char* name;
        int depth;
        std::string shown;  // in code page 866
    };
    const Case cases[] = {
        {"кольцо", 0, Cp866("кольцо")},            // a Cyrillic file name, in UTF-8
        {"ring€test", 0, "ring?test"},              // a character code page 866 lacks
        {"ringtest", 3, "ringtest"},                // a path of some 600 bytes
        {"ringtest", 25, "ringtest"},               // beyond what the system reads back
    };
    for (const Case& c : cases) {
        // The address sanitizer's run-time warns on standard error itself
        // when it cannot read the program's path.
        if (!kMeasuresMemory && c.depth > 20) continue;
        SCOPED_TRACE(std::string(c.name) + " at depth " + std::to_string(c.depth));
        const ProgramCopy copy(RINGTEST_PATH, c.name, c.depth);
        Options options;
        options.surroundings = copy.FromItsDirectory();
        const std::string relative = std::string("./") + c.name;
        const auto r = RunProgram(relative, "abc\n", options);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err.substr(0, InvalidInputReport(c.shown).size()), InvalidInputReport(c.shown)) << r.err;
        EXPECT_NE(r.err.find(".\r\nInvalid numeric input.\r\n\r\n"), std::string::npos) << r.err;
    }
}

TEST(Surroundings, AProgramFileRemovedOrReplacedWhileItRunsKeepsItsName) {
    for (const bool replace : {false, true}) {
        SCOPED_TRACE(replace ? "replaced" : "removed");
        const ProgramCopy copy(RINGTEST_PATH, "ringcopy");
        int in[2];
        ASSERT_EQ(pipe2(in, O_CLOEXEC), 0);
        const int out = memfd_create("stdout", MFD_CLOEXEC), err = memfd_create("stderr", MFD_CLOEXEC);
        const pid_t child = Spawn(copy.Path(), in[0], out, err);
        close(in[0]);
        usleep(100000);  // it has started and waits for its answer
        if (replace) copy.Replace();
        else copy.Remove();
        ASSERT_EQ(write(in[1], "abc\n", 4), 4);
        close(in[1]);
        Result r;
        r.program = "ringcopy";
        r.status = Wait(child).status;
        r.err = ReadBack(err);
        EXPECT_TRUE(StoppedWith(r, "EInOutError", "Invalid numeric input"));
        close(out);
        close(err);
    }
}

TEST(Surroundings, ASigfpeSentByAnotherProcessIsNotAFault) {
    // Only the program's own arithmetic is reported; a sent SIGFPE has the
    // signal's default action, as any other signal.
    int in[2];
    ASSERT_EQ(pipe2(in, O_CLOEXEC), 0);
    const int out = memfd_create("stdout", MFD_CLOEXEC), err = memfd_create("stderr", MFD_CLOEXEC);
    const pid_t child = Spawn(RINGTEST_PATH, in[0], out, err);
    close(in[0]);
    usleep(100000);  // it has set up its arithmetic and waits for its answer
    ASSERT_EQ(kill(child, SIGFPE), 0);
    EXPECT_EQ(Wait(child).status, 128 + SIGFPE);
    std::string report = ReadBack(err);
    // An emulator says itself which signal ended the program it ran.
    if (kEmulated && report.starts_with("qemu: ")) report.erase(0, report.find('\n') + 1);
    EXPECT_EQ(report, "");
    close(in[1]);
    close(out);
    close(err);
}

}  // namespace
