// The programs in surroundings only POSIX can hand them: a full disk, a
// directory as input, signal dispositions and masks, resource limits,
// non-blocking descriptors, odd program file names, signals from other
// processes. Every run ends with status 0, or with the exact report and
// status 1, and loses nothing written before the failure.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>

#include "cp866_texts.h"
#include "escaped.h"
#include "program_texts.h"
#include "report_checks.h"
#include "spawn_posix.h"

namespace {

using namespace transcript;
using namespace texts::ringtest;
using Attach = TerminalSession::Attach;

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kMeasuresMemory = false;  // the sanitizer's own shadow memory dominates
#else
constexpr bool kMeasuresMemory = true;
#endif

// A terminal session's character set: what the program writes in code page
// 866 shows as UTF-8 (Utf8FromCp866).
const Environment kUtf8Locale = {{"LC_ALL", "C.UTF-8"}};

// What a session that stopped short had come to: its screen (UTF-8), and
// how the program ended.
std::string Ending(TerminalSession& s) {
    const Result r = s.Finish();
    return "screen \"" + r.out + "\", exit status " + std::to_string(r.status) + ", stderr \"" + Escaped(r.err) +
           "\"";
}

#if CONSOLE_HAS_DEV_FULL
// /dev/full fails every write with ENOSPC, as a full disk does.
TEST(PosixSurroundings, AFullDiskIsAFailureNotASuccess) {
    for (const texts::WholeRun& c : texts::WholeRuns()) {
        SCOPED_TRACE(c.program);
        Surroundings full;
        full.output_file = "/dev/full";
        const auto r = RunProgram(c.program, c.input, {}, full);
        EXPECT_TRUE(StoppedWith(r, "EInOutError", "Disk full"));
    }
}
#endif

TEST(PosixSurroundings, ADirectoryAsStandardInput) {
    Surroundings directory;
    directory.input_file = "/";
    const auto r = RunProgram(RINGTEST_PATH, "", {}, directory);
    EXPECT_EQ(r.out, kPromptX);
    EXPECT_TRUE(StoppedWith(r, "EInOutError", "I/O error 21"));
}

// Standard input from a file, whose long runs are read far ahead: what
// follows a run, beyond what the reader's buffer keeps, goes back to the
// file, and the dialogue runs as from a short answer file.
TEST(PosixSurroundings, LongRunsInAFileAsStandardInput) {
    const std::string rest_of_line(40000, 'x');
    struct Case {
        const char* name;
        std::string input;
    };
    const Case cases[] = {
        {"blanks before an answer", std::string(300000, ' ') + "0.3 " + rest_of_line + "\n0.4\n\n"},
        {"a long answer line", "0.3 " + std::string(300000, 'y') + "\n0.4 " + rest_of_line + "\n\n"},
        {"both, twice", std::string(300000, '\t') + "0.3 " + std::string(300000, 'z') + "\n" +
                            std::string(300000, '\n') + "0.4 " + rest_of_line + "\n\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        char path[] = "/tmp/console_long_runs_XXXXXX";
        const int fd = mkstemp(path);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(write(fd, c.input.data(), c.input.size()), static_cast<ssize_t>(c.input.size()));
        close(fd);
        Surroundings from_file;
        from_file.input_file = path;
        const auto r = RunProgram(RINGTEST_PATH, "", {}, from_file);
        unlink(path);
        EXPECT_TRUE(RanToEnd(r, FullRun(true)));
    }
}

TEST(PosixSurroundings, OutputClosedAfterSeveralLines) {
    // abstable writes its table in 128-byte pieces. The reader takes the
    // first two and goes away while the program waits at its closing pause;
    // the last piece then fails, and the report says so.
    const Pipe in = MakePipe(), out = MakePipe();
    const int err = MemoryFile("stderr", {});
    const pid_t child = Spawn(ABSTABLE_PATH, in.read, out.write, err);
    close(in.read);
    close(out.write);
    std::string received(256, '\0');
    std::size_t got = 0;
    while (got < received.size()) {
        const ssize_t n = read(out.read, received.data() + got, received.size() - got);
        ASSERT_GT(n, 0);
        got += static_cast<std::size_t>(n);
    }
    close(out.read);
    ASSERT_EQ(write(in.write, "\n", 1), 1);
    close(in.write);
    Result r;
    r.program = "abstable";
    r.status = Wait(child).status;
    r.err = ReadAll(err);
    close(err);

    // Nothing before the failure was lost: the two pieces are the table's start.
    const auto whole = RunProgram(ABSTABLE_PATH, "");
    EXPECT_EQ(received, whole.out.substr(0, 256));
    EXPECT_TRUE(StoppedWith(r, "EInOutError", "I/O error 32"));
}

// ---------------------------------------------------------------------------
// What a parent, a shell or the system may hand a program.


void ExpectFaultsReportedWith(Sigfpe sigfpe) {
    for (const auto& f : texts::Faults()) {
        SCOPED_TRACE(f.program + " " + Escaped(f.input));
        Surroundings surroundings;
        surroundings.sigfpe = sigfpe;
        const auto r = RunProgram(texts::ProgramPath(f.program), f.input, {}, surroundings);
        EXPECT_TRUE(StoppedWith(r, f.stop_kind, f.stop_message));
        EXPECT_EQ(r.out, f.out);
    }
}

TEST(PosixSurroundings, ABlockedSigfpeStillEndsInTheReport) {
    // A signal mask survives exec; a blocked fault would kill the program
    // with its output lost.
    ExpectFaultsReportedWith(Sigfpe::Blocked);
}

TEST(PosixSurroundings, AnIgnoredSigfpeStillEndsInTheReport) {
    // An ignored signal survives exec too; the program's faults are its own
    // all the same.
    ExpectFaultsReportedWith(Sigfpe::Ignored);
}

TEST(PosixSurroundings, AFileSizeLimitIsAnOutputFailureNotADeath) {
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
        Surroundings limited;
        limited.limits = {{RLIMIT_FSIZE, c.limit}};
        const auto r = RunProgram(c.program, c.input, {}, limited);
        EXPECT_TRUE(StoppedWith(r, "EInOutError", "I/O error 27"));
        const auto unlimited = RunProgram(c.program, c.input);
        EXPECT_EQ(r.out, unlimited.out.substr(0, c.limit));
    }
    // primetest's whole output waits for the final flush at exit, which
    // reports one place of the layer's, the same on every run: not a place
    // inside the C library's exit, which moves from run to run.
    Surroundings none;
    none.limits = {{RLIMIT_FSIZE, 0}};
    const auto first = RunProgram(PRIMETEST_PATH, "7\n\n", {}, none);
    const auto second = RunProgram(PRIMETEST_PATH, "7\n\n", {}, none);
    EXPECT_EQ(ReportLocation(first.err), ReportLocation(second.err));
}

TEST(PosixSurroundings, NonBlockingInputFedSlowlyIsWaitedFor) {
    // Another process sharing the pipe made it non-blocking: "no data yet"
    // is neither a failure nor the end of input. Each piece is written only
    // once the program has taken everything before it and waits for more.
    const Pipe in = MakePipe();
    ASSERT_EQ(fcntl(in.read, F_SETFL, O_NONBLOCK), 0);
    const int out = MemoryFile("stdout", {}), err = MemoryFile("stderr", {});
    const pid_t child = Spawn(RINGTEST_PATH, in.read, out, err);
    // The reading end stays open here too, to see what the program has not taken yet.
    for (const char* piece : {"0.", "3\n", "0.4", "\n", "\n"}) {
        ASSERT_TRUE(WaitUntilWaiting(child, in.read)) << "before " << Escaped(piece);
        ASSERT_EQ(write(in.write, piece, strlen(piece)), static_cast<ssize_t>(strlen(piece)));
    }
    close(in.write);
    close(in.read);
    Result r;
    r.status = Wait(child).status;
    r.out = ReadAll(out);
    r.err = ReadAll(err);
    EXPECT_TRUE(RanToEnd(r, FullRun(true)));
    close(out);
    close(err);
}

TEST(PosixSurroundings, NonBlockingOutputThatIsFullIsWaitedFor) {
    // The pipe is full before the program starts: its first write finds no
    // room (EAGAIN) and must wait until the reader drains it.
    const Pipe out = MakePipe();
    ASSERT_EQ(fcntl(out.write, F_SETFL, O_NONBLOCK), 0);
    // Filled to the last byte, whatever the system's pipe size: pieces of
    // 512 bytes (each written whole or not at all) and then single bytes,
    // until there is no room.
    std::string filler;
    for (const std::size_t piece : {512, 1}) {
        const std::string bytes(piece, '#');
        while (write(out.write, bytes.data(), piece) == static_cast<ssize_t>(piece)) filler += bytes;
        ASSERT_EQ(errno, EAGAIN);
    }
    const int in = MemoryFile("stdin", "\n"), err = MemoryFile("stderr", {});
    const pid_t child = Spawn(ABSTABLE_PATH, in, out.write, err);
    close(out.write);
    ASSERT_TRUE(WaitUntilWaiting(child));  // it has met the full pipe and waits for room
    const std::string received = ReadAll(out.read);
    close(out.read);
    EXPECT_EQ(Wait(child).status, 0);
    EXPECT_EQ(received, filler + RunProgram(ABSTABLE_PATH, "").out);
    EXPECT_EQ(ReadAll(err), "");
    close(in);
    close(err);
}

TEST(PosixSurroundings, TightMemoryLimitsNeedNoHeap) {
    // /bin/true runs with about 2.5 MiB of address space and 120 KiB of data;
    // the programs keep everything in static storage and run under limits
    // little above that.
    if (!kMeasuresMemory || Emulated()) GTEST_SKIP() << "the sanitizers and the emulator need far more address space";
    const std::pair<int, rlim_t> limits[] = {
        {RLIMIT_AS, rlim_t{4} << 20},
        {RLIMIT_DATA, rlim_t{160} << 10},
    };
    for (const auto& limit : limits) {
        SCOPED_TRACE(limit.first == RLIMIT_AS ? "address space" : "data");
        Surroundings limited;
        limited.limits = {limit};
        const auto yes = RunProgram("/bin/true", "", {}, limited);
        ASSERT_EQ(yes.status, 0);
        auto r = RunProgram(RINGTEST_PATH, "0.3\n0.4\n\n", {}, limited);
        EXPECT_TRUE(RanToEnd(r, FullRun(true)));
        r = RunProgram(TYPESHOW_PATH, "1\n2\n3\n1.5\n2.5\n3\n\n", {}, limited);
        EXPECT_NE(r.out.find("x=1.500 y=2.500 z=3.000"), std::string::npos);
        EXPECT_EQ(r.status, 0);
        r = RunProgram(PIECEWISE_PATH, "-2.5\n", {}, limited);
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
        s.working_directory = dir_;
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

TEST(PosixSurroundings, TheReportNamesTheProgramFileWhole) {
    struct Case {
        const char* name;
        int depth;
        std::string shown;  // in code page 866
    };
    const Case cases[] = {
        {"кольцо", 0, Cp866("кольцо")},            // a Cyrillic file name, in UTF-8
        {"ring€test", 0, "ring?test"},              // a character code page 866 lacks
        {"ring\ntest", 0, "ring?test"},             // control bytes would break the report's lines
        {"ring\rtest", 0, "ring?test"},
        {"ring\x1B[31mtest", 0, "ring?[31mtest"},    // or drive the terminal it is shown on
        {"ring\x7Ftest", 0, "ring?test"},
        {"ringtest", 3, "ringtest"},                // a path of some 600 bytes
        {"ringtest", 25, "ringtest"},               // beyond what the system reads back
    };
    for (const Case& c : cases) {
        // The address sanitizer's run-time warns on standard error itself
        // when it cannot read the program's path.
        if (!kMeasuresMemory && c.depth > 20) continue;
        SCOPED_TRACE(std::string(c.name) + " at depth " + std::to_string(c.depth));
        const ProgramCopy copy(RINGTEST_PATH, c.name, c.depth);
        const std::string relative = std::string("./") + c.name;
        const auto r = RunProgram(relative, "abc\n", {}, copy.FromItsDirectory());
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err.substr(0, InvalidInputReport(c.shown).size()), InvalidInputReport(c.shown)) << r.err;
        EXPECT_NE(r.err.find(".\r\nInvalid numeric input.\r\n\r\n"), std::string::npos) << r.err;
    }
}

TEST(PosixSurroundings, TheNameItIsStartedByIsNotTheModuleName) {
    // A shell or a launcher may pass any name as argv[0]: a login shell's
    // "-name", another path. The report names the program's own file.
    for (const char* argv0 : {"-ringtest", "/usr/local/bin/other"}) {
        SCOPED_TRACE(argv0);
        Surroundings renamed;
        renamed.argv0 = argv0;
        const auto r = RunProgram(RINGTEST_PATH, "abc\n", {}, renamed);
        EXPECT_TRUE(StoppedWith(r, "EInOutError", "Invalid numeric input"));
    }
}

TEST(PosixSurroundings, AProgramFileRemovedOrReplacedWhileItRunsKeepsItsName) {
    for (const bool replace : {false, true}) {
        SCOPED_TRACE(replace ? "replaced" : "removed");
        const ProgramCopy copy(RINGTEST_PATH, "ringcopy");
        TerminalSession s(copy.Path(), kUtf8Locale, Attach::OutputOnly);
        // It has started and waits for its answer.
        ASSERT_TRUE(s.WaitFor(Utf8FromCp866(kPromptX))) << Ending(s);
        if (replace) copy.Replace();
        else copy.Remove();
        s.Type("abc\n");
        EXPECT_TRUE(StoppedWith(s.Finish(), "EInOutError", "Invalid numeric input"));
    }
}

// Standard error of a program that a signal ended: an emulator says itself
// which signal ended the program it ran.
std::string WithoutEmulatorNote(std::string err) {
    if (Emulated() && err.starts_with("qemu: ")) err.erase(0, err.find('\n') + 1);
    return err;
}

TEST(PosixSurroundings, ASigfpeSentByAnotherProcessIsNotAFault) {
    // Only the program's own arithmetic is reported; a sent SIGFPE has the
    // signal's default action, as any other signal.
    Surroundings no_core;
    no_core.limits = {{RLIMIT_CORE, 0}};  // the default action dumps core
    TerminalSession s(RINGTEST_PATH, kUtf8Locale, Attach::OutputOnly, no_core);
    // It has set up its arithmetic and waits for its answer.
    ASSERT_TRUE(s.WaitFor(Utf8FromCp866(kPromptX))) << Ending(s);
    s.Signal(SIGFPE);
    const Result r = s.Finish();
    EXPECT_EQ(r.status, 128 + SIGFPE);
    EXPECT_EQ(WithoutEmulatorNote(r.err), "");
}

TEST(PosixSurroundings, ASigfpeSentToAProgramThatIgnoresItChangesNothing) {
    // The parent ignores SIGFPE, and the program inherits that: a SIGFPE
    // sent at a prompt or at the closing pause is dropped, and the dialogue
    // goes on to its end.
    Surroundings ignored;
    ignored.sigfpe = Sigfpe::Ignored;
    ignored.limits = {{RLIMIT_CORE, 0}};
    TerminalSession s(RINGTEST_PATH, kUtf8Locale, Attach::OutputOnly, ignored);
    ASSERT_TRUE(s.WaitFor(Utf8FromCp866(kPromptX))) << Ending(s);
    s.Signal(SIGFPE);
    s.Type("0.3\n");
    ASSERT_TRUE(s.WaitFor(Utf8FromCp866(kPromptY))) << Ending(s);
    s.Signal(SIGFPE);
    s.Type("0.4\n");
    ASSERT_TRUE(s.WaitFor(Utf8FromCp866(kSignOff))) << Ending(s);
    s.Signal(SIGFPE);
    s.Type("\n");
    EXPECT_TRUE(RanToEnd(s.Finish(), Utf8FromCp866(FullRun(true))));
}

}  // namespace
