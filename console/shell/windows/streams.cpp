// The standard streams on the process's standard handles, the end of the
// process, and the place of code in the loaded image.
//
// Files and pipes receive the programs' code page 866 bytes exactly, with
// ReadFile and WriteFile: no C run-time text mode anywhere. A console shows
// UTF-16 written with WriteConsoleW, each byte converted through a table
// built once at start; the console's own code page belongs to the user's
// shell and outlives the program, so it is left as it is.
#define WIN32_LEAN_AND_MEAN
#define NOMINMAX
#include <windows.h>

#include <cstdlib>

#include "device.h"
#include "file_name.h"
#include "system.h"
#include "windows_shell.h"

extern "C" IMAGE_DOS_HEADER __ImageBase;  // the first byte of the loaded program image

namespace console::shell {
namespace windows {
namespace {

// A standard handle to write to; on a console, through the table as
// UTF-16, elsewhere through the portable sink's whole writes.
struct Handle {
    HANDLE handle;
    bool console;
    RawOutput output;
};

ConsoleTable console_table;
Handle output_device{};
Handle error_device{};
ModuleText module_name;

bool IsConsole(HANDLE handle) {
    DWORD mode = 0;
    return handle != nullptr && handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode) != 0;
}

// One WriteFile, as the portable sink's write: at most 64 KiB at a time.
long WriteHandle(void* handle, const char* bytes, std::size_t size, IoError* error) {
    const DWORD chunk = size > 0x10000 ? 0x10000 : static_cast<DWORD>(size);
    DWORD written = 0;
    if (!WriteFile(static_cast<HANDLE>(handle), bytes, chunk, &written, nullptr)) {
        *error = IoErrorForSystemError(GetLastError());
        return -1;
    }
    return static_cast<long>(written);
}

Handle OpenHandle(HANDLE handle) {
    return {handle, IsConsole(handle), {WriteHandle, handle, IoErrorForSystemError(ERROR_WRITE_FAULT)}};
}

IoError WriteConsoleAll(HANDLE handle, const wchar_t* text, DWORD size) {
    while (size > 0) {
        DWORD written = 0;
        if (!WriteConsoleW(handle, text, size, &written, nullptr)) return IoErrorForSystemError(GetLastError());
        if (written == 0) return IoErrorForSystemError(ERROR_WRITE_FAULT);
        text += written;
        size -= written;
    }
    return {};
}

IoError WriteToHandle(const Handle& device, const char* bytes, std::size_t size) {
    if (!device.console) return WriteAll(device.output, bytes, size);
    wchar_t out[512];
    DWORD used = 0;
    for (std::size_t i = 0; i < size; ++i) {
        if (used == sizeof out / sizeof out[0]) {
            if (const IoError error = WriteConsoleAll(device.handle, out, used); error.code != 0) return error;
            used = 0;
        }
        out[used++] = static_cast<wchar_t>(console_table.characters[static_cast<unsigned char>(bytes[i])]);
    }
    return WriteConsoleAll(device.handle, out, used);
}

long ReadInput(void* handle, unsigned char* buffer, std::size_t capacity, IoError* error) {
    // Requests are kept to a size that every console accepts.
    const DWORD request = capacity > 0x4000 ? 0x4000 : static_cast<DWORD>(capacity);
    DWORD got = 0;
    if (!ReadFile(static_cast<HANDLE>(handle), buffer, request, &got, nullptr)) {
        const DWORD failure = GetLastError();
        if (failure == ERROR_BROKEN_PIPE) return 0;  // the writer is gone: the end of input
        *error = IoErrorForSystemError(failure);
        return -1;
    }
    return static_cast<long>(got);
}

IoError WriteOutput(void* device, const char* bytes, std::size_t size) {
    return WriteToHandle(*static_cast<const Handle*>(device), bytes, size);
}

// The program file's name, from the system; "program" in the unlikely case
// that the system cannot say.
void RecordModuleName() {
    static wchar_t path[32768];
    const DWORD size = GetModuleFileNameW(nullptr, path, sizeof path / sizeof path[0]);
    if (size == 0 || size >= sizeof path / sizeof path[0]) {
        module_name = {};
        module_name.Append(kUnnamedProgram);
        return;
    }
    const std::u16string_view whole(reinterpret_cast<const char16_t*>(path), size);
    module_name = ModuleNameToConsole(BaseName(whole, u"\\/"), console_table);
}

}  // namespace

// The report's first codes are Windows' own numbers for the same errors.
static_assert(ERROR_FILE_NOT_FOUND == kFileNotFound && ERROR_PATH_NOT_FOUND == kInvalidFilename &&
              ERROR_TOO_MANY_OPEN_FILES == kTooManyOpenFiles && ERROR_ACCESS_DENIED == kFileAccessDenied);

IoError IoErrorForSystemError(std::uint32_t error) {
    switch (error) {
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
        case ERROR_TOO_MANY_OPEN_FILES:
        case ERROR_ACCESS_DENIED: return {static_cast<int>(error), false};
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL: return ReportCode(kDiskFull);
        default: return {static_cast<int>(error), true};
    }
}

void BuildConsoleTable(ConsoleTable& table) {
    for (unsigned b = 0; b < 256; ++b) {
        const char in = static_cast<char>(b);
        wchar_t out = 0;
        if (MultiByteToWideChar(866, MB_ERR_INVALID_CHARS, &in, 1, &out, 1) != 1) out = 0xFFFD;
        table.characters[b] = static_cast<char16_t>(out);
    }
}

}  // namespace windows

StandardStreams SetUpProcess() {
    // GetStdHandle gives null for a handle the parent did not pass; a read
    // or write on it fails with the system's own error number, which the
    // report shows, as a closed descriptor does elsewhere.
    const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    const HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
    const HANDLE error = GetStdHandle(STD_ERROR_HANDLE);
    windows::BuildConsoleTable(windows::console_table);
    windows::output_device = windows::OpenHandle(output);
    windows::error_device = windows::OpenHandle(error);
    windows::RecordModuleName();
    return {Source{windows::ReadInput, input}, Sink{windows::WriteOutput, &windows::output_device},
            windows::output_device.console};
}

std::string_view ModuleName() { return windows::module_name.view(); }

std::uint32_t ImageOffset(const void* place) {
    if (place == nullptr) return 0;
    return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(place) -
                                      reinterpret_cast<std::uintptr_t>(&__ImageBase));
}

void AtNormalEnd(void (*last_step)()) { std::atexit(last_step); }

void End(std::string_view report) {
    // A failure to write the report has nowhere to be reported.
    windows::WriteToHandle(windows::error_device, report.data(), report.size());
    ExitProcess(1);
}

}  // namespace console::shell
