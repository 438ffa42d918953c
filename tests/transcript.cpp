#include "transcript.h"

#include <fcntl.h>
#include <iconv.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cctype>
#include <sstream>
#include <stdexcept>

namespace transcript {
namespace {

int MemoryFile(const char* name, std::string_view content) {
    const int fd = ::memfd_create(name, 0);
    if (fd < 0) throw std::runtime_error("memfd_create failed");
    for (std::size_t done = 0; done < content.size();) {
        const ssize_t n = ::write(fd, content.data() + done, content.size() - done);
        if (n <= 0) throw std::runtime_error("cannot fill memory file");
        done += static_cast<std::size_t>(n);
    }
    ::lseek(fd, 0, SEEK_SET);
    return fd;
}

std::string ReadAll(int fd) {
    std::string all;
    ::lseek(fd, 0, SEEK_SET);
    char chunk[4096];
    ssize_t n;
    while ((n = ::read(fd, chunk, sizeof chunk)) > 0) all.append(chunk, static_cast<std::size_t>(n));
    return all;
}

}  // namespace

std::vector<std::string> LaunchCommand(const std::string& program) {
    // The emulator's words, separated by spaces.
    std::istringstream launcher(PROGRAM_LAUNCHER);
    std::vector<std::string> command;
    for (std::string word; launcher >> word;) command.push_back(word);
    command.push_back(program);
    return command;
}

void Exec(const std::vector<std::string>& command, char* const envp[]) {
    std::vector<char*> argv;
    for (const auto& word : command) argv.push_back(const_cast<char*>(word.c_str()));
    argv.push_back(nullptr);
    ::execve(argv[0], argv.data(), envp);
    ::_exit(127);
}

Result RunProgram(const std::string& program, std::string_view input, Options options) {
    const int in = MemoryFile("stdin", input);
    const int out = MemoryFile("stdout", {});
    const int err = MemoryFile("stderr", {});
    int pipe_fds[2] = {-1, -1};
    if (options.output == Output::ClosedPipe || options.output == Output::Pipe) {
        if (::pipe(pipe_fds) != 0) throw std::runtime_error("pipe failed");
        if (options.output == Output::ClosedPipe) {
            ::close(pipe_fds[0]);  // nobody will ever read
            pipe_fds[0] = -1;
        }
    }

    const auto command = LaunchCommand(program);
    const pid_t child = ::fork();
    if (child < 0) throw std::runtime_error("fork failed");
    if (child == 0) {
        ::signal(SIGPIPE, SIG_DFL);  // the program must guard itself
        switch (options.input) {
            case Input::Bytes: ::dup2(in, 0); break;
            case Input::Closed: ::close(0); break;
            case Input::Directory: ::dup2(::open("/", O_RDONLY | O_DIRECTORY), 0); break;
        }
        switch (options.output) {
            case Output::Capture: ::dup2(out, 1); break;
            case Output::DevFull: ::dup2(::open("/dev/full", O_WRONLY), 1); break;
            case Output::Pipe:
            case Output::ClosedPipe: ::dup2(pipe_fds[1], 1); break;
        }
        if (pipe_fds[0] >= 0) ::close(pipe_fds[0]);
        ::dup2(err, 2);
        Exec(command, environ);
    }
    if (pipe_fds[1] >= 0) ::close(pipe_fds[1]);
    Result result;
    if (pipe_fds[0] >= 0) {
        char chunk[4096];
        ssize_t n;
        while ((n = ::read(pipe_fds[0], chunk, sizeof chunk)) > 0 || (n < 0 && errno == EINTR))
            if (n > 0) result.out.append(chunk, static_cast<std::size_t>(n));
        ::close(pipe_fds[0]);
    }
    int wait_status = 0;
    rusage usage{};
    while (::wait4(child, &wait_status, 0, &usage) < 0 && errno == EINTR) {
    }
    result.max_rss_kib = usage.ru_maxrss;
    if (options.output == Output::Capture) result.out = ReadAll(out);
    result.err = ReadAll(err);
    result.status = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : 128 + WTERMSIG(wait_status);
    ::close(in);
    ::close(out);
    ::close(err);
    return result;
}

Result RunStreaming(const std::string& program, std::string_view head, char fill, std::size_t count,
                    std::string_view tail) {
    const int out = MemoryFile("stdout", {});
    const int err = MemoryFile("stderr", {});
    int in[2];
    if (::pipe(in) != 0) throw std::runtime_error("pipe failed");
    const auto command = LaunchCommand(program);
    const pid_t child = ::fork();
    if (child < 0) throw std::runtime_error("fork failed");
    if (child == 0) {
        ::signal(SIGPIPE, SIG_DFL);
        ::dup2(in[0], 0);
        ::close(in[0]);
        ::close(in[1]);
        ::dup2(out, 1);
        ::dup2(err, 2);
        Exec(command, environ);
    }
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
        const std::size_t n = left < chunk.size() ? left : chunk.size();
        open = feed({chunk.data(), n});
        left -= n;
    }
    if (open) feed(tail);
    ::close(in[1]);
    Result result;
    int wait_status = 0;
    rusage usage{};
    while (::wait4(child, &wait_status, 0, &usage) < 0 && errno == EINTR) {
    }
    result.max_rss_kib = usage.ru_maxrss;
    result.out = ReadAll(out);
    result.err = ReadAll(err);
    result.status = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : 128 + WTERMSIG(wait_status);
    ::close(out);
    ::close(err);
    return result;
}

std::string Cp866(std::string_view utf8) {
    iconv_t cd = ::iconv_open("CP866", "UTF-8");
    if (cd == reinterpret_cast<iconv_t>(-1)) throw std::runtime_error("no CP866 converter");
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

bool IsReport(const std::string& report, std::string_view kind, std::string_view program,
              std::string_view message) {
    const std::string head = "Exception " + std::string(kind) + " in module " + std::string(program) + " at ";
    const std::string tail = ".\r\n" + std::string(message) + ".\r\n\r\n";
    if (report.size() != head.size() + 8 + tail.size()) return false;
    if (report.compare(0, head.size(), head) != 0) return false;
    for (std::size_t i = head.size(); i < head.size() + 8; ++i)
        if (!std::isdigit(static_cast<unsigned char>(report[i])) && !(report[i] >= 'A' && report[i] <= 'F'))
            return false;
    return report.compare(head.size() + 8, tail.size(), tail) == 0;
}

}  // namespace transcript
