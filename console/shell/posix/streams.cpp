// The standard streams on descriptors 0, 1 and 2, the end of the process,
// and the place of code in the loaded image.
//
// Files and pipes receive the programs' code page 866 bytes exactly. A
// terminal shows the character set of the user's locale, nearly always
// UTF-8 today; its bytes pass through a per-byte table built once at start
// (code page 866 is a single-byte set, so each byte has one fixed sequence).
#include <cerrno>
#include <csignal>

#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include "posix_shell.h"
#include "system.h"

extern "C" char __executable_start[];  // the first byte of the loaded program image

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

IoError WriteAll(int fd, const char* bytes, std::size_t size) {
    while (size > 0) {
        const ssize_t written = ::write(fd, bytes, size);
        if (written < 0) {
            if (errno == EINTR) continue;
            if (errno == EAGAIN || errno == EWOULDBLOCK) {
                WaitReady(fd, POLLOUT);
                continue;
            }
            return IoErrorForErrno(errno);
        }
        // A write that takes nothing of a non-empty request would be tried
        // forever: it is a failure of the device.
        if (written == 0) return IoErrorForErrno(EIO);
        bytes += written;
        size -= static_cast<std::size_t>(written);
    }
    return {};
}

TerminalTable terminal_table;
Device output_device{STDOUT_FILENO, nullptr};
Device error_device{STDERR_FILENO, nullptr};

IoError WriteOutput(void* device, const char* bytes, std::size_t size) {
    return WriteToDevice(*static_cast<const Device*>(device), bytes, size);
}

void Ignore(int signal) {
    struct sigaction action {};
    action.sa_handler = SIG_IGN;
    sigemptyset(&action.sa_mask);
    ::sigaction(signal, &action, nullptr);
}

// Chooses the terminal table for standard output and error when either is
// a terminal. A set that iconv does not know falls back to UTF-8; without
// memory for the conversion the bytes go out as they are.
void PrepareTerminals() {
    const bool output_terminal = ::isatty(STDOUT_FILENO) == 1;
    const bool error_terminal = ::isatty(STDERR_FILENO) == 1;
    if (!output_terminal && !error_terminal) return;
    const CharsetName wanted = UserCharset();
    if (wanted.view() == "CP866") return;
    bool ready = BuildTerminalTable(wanted.bytes, terminal_table);
    if (!ready && wanted.view() != "UTF-8") ready = BuildTerminalTable("UTF-8", terminal_table);
    if (!ready) return;
    if (output_terminal) output_device.table = &terminal_table;
    if (error_terminal) error_device.table = &terminal_table;
}

ModuleText module_name;
int input_fd = STDIN_FILENO;

}  // namespace

IoError IoErrorForErrno(int error) {
    switch (error) {
        case ENOENT: return {2, false};
        case ENAMETOOLONG: return {3, false};
        case EMFILE:
        case ENFILE: return {4, false};
        case EACCES:
        case EPERM: return {5, false};
        case ENOSPC:
#ifdef EDQUOT
        case EDQUOT:
#endif
            return {101, false};
        default: return {error, true};
    }
}

IoError WriteToDevice(const Device& device, const char* bytes, std::size_t size) {
    if (device.table == nullptr) return WriteAll(device.fd, bytes, size);
    const TerminalTable& table = *device.table;
    char out[1024];
    std::size_t used = 0;
    for (std::size_t i = 0; i < size; ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        if (used + TerminalTable::kLongest > sizeof out) {
            if (const IoError error = WriteAll(device.fd, out, used); error.code != 0) return error;
            used = 0;
        }
        for (unsigned j = 0; j < table.length[b]; ++j) out[used++] = table.bytes[b][j];
    }
    return WriteAll(device.fd, out, used);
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

}  // namespace posix

StandardStreams SetUpProcess() {
    // A write into a closed pipe or past the file-size limit must fail and
    // be reported, not end the program unseen.
    posix::Ignore(SIGPIPE);
    posix::Ignore(SIGXFSZ);

    struct stat info {};
    const bool output_is_console = ::fstat(STDOUT_FILENO, &info) == 0 && S_ISCHR(info.st_mode);
    posix::PrepareTerminals();

    posix::module_name = posix::ModuleNameToConsole(posix::ProgramFileName(), nullptr);

    return {Source{posix::ReadDescriptor, &posix::input_fd}, Sink{posix::WriteOutput, &posix::output_device},
            output_is_console};
}

std::string_view ModuleName() { return posix::module_name.view(); }

std::uint32_t ImageOffset(const void* place) {
    if (place == nullptr) return 0;
    return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(place) -
                                      reinterpret_cast<std::uintptr_t>(__executable_start));
}

void End(std::string_view report) {
    // A failure to write the report has nowhere to be reported.
    posix::WriteToDevice(posix::error_device, report.data(), report.size());
#if CONSOLE_COVERAGE
    // _exit skips the exit handlers that would write the coverage profile.
    __llvm_profile_write_file();
#endif
    ::_exit(1);
}

}  // namespace console::shell
