// The standard streams on WASI's descriptors 0, 1 and 2, the module name from
// argv[0], and the end of the process. Everything goes through WASI preview
// 1's own calls (fd_read, fd_write, fd_filestat_get, args_get,
// args_sizes_get, proc_exit) and nothing else: the module needs no file
// system, no clock and no environment from its host.
//
// Files and pipes receive the programs' code page 866 bytes exactly. A
// character device is a console (a UTF-8 terminal under a runtime, or the
// web page's console): its bytes pass through code page 866's characters as
// UTF-8.
#include <wasi/api.h>

#include <cstdlib>

#include "code_page_866.h"
#include "device.h"
#include "file_name.h"
#include "system.h"
#include "text.h"
#include "wasi_shell.h"

namespace console::shell {
namespace wasi {
namespace {

constexpr __wasi_fd_t kInput = 0, kOutput = 1, kError = 2;

// Linux's number for each WASI error number, 1..76; 0 where Linux has none.
constexpr unsigned char kLinuxErrno[] = {
    0,   7,   13,  98,  99,  97, 11, 114, 9,  74,  16, 125, 10, 103, 111, 104, 35, 89, 33,  122,
    17,  14,  27,  113, 43,  84, 115, 4,  22,  5,   106, 21, 40, 24,  31,  90,  72, 36, 100, 102,
    101, 23,  105, 19,  2,   8,  37,  67,  12, 42,  92,  28, 38, 107, 20,  39,  131, 88, 95, 25,
    6,   75,  130, 1,   32,  71, 93,  91,  34, 30,  29,  3,  116, 110, 26, 18,  0,
};
static_assert(sizeof kLinuxErrno == __WASI_ERRNO_NOTCAPABLE + 1);

// One fd_write, as the portable sink's write.
long WriteDescriptor(void* fd, const char* bytes, std::size_t size, IoError* error) {
    const __wasi_ciovec_t piece{reinterpret_cast<const std::uint8_t*>(bytes), size};
    for (;;) {
        __wasi_size_t written = 0;
        const __wasi_errno_t failure = __wasi_fd_write(*static_cast<const __wasi_fd_t*>(fd), &piece, 1, &written);
        if (failure == __WASI_ERRNO_SUCCESS) return static_cast<long>(written);
        if (failure == __WASI_ERRNO_INTR) continue;
        *error = IoErrorForWasiError(failure);
        return -1;
    }
}

__wasi_fd_t output_fd = kOutput, error_fd = kError, input_fd = kInput;
// A console gets UTF-8: the layer's own table, filled at start.
TerminalTable utf8_table;
Device output_device{{WriteDescriptor, &output_fd, IoErrorForWasiError(__WASI_ERRNO_IO)}, nullptr};
Device error_device{{WriteDescriptor, &error_fd, IoErrorForWasiError(__WASI_ERRNO_IO)}, nullptr};
Text<256> module_name;

bool IsConsole(__wasi_fd_t fd) {
    __wasi_filestat_t stat{};
    return __wasi_fd_filestat_get(fd, &stat) == __WASI_ERRNO_SUCCESS &&
           stat.filetype == __WASI_FILETYPE_CHARACTER_DEVICE;
}

long ReadInput(void* fd, unsigned char* buffer, std::size_t capacity, IoError* error) {
    const __wasi_iovec_t piece{buffer, capacity};
    for (;;) {
        __wasi_size_t got = 0;
        const __wasi_errno_t failure = __wasi_fd_read(*static_cast<const __wasi_fd_t*>(fd), &piece, 1, &got);
        if (failure == __WASI_ERRNO_SUCCESS) return static_cast<long>(got);
        if (failure == __WASI_ERRNO_INTR) continue;
        if (failure == __WASI_ERRNO_PIPE) return 0;  // a broken pipe is the end of input
        *error = IoErrorForWasiError(failure);
        return -1;
    }
}

// The module's name: the last component of argv[0] as the host passed it,
// else the built-in name. WASI passes arguments as UTF-8, so a name beyond
// ASCII becomes code page 866 through the layer's table read backwards.
void RecordModuleName() {
    static char storage[4096];
    static char* argv[64];
    __wasi_size_t count = 0, size = 0;
    std::string_view name;
    if (__wasi_args_sizes_get(&count, &size) == __WASI_ERRNO_SUCCESS && count >= 1 &&
        count <= sizeof argv / sizeof argv[0] && size <= sizeof storage &&
        __wasi_args_get(reinterpret_cast<std::uint8_t**>(argv), reinterpret_cast<std::uint8_t*>(storage)) ==
            __WASI_ERRNO_SUCCESS)
        name = BaseName(std::string_view(argv[0]), "/");
    if (name.empty()) name = BuiltInProgramName();

    module_name = Cp866NameOfUtf8(name);
}

}  // namespace

IoError IoErrorForWasiError(std::uint16_t error) {
    const int linux_errno = error < sizeof kLinuxErrno ? kLinuxErrno[error] : 0;
    switch (error) {
        case __WASI_ERRNO_NOENT: return ReportCode(kFileNotFound);
        case __WASI_ERRNO_NAMETOOLONG: return ReportCode(kInvalidFilename);
        case __WASI_ERRNO_MFILE:
        case __WASI_ERRNO_NFILE: return ReportCode(kTooManyOpenFiles);
        case __WASI_ERRNO_ACCES:
        case __WASI_ERRNO_PERM: return ReportCode(kFileAccessDenied);
        case __WASI_ERRNO_NOSPC:
        case __WASI_ERRNO_DQUOT: return ReportCode(kDiskFull);
        default: return {linux_errno != 0 ? linux_errno : error, true};
    }
}

}  // namespace wasi

// WASI has no signals: a write into a closed pipe comes back as an error by
// itself.
StandardStreams SetUpProcess() {
    FillUtf8Table(wasi::utf8_table);
    const bool output_console = wasi::IsConsole(wasi::kOutput);
    if (output_console) wasi::output_device.table = &wasi::utf8_table;
    if (wasi::IsConsole(wasi::kError)) wasi::error_device.table = &wasi::utf8_table;
    wasi::RecordModuleName();
    return {Source{wasi::ReadInput, &wasi::input_fd}, Sink{WriteDeviceSink, &wasi::output_device}, output_console};
}

std::string_view ModuleName() { return wasi::module_name.view(); }

// WebAssembly gives a program no code address it can read: every place is
// null (CONSOLE_CALLER() in caller.h), and the location 0.
std::uint32_t ImageOffset(const void*) { return 0; }

// The C library runs its exit handlers when main returns, before the module
// exits.
void AtNormalEnd(void (*last_step)()) { std::atexit(last_step); }

void End(std::string_view report) {
    // A failure to write the report has nowhere to be reported.
    WriteToDevice(wasi::error_device, report.data(), report.size());
    __wasi_proc_exit(1);
}

}  // namespace console::shell
