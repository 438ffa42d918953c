// The standard streams on descriptors 0, 1 and 2, and the end of the
// process.
//
// Files and pipes receive the programs' code page 866 bytes exactly. A
// terminal shows the character set of the user's locale, nearly always
// UTF-8 today; its bytes pass through a per-byte table built once at start
// (code page 866 is a single-byte set, so each byte has one fixed sequence).
#include <cerrno>
#include <csignal>
#include <cstdlib>

#include <poll.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "posix_shell.h"
#include "system.h"

#if CONSOLE_COVERAGE
extern "C" int __llvm_profile_write_file(void);
#endif

namespace console::shell {
namespace posix {
namespace {

// Waits until `fd` is ready for `events`: a descriptor that another process
// sharing it made non-blocking reports EAGAIN instead of waiting itself.
void WaitReady(int fd, short events) {
    pollfd p{fd, events, 0};
    while (::poll(&p, 1, -1) < 0 && errno == EINTR) {
    }
}

const int output_fd = STDOUT_FILENO;
const int error_fd = STDERR_FILENO;
const int input_fd = STDIN_FILENO;
TerminalTable terminal_table;
Device output_device{DescriptorOutput(&output_fd), nullptr};
Device error_device{DescriptorOutput(&error_fd), nullptr};
ModuleText module_name;

void Ignore(int signal) {
    struct sigaction action {};
    action.sa_handler = SIG_IGN;
    sigemptyset(&action.sa_mask);
    ::sigaction(signal, &action, nullptr);
}

bool IsAscii(std::string_view text) {
    for (const char c : text)
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
}

// Shows standard output and error through the terminal's table where they
// are terminals, and fixes the module name in code page 866. The set is
// chosen once, for both: the name is read in the set a terminal is shown.
// Neither needs it in the common case (no terminal, an ASCII name), and
// then no converter is loaded.
void PrepareTerminalsAndName() {
    const bool output_terminal = ::isatty(STDOUT_FILENO) == 1;
    const bool error_terminal = ::isatty(STDERR_FILENO) == 1;
    const std::string_view file = ProgramFileName();
    if (!output_terminal && !error_terminal && IsAscii(file)) {
        module_name = ModuleNameToConsole(file, "CP866");
        return;
    }
    const CharsetName set = ChooseTerminalSet(UserCharset(), terminal_table);
    module_name = ModuleNameToConsole(file, set.bytes);
    if (set.view() == "CP866") return;
    if (output_terminal) output_device.table = &terminal_table;
    if (error_terminal) error_device.table = &terminal_table;
}

}  // namespace

IoError IoErrorForErrno(int error) {
    switch (error) {
        case ENOENT: return ReportCode(kFileNotFound);
        case ENAMETOOLONG: return ReportCode(kInvalidFilename);
        case EMFILE:
        case ENFILE: return ReportCode(kTooManyOpenFiles);
        case EACCES:
        case EPERM: return ReportCode(kFileAccessDenied);
        case ENOSPC:
#ifdef EDQUOT
        case EDQUOT:
#endif
            return ReportCode(kDiskFull);
        default: return {error, true};
    }
}

long WriteDescriptor(void* fd_context, const char* bytes, std::size_t size, IoError* error) {
    const int fd = *static_cast<const int*>(fd_context);
    for (;;) {
        const ssize_t written = ::write(fd, bytes, size);
        if (written >= 0) return static_cast<long>(written);
        if (errno == EINTR) continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK) {
            WaitReady(fd, POLLOUT);
            continue;
        }
        *error = IoErrorForErrno(errno);
        return -1;
    }
}

RawOutput DescriptorOutput(const int* fd) {
    return {WriteDescriptor, const_cast<int*>(fd), IoErrorForErrno(EIO)};
}

long ReadDescriptor(void* fd_context, unsigned char* buffer, std::size_t capacity, IoError* error) {
    const int fd = *static_cast<const int*>(fd_context);
    for (;;) {
        const ssize_t got = ::read(fd, buffer, capacity);
        if (got >= 0) return static_cast<long>(got);
        if (errno == EINTR) continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK) {
            WaitReady(fd, POLLIN);
            continue;
        }
        if (errno == EPIPE) return 0;  // a broken pipe is the end of input
        *error = IoErrorForErrno(errno);
        return -1;
    }
}

bool CanReadAhead(void* fd_context) {
    const int fd = *static_cast<const int*>(fd_context);
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) return false;
    // The piece read ahead lies on the stack. Under a stack limit of four
    // pieces or more it stays within the stack the program starts with
    // (Linux maps 128 KiB of it at start when the limit allows); under a
    // tighter one the reads stay in the reader's own buffer.
    struct rlimit stack {};
    if (::getrlimit(RLIMIT_STACK, &stack) != 0) return false;
    return stack.rlim_cur == RLIM_INFINITY || stack.rlim_cur >= 4 * kReadAhead;
}

IoError GiveBack(void* fd_context, std::size_t count) {
    const int fd = *static_cast<const int*>(fd_context);
    if (::lseek(fd, -static_cast<off_t>(count), SEEK_CUR) < 0) return IoErrorForErrno(errno);
    return {};
}

}  // namespace posix

StandardStreams SetUpProcess() {
    // A write into a closed pipe or past the file-size limit must fail and
    // be reported, not end the program unseen.
    posix::Ignore(SIGPIPE);
    posix::Ignore(SIGXFSZ);

    struct stat info {};
    const bool output_is_console = ::fstat(STDOUT_FILENO, &info) == 0 && S_ISCHR(info.st_mode);
    posix::PrepareTerminalsAndName();

    return {Source{posix::ReadDescriptor, const_cast<int*>(&posix::input_fd), posix::CanReadAhead, posix::GiveBack},
            Sink{WriteDeviceSink, &posix::output_device}, output_is_console};
}

std::string_view ModuleName() { return posix::module_name.view(); }

void AtNormalEnd(void (*last_step)()) { std::atexit(last_step); }

void End(std::string_view report) {
    // A failure to write the report has nowhere to be reported.
    WriteToDevice(posix::error_device, report.data(), report.size());
#if CONSOLE_COVERAGE
    // _exit skips the exit handlers that would write the coverage profile.
    __llvm_profile_write_file();
#endif
    ::_exit(1);
}

}  // namespace console::shell
