// Starting the programs on POSIX: fork and exec, with memory files, pipes
// and a pseudo-terminal as their streams. What only some flavours of POSIX
// have is behind spawn_posix_system.h.
#include "spawn_posix.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cerrno>
#include <csignal>
#include <stdexcept>
#include <thread>

#include "spawn_feed.h"
#include "spawn_posix_system.h"

extern char** environ;

namespace transcript {
namespace {

int OpenFile(const std::string& path, int flags) {
    const int fd = ::open(path.c_str(), flags | O_CLOEXEC);
    if (fd < 0) throw std::runtime_error("cannot open " + path);
    return fd;
}

void CloseAll(std::initializer_list<int> fds) {
    for (const int fd : fds)
        if (fd >= 0) ::close(fd);
}

// The parent writes into pipes whose reader may have gone: that is a failed
// write to it, not the end of the test.
void IgnoreBrokenPipes() { ::signal(SIGPIPE, SIG_IGN); }

// Writes all of `bytes`; false when the reader has gone.
bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

// The environment's value of `name`, or `otherwise` when it is not set.
std::string_view FromEnvironment(const char* name, std::string_view otherwise) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : otherwise;
}

// The program file that runs for `program`: itself, or, when the tests are
// run against another build's programs (CONSOLE_PROGRAM_DIR, with
// CONSOLE_PROGRAM_SUFFIX: the WebAssembly modules, say), the file of the
// same name there.
std::string ProgramUnderTest(const std::string& program) {
    const std::string_view dir = FromEnvironment("CONSOLE_PROGRAM_DIR", "");
    if (dir.empty()) return program;
    return std::string(dir) + "/" + BaseName(program) + std::string(FromEnvironment("CONSOLE_PROGRAM_SUFFIX", ""));
}

// The build's emulator, as PROGRAM_LAUNCHER gives it (or CONSOLE_PROGRAM_LAUNCHER
// for another build's programs): words separated by blanks (empty on a
// native build).
std::vector<std::string> BuildLauncher() {
    std::vector<std::string> words;
    std::string_view launcher = FromEnvironment("CONSOLE_PROGRAM_LAUNCHER", PROGRAM_LAUNCHER);
    while (!launcher.empty()) {
        const std::size_t end = std::min(launcher.find(' '), launcher.size());
        if (end > 0) words.emplace_back(launcher.substr(0, end));
        launcher.remove_prefix(std::min(end + 1, launcher.size()));
    }
    return words;
}

// How `program` is started by the name `argv0` (the path itself when
// empty): the program alone, or the launcher's command before it.
struct Command {
    std::string path;                // what exec is given
    std::vector<std::string> words;  // the arguments, the name first
};
Command LaunchCommand(const std::string& given, const Surroundings& surroundings) {
    const std::string program = ProgramUnderTest(given);
    std::vector<std::string> launcher = surroundings.launcher.empty() ? BuildLauncher() : surroundings.launcher;
    if (launcher.empty()) return {program, {surroundings.argv0.empty() ? program : surroundings.argv0}};
    if (!surroundings.argv0.empty()) {  // the emulator passes the name on
        launcher.push_back("-0");
        launcher.push_back(surroundings.argv0);
    }
    launcher.push_back(program);
    return {launcher[0], launcher};
}

// Moves `from` to descriptor `to` in the child, or closes `to` for -1.
void Place(int from, int to) {
    if (from < 0) ::close(to);
    else if (from != to) ::dup2(from, to);
    else ::fcntl(to, F_SETFD, 0);  // already in place: keep it across exec
}

pid_t SpawnWith(const std::string& program, int in, int out, int err, const Surroundings& surroundings,
                bool controlling_terminal) {
    // Everything that allocates is made before the fork.
    Command command = LaunchCommand(program, surroundings);
    std::vector<char*> argv;
    for (std::string& word : command.words) argv.push_back(word.data());
    argv.push_back(nullptr);
    std::vector<std::string> variables;
    std::vector<char*> envp;
    if (surroundings.environment) {
        for (const auto& [name, value] : *surroundings.environment) variables.push_back(name + "=" + value);
        // A sanitizer build's options go along with any environment (they
        // keep the sanitizer's own signal handlers out of the program's
        // way), and so does a coverage build's profile file.
        for (const char* name : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LLVM_PROFILE_FILE"})
            if (const char* value = std::getenv(name); value != nullptr && !surroundings.environment->count(name))
                variables.push_back(std::string(name) + "=" + value);
        for (std::string& variable : variables) envp.push_back(variable.data());
        envp.push_back(nullptr);
    }
    char* const* const environment = surroundings.environment ? envp.data() : environ;

    const pid_t child = ::fork();
    if (child < 0) throw std::runtime_error("fork failed");
    if (child != 0) return child;

    // The child: what a plain parent leaves, then the surroundings asked for.
    ::signal(SIGPIPE, SIG_DFL);  // the program must guard itself
    // Descriptors may be 0..2 themselves; lift them clear before placing.
    const int fds[3] = {in < 0 ? -1 : ::fcntl(in, F_DUPFD_CLOEXEC, 10),
                        out < 0 ? -1 : ::fcntl(out, F_DUPFD_CLOEXEC, 10),
                        err < 0 ? -1 : ::fcntl(err, F_DUPFD_CLOEXEC, 10)};
    for (int fd = 0; fd < 3; ++fd) Place(fds[fd], fd);
    if (controlling_terminal) {
        ::setsid();
        ::ioctl(0, TIOCSCTTY, 0);
    }
    ::signal(SIGFPE, surroundings.sigfpe == Sigfpe::Ignored ? SIG_IGN : SIG_DFL);
    sigset_t mask;
    sigemptyset(&mask);
    if (surroundings.sigfpe == Sigfpe::Blocked) sigaddset(&mask, SIGFPE);
    ::sigprocmask(SIG_SETMASK, &mask, nullptr);
    for (const auto& [resource, value] : surroundings.limits) {
        const rlimit limit{value, value};
        ::setrlimit(resource, &limit);
    }
    if (surroundings.working_directory >= 0) ::fchdir(surroundings.working_directory);
    ::execve(command.path.c_str(), argv.data(), environment);
    ::_exit(127);
}

}  // namespace

int MemoryFile(const char* name, std::string_view content) {
    const int fd = EmptyFile(name);
    if (!WriteAll(fd, content)) throw std::runtime_error(std::string("cannot fill the file ") + name);
    ::lseek(fd, 0, SEEK_SET);
    return fd;
}

bool Emulated() { return !BuildLauncher().empty(); }

std::string_view ClosedOutputPipeMessage() { return "I/O error 32"; }  // EPIPE
std::string_view ClosedInputMessage() { return "I/O error 9"; }        // EBADF

pid_t Spawn(const std::string& program, int in, int out, int err, const Surroundings& surroundings) {
    return SpawnWith(program, in, out, err, surroundings, false);
}

Exit Wait(pid_t child) {
    int wait_status = 0;
    rusage usage{};
    while (::wait4(child, &wait_status, 0, &usage) < 0 && errno == EINTR) {
    }
    Exit exit;
    exit.status = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : 128 + WTERMSIG(wait_status);
    exit.max_rss_kib = usage.ru_maxrss;
    return exit;
}

std::string ReadAll(int fd) {
    std::string all;
    char chunk[65536];
    bool positioned = true;  // a file is read with pread from its start
    for (off_t at = 0;;) {
        const ssize_t n = positioned ? ::pread(fd, chunk, sizeof chunk, at) : ::read(fd, chunk, sizeof chunk);
        if (n < 0 && positioned && errno == ESPIPE) {
            positioned = false;
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno == EAGAIN) {
            pollfd p{fd, POLLIN, 0};
            ::poll(&p, 1, -1);
            continue;
        }
        if (n <= 0) return all;  // the end; a terminal whose program has gone says EIO
        all.append(chunk, static_cast<std::size_t>(n));
        at += n;
    }
}

bool WaitUntilWaiting(pid_t child, int unread_pipe) {
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    for (;;) {
        const ProcessState state = StateOf(child);
        if (state == ProcessState::Ended) return true;
        int unread = 0;
        if (unread_pipe >= 0 && ::ioctl(unread_pipe, FIONREAD, &unread) != 0) return false;
        if (unread == 0 && state == ProcessState::Asleep) return true;
        if (unread == 0 && state == ProcessState::Unknown) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            return true;
        }
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

Result RunProgram(const std::string& program, std::string_view input, Options options,
                  const Surroundings& surroundings) {
    int in = -1;
    if (!surroundings.input_file.empty()) in = OpenFile(surroundings.input_file, O_RDONLY);
    else if (options.input == Input::Bytes) in = MemoryFile("stdin", input);

    int out = -1;       // the program's standard output
    int capture = -1;   // a memory file, read back after the end
    int out_pipe = -1;  // the reading end of a pipe, read to its end
    if (!surroundings.output_file.empty()) {
        out = OpenFile(surroundings.output_file, O_WRONLY);
    } else if (options.output == Output::Capture) {
        out = capture = MemoryFile("stdout", {});
    } else {
        const Pipe pipe = MakePipe();
        out = pipe.write;
        if (options.output == Output::Pipe) out_pipe = pipe.read;
        else ::close(pipe.read);  // nobody will ever read
    }
    // Standard error is a pipe, which no file size limit cuts.
    const Pipe err = MakePipe();

    const pid_t child = Spawn(program, in, out, err.write, surroundings);
    if (out != capture) ::close(out);
    ::close(err.write);
    Result result;
    result.program = BaseName(ProgramUnderTest(program));
    if (out_pipe >= 0) result.out = ReadAll(out_pipe);  // the report waits in its pipe meanwhile
    result.err = ReadAll(err.read);
    const Exit exit = Wait(child);
    result.status = exit.status;
    result.max_rss_kib = exit.max_rss_kib;
    if (capture >= 0) result.out = ReadAll(capture);
    CloseAll({in, capture, out_pipe, err.read});
    return result;
}

Result RunProgram(const std::string& program, std::string_view input, Options options) {
    return RunProgram(program, input, options, Surroundings{});
}

Result RunStreaming(const std::string& program, std::string_view head, char fill, std::size_t count,
                    std::string_view tail) {
    const int out = MemoryFile("stdout", {});
    const int err = MemoryFile("stderr", {});
    const Pipe in = MakePipe();
    const pid_t child = Spawn(program, in.read, out, err);
    ::close(in.read);
    IgnoreBrokenPipes();
    // The program may stop early and close its end: the writes then fail,
    // which ends the feeding.
    FeedStreaming([&in](std::string_view bytes) { return WriteAll(in.write, bytes); }, head, fill, count, tail);
    ::close(in.write);
    Result result;
    result.program = BaseName(ProgramUnderTest(program));
    const Exit exit = Wait(child);
    result.status = exit.status;
    result.max_rss_kib = exit.max_rss_kib;
    result.out = ReadAll(out);
    result.err = ReadAll(err);
    CloseAll({out, err});
    return result;
}

// ---------------------------------------------------------------------------
// TerminalSession.

TerminalSession::TerminalSession(const std::string& program, const Environment& environment, Attach attach,
                                 Surroundings surroundings)
    : program_(program), attach_(attach) {
    int slave = -1;
    OpenTerminal(master_, slave);
    surroundings.environment = environment;
    if (attach == Attach::Whole) {
        pid_ = SpawnWith(program, slave, slave, slave, surroundings, true);
    } else {
        termios raw{};
        ::tcgetattr(slave, &raw);
        ::cfmakeraw(&raw);
        ::tcsetattr(slave, TCSANOW, &raw);
        const Pipe in = MakePipe(), err = MakePipe();
        pid_ = SpawnWith(program, in.read, slave, err.write, surroundings, false);
        CloseAll({in.read, err.write});
        input_ = in.write;
        error_ = err.read;
        IgnoreBrokenPipes();
    }
    ::close(slave);
}

TerminalSession::~TerminalSession() {
    if (pid_ > 0 && !finished_) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
    CloseAll({master_, input_, error_});
}

bool TerminalSession::ReadSome(std::chrono::milliseconds timeout) {
    pollfd p{master_, POLLIN, 0};
    if (::poll(&p, 1, static_cast<int>(timeout.count())) <= 0) return false;
    char chunk[4096];
    const ssize_t n = ::read(master_, chunk, sizeof chunk);
    if (n <= 0) return false;  // EIO once the program has closed the terminal
    for (ssize_t i = 0; i < n; ++i)
        if (attach_ == Attach::OutputOnly || chunk[i] != '\r') screen_ += chunk[i];
    return true;
}

bool TerminalSession::WaitFor(std::string_view text) {
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    for (;;) {
        const std::size_t at = screen_.find(text, matched_);
        if (at != std::string::npos) {
            matched_ = at + text.size();
            return true;
        }
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0 || !ReadSome(left)) return false;
    }
}

bool TerminalSession::Quiet() { return !ReadSome(std::chrono::milliseconds(200)); }

void TerminalSession::Type(std::string_view keys) {
    if (!WriteAll(attach_ == Attach::Whole ? master_ : input_, keys))
        throw std::runtime_error("the program's input is closed");
}

void TerminalSession::Signal(int signal) {
    if (::kill(pid_, signal) != 0) throw std::runtime_error("kill failed");
}

Result TerminalSession::Finish() {
    if (input_ >= 0) {
        ::close(input_);
        input_ = -1;
    }
    // The screen up to its end; a program that does not end within the
    // patience is killed, and its status says so.
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            ::kill(pid_, SIGKILL);
            break;
        }
        pollfd p{master_, POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
        if (!ReadSome(std::chrono::milliseconds(0))) break;  // the terminal's end
    }
    const Exit exit = Wait(pid_);
    finished_ = true;
    Result result;
    result.program = BaseName(ProgramUnderTest(program_));
    result.out = screen_;
    result.err = error_ >= 0 ? ReadAll(error_) : "";
    result.status = exit.status;
    result.max_rss_kib = exit.max_rss_kib;
    return result;
}

}  // namespace transcript
