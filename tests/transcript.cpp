/*
 * Starts a program as a child process with chosen descriptors, signal state and limits, then
 * gathers its output, exit status and peak memory for the tests to judge. Both runners prepare
 * descriptors, hand them to Spawn, close their own copies of the pipe ends the child uses, and
 * call Wait before reading output captured in a memory file. RunProgram has the whole input ready
 * beforehand, while RunStreaming writes it as the child runs. The report checks at the end work on
 * the collected Result alone, and setup failures are thrown as std::runtime_error.
 */
#include "transcript.h"

#include <fcntl.h>
#include <iconv.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <stdexcept>

namespace transcript {
namespace {

// The caller owns the returned descriptor, which stands at offset 0 so that a child given it as
// input reads from the start. Close-on-exec keeps the original out of the program; only the copy
// placed on 0..2 survives.
int MemoryFile(const char* name, std::string_view content) {
    const int fd = ::memfd_create(name, MFD_CLOEXEC);
    if (fd < 0) throw std::runtime_error("memfd_create failed");
    for (std::size_t done = 0; done < content.size();) {
        // A write may take only part of the content, so the loop resumes at `done`. Empty content
        // skips it and gives an empty file.
        const ssize_t n = ::write(fd, content.data() + done, content.size() - done);
        if (n <= 0) throw std::runtime_error("cannot fill memory file");
        done += static_cast<std::size_t>(n);
    }
    ::lseek(fd, 0, SEEK_SET);
    return fd;
}

// A memory file shares its offset with the child's copy, which leaves it at the end of what was
// written, hence the rewind. On a pipe the seek fails harmlessly, and the loop reads until every
// write end is closed.
std::string ReadAll(int fd) {
    std::string all;
    ::lseek(fd, 0, SEEK_SET);
    char chunk[4096];
    ssize_t n;
    while ((n = ::read(fd, chunk, sizeof chunk)) > 0 || (n < 0 && errno == EINTR))
        if (n > 0) all.append(chunk, static_cast<std::size_t>(n));
    return all;
}

// Moves `from` to descriptor `to` in the child, or closes `to` for -1.
void Place(int from, int to) {
    if (from < 0) ::close(to);
    else if (from != to) ::dup2(from, to);
    else ::fcntl(to, F_SETFD, 0);  // already in place: keep it across exec
}

}  // namespace

std::vector<std::string> LaunchCommand(const std::string& program, const std::string& argv0) {
    // The emulator's words, separated by blanks.
    std::vector<std::string> command;
    std::string_view launcher = PROGRAM_LAUNCHER;
    while (!launcher.empty()) {
        // Without a further blank, find gives npos and the size is taken instead. For "a  b" the
        // ends are 1, 0 and 1: the empty piece between the two blanks is dropped, leaving "a" and
        // "b".
        const std::size_t end = std::min(launcher.find(' '), launcher.size());
        if (end > 0) command.emplace_back(launcher.substr(0, end));
        launcher.remove_prefix(std::min(end + 1, launcher.size()));
    }
    if (command.empty()) {
        command.push_back(program);
        if (!argv0.empty()) command[0] = argv0;  // execv takes the path apart
        return command;
    }
    if (!argv0.empty()) {  // the emulator passes the name on
        command.push_back("-0");
        command.push_back(argv0);
    }
    command.push_back(program);
    return command;
}

pid_t Spawn(const std::string& program, int in, int out, int err, const Surroundings& surroundings) {
    // Everything that allocates is made before the fork.
    std::vector<std::string> command = LaunchCommand(program, surroundings.argv0);
    // execv searches no PATH, so a launcher's first word has to be a usable path itself. The path
    // is kept apart from the command because argv0 may have replaced command[0].
    const std::string path = std::string(PROGRAM_LAUNCHER).empty() ? program : command[0];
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
    // A signal mask survives exec. Setting it whole, not adding to it, keeps signals blocked in
    // the test process from reaching the program.
    sigset_t mask;
    sigemptyset(&mask);
    if (surroundings.block_sigfpe) sigaddset(&mask, SIGFPE);
    ::sigprocmask(SIG_SETMASK, &mask, nullptr);
    // Soft and hard limit get the same value. This follows the placing of descriptors, since a low
    // RLIMIT_NOFILE would make the duplication to 10 and above fail.
    for (const auto& [resource, value] : surroundings.limits) {
        const rlimit limit{value, value};
        ::setrlimit(resource, &limit);
    }
    if (surroundings.in_child) surroundings.in_child();
    std::vector<char*> argv;
    for (const std::string& word : command) argv.push_back(const_cast<char*>(word.c_str()));
    argv.push_back(nullptr);
    ::execv(path.c_str(), argv.data());
    ::_exit(127);
}

// Reaps the child, so it may be called once per pid. A death by signal maps above 128: SIGKILL,
// number 9, gives 137.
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

Result RunProgram(const std::string& program, std::string_view input, Options options) {
    const int in = MemoryFile("stdin", input);
    const int out = MemoryFile("stdout", {});
    // Standard error is a pipe, which no file size limit cuts.
    int err_pipe[2];
    if (::pipe2(err_pipe, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    int pipe_fds[2] = {-1, -1};
    if (options.output == Output::ClosedPipe || options.output == Output::Pipe) {
        if (::pipe2(pipe_fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
        // With no read end left, a write raises SIGPIPE, which Spawn has reset to its default; a
        // program that doesn't handle it ends with 128 + 13 = 141.
        if (options.output == Output::ClosedPipe) {
            ::close(pipe_fds[0]);  // nobody will ever read
            pipe_fds[0] = -1;
        }
    }
    const int dev_full = options.output == Output::DevFull ? ::open("/dev/full", O_WRONLY | O_CLOEXEC) : -1;
    const int directory = options.input == Input::Directory ? ::open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC) : -1;

    int child_in = in, child_out = out;
    if (options.input == Input::Closed) child_in = -1;
    if (options.input == Input::Directory) child_in = directory;
    if (options.output == Output::DevFull) child_out = dev_full;
    if (options.output == Output::Pipe || options.output == Output::ClosedPipe) child_out = pipe_fds[1];

    const pid_t child = Spawn(program, child_in, child_out, err_pipe[1], options.surroundings);
    // The parent's write ends must go before any reading: while one stays open, ReadAll never sees
    // the end of the pipe.
    if (pipe_fds[1] >= 0) ::close(pipe_fds[1]);
    ::close(err_pipe[1]);
    Result result;
    result.program = BaseName(program);
    if (pipe_fds[0] >= 0) {  // the report is short: it waits in its pipe meanwhile
        result.out = ReadAll(pipe_fds[0]);
        ::close(pipe_fds[0]);
    }
    result.err = ReadAll(err_pipe[0]);
    ::close(err_pipe[0]);
    const Exit exit = Wait(child);
    result.status = exit.status;
    result.max_rss_kib = exit.max_rss_kib;
    // A memory file shows its end even while the program is still writing, so it is read only
    // after Wait. With DevFull and ClosedPipe `out` stays empty.
    if (options.output == Output::Capture) result.out = ReadAll(out);
    for (const int fd : {in, out, dev_full, directory})
        if (fd >= 0) ::close(fd);
    return result;
}

Result RunStreaming(const std::string& program, std::string_view head, char fill, std::size_t count,
                    std::string_view tail) {
    // Output goes to memory files, not pipes: nobody drains it during the feeding, and a full pipe
    // would block the program and then the feeder.
    const int out = MemoryFile("stdout", {});
    const int err = MemoryFile("stderr", {});
    int in[2];
    if (::pipe2(in, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    // The write end in[1] is close-on-exec, so the program doesn't hold its own input open and can
    // reach its end.
    const pid_t child = Spawn(program, in[0], out, err);
    ::close(in[0]);
    ::signal(SIGPIPE, SIG_IGN);
    // The program may stop early and close its end: the writes then fail,
    // which ends the feeding and is not an error here.
    const auto feed = [&](std::string_view bytes) {
        while (!bytes.empty()) {
            const ssize_t n = ::write(in[1], bytes.data(), bytes.size());
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return false;
            bytes.remove_prefix(static_cast<std::size_t>(n));
        }
        return true;
    };
    const std::string chunk(1 << 16, fill);
    bool open = feed(head);
    for (std::size_t left = count; open && left > 0;) {
        // The last piece may be shorter: a count of 100000 goes out as 65536 and then 34464 bytes.
        const std::size_t n = left < chunk.size() ? left : chunk.size();
        open = feed({chunk.data(), n});
        left -= n;
    }
    // The close after this gives the program its end of input; waiting before it could hang
    // forever.
    if (open) feed(tail);
    ::close(in[1]);
    Result result;
    result.program = BaseName(program);
    const Exit exit = Wait(child);
    result.status = exit.status;
    result.max_rss_kib = exit.max_rss_kib;
    result.out = ReadAll(out);
    result.err = ReadAll(err);
    ::close(out);
    ::close(err);
    return result;
}

std::string Cp866(std::string_view utf8) {
    iconv_t cd = ::iconv_open("CP866", "UTF-8");
    if (cd == reinterpret_cast<iconv_t>(-1)) throw std::runtime_error("no CP866 converter");
    // Room enough, since a character takes at least one byte in UTF-8 and exactly one in CP866.
    // Five Cyrillic letters are 10 bytes, get a buffer of 20 and are cut to 5.
    std::string result(utf8.size() * 2, '\0');
    char* src = const_cast<char*>(utf8.data());
    std::size_t src_left = utf8.size();
    char* dst = result.data();
    std::size_t dst_left = result.size();
    const std::size_t rc = ::iconv(cd, &src, &src_left, &dst, &dst_left);
    ::iconv_close(cd);
    if (rc == static_cast<std::size_t>(-1)) throw std::runtime_error("text not convertible");
    result.resize(result.size() - dst_left);
    return result;
}

// Without a slash rfind gives npos, and npos + 1 wraps to 0, so the whole string is returned.
std::string BaseName(const std::string& path) { return path.substr(path.rfind('/') + 1); }

bool IsReport(const std::string& report, std::string_view kind, std::string_view program,
              std::string_view message) {
    const std::string head = "Exception " + std::string(kind) + " in module " + std::string(program) + " at ";
    const std::string tail = ".\r\n" + std::string(message) + ".\r\n\r\n";
    // The exact length is checked first, which keeps the indexing below in range and rules out
    // extra text before or after the report.
    if (report.size() != head.size() + 8 + tail.size()) return false;
    if (report.compare(0, head.size(), head) != 0) return false;
    for (std::size_t i = head.size(); i < head.size() + 8; ++i)
        if (!std::isdigit(static_cast<unsigned char>(report[i])) && !(report[i] >= 'A' && report[i] <= 'F'))
            return false;
    return report.compare(head.size() + 8, tail.size(), tail) == 0;
}

// The status is checked first, so a program killed by a signal fails here with its stderr shown,
// whatever report it had written.
testing::AssertionResult StoppedWith(const Result& result, std::string_view kind, std::string_view message) {
    if (result.status != 1)
        return testing::AssertionFailure() << "exit status " << result.status << ", not 1; stderr: " << result.err;
    if (!IsReport(result.err, kind, result.program, message))
        return testing::AssertionFailure() << "not the " << kind << " report of " << result.program << " with \""
                                           << message << "\": " << result.err;
    return testing::AssertionSuccess();
}

}  // namespace transcript
