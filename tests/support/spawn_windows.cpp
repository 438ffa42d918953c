// Starting the programs on Windows: CreateProcessW with temporary files and
// pipes as their standard handles, and without a console: a program that
// gets a console of its own takes far longer to start under wine, and the
// tests want the bytes, not a screen.
#include "spawn_windows.h"

#include <psapi.h>

#include <algorithm>
#include <array>
#include <optional>
#include <stdexcept>
#include <thread>
#include <utility>
#include <vector>

#include "cp866_texts.h"
#include "spawn_feed.h"

namespace transcript {
namespace {

// A handle that is closed when it goes out of scope.
class Owned {
public:
    Owned() = default;
    explicit Owned(HANDLE handle) : handle_(handle) {}
    Owned(Owned&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}
    Owned& operator=(Owned&& other) noexcept {
        Reset(std::exchange(other.handle_, nullptr));
        return *this;
    }
    Owned(const Owned&) = delete;
    Owned& operator=(const Owned&) = delete;
    ~Owned() { Reset(); }

    HANDLE get() const { return handle_; }
    void Reset(HANDLE handle = nullptr) {
        if (handle_ != nullptr) CloseHandle(handle_);
        handle_ = handle;
    }

private:
    HANDLE handle_ = nullptr;
};

[[noreturn]] void Fail(const std::string& what) {
    throw std::runtime_error(what + " failed with error " + std::to_string(GetLastError()));
}

std::wstring Wide(std::string_view utf8) {
    if (utf8.empty()) return {};
    const int size = static_cast<int>(utf8.size());
    const int n = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), size, nullptr, 0);
    if (n <= 0) throw std::invalid_argument("not UTF-8: " + std::string(utf8));
    std::wstring wide(static_cast<std::size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), size, wide.data(), n);
    return wide;
}

// Writes all of `bytes`; false when the reader has gone.
bool WriteAll(HANDLE handle, std::string_view bytes) {
    while (!bytes.empty()) {
        const DWORD request = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1 << 20));
        DWORD written = 0;
        if (!WriteFile(handle, bytes.data(), request, &written, nullptr) || written == 0) return false;
        bytes.remove_prefix(written);
    }
    return true;
}

// A file of its own in the temporary folder, holding `content`, positioned
// at its start; it goes away with its last handle.
Owned TemporaryFile(std::string_view content) {
    wchar_t folder[MAX_PATH + 1];
    wchar_t name[MAX_PATH + 1];
    if (GetTempPathW(MAX_PATH + 1, folder) == 0 || GetTempFileNameW(folder, L"prg", 0, name) == 0)
        Fail("GetTempFileNameW");
    const HANDLE file = CreateFileW(name, GENERIC_READ | GENERIC_WRITE,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, CREATE_ALWAYS,
                                    FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (file == INVALID_HANDLE_VALUE) Fail("CreateFileW of a temporary file");
    Owned owned(file);
    if (!WriteAll(file, content)) Fail("WriteFile to a temporary file");
    SetFilePointer(file, 0, nullptr, FILE_BEGIN);
    return owned;
}

Owned OpenFile(const std::string& path, DWORD access) {
    const HANDLE file = CreateFileW(SystemPath(path).c_str(), access,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) Fail("opening " + path);
    return Owned(file);
}

struct Pipe {
    Owned read, write;
};
Pipe MakePipe() {
    HANDLE read = nullptr, write = nullptr;
    if (!CreatePipe(&read, &write, nullptr, 1 << 16)) Fail("CreatePipe");
    return {Owned(read), Owned(write)};
}

// Reads a pipe to its end on a thread of its own while the test waits for
// the program, so that a program filling one pipe cannot stall.
class Drain {
public:
    explicit Drain(HANDLE pipe) : thread_([this, pipe] { text_ = ReadAll(pipe); }) {}
    Drain(const Drain&) = delete;
    Drain& operator=(const Drain&) = delete;
    ~Drain() {
        if (thread_.joinable()) thread_.join();
    }
    std::string Take() {
        thread_.join();
        return std::move(text_);
    }

private:
    std::string text_;
    std::thread thread_;
};

// A standard handle for the program, and whether it is closed in the
// program before it runs.
struct Standard {
    HANDLE handle = nullptr;
    bool close = false;
};

// Starts `program` with these standard input, output and error handles.
// Null and INVALID_HANDLE_VALUE pass as they are; every other handle reaches
// the program as an inheritable copy, and nothing else is inherited, so
// that no pipe of another run stays open in it.
HANDLE Start(const std::string& program, const std::array<Standard, 3>& standard) {
    std::array<Owned, 3> copies;
    std::array<HANDLE, 3> passed{};
    std::vector<HANDLE> inherited;
    for (std::size_t i = 0; i < standard.size(); ++i) {
        passed[i] = standard[i].handle;
        if (passed[i] == nullptr || passed[i] == INVALID_HANDLE_VALUE) continue;
        HANDLE copy = nullptr;
        if (!DuplicateHandle(GetCurrentProcess(), passed[i], GetCurrentProcess(), &copy, 0, TRUE,
                             DUPLICATE_SAME_ACCESS))
            Fail("DuplicateHandle");
        copies[i].Reset(copy);
        passed[i] = copy;
        inherited.push_back(copy);
    }

    STARTUPINFOEXW info{};
    info.StartupInfo.cb = sizeof info;
    info.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
    info.StartupInfo.hStdInput = passed[0];
    info.StartupInfo.hStdOutput = passed[1];
    info.StartupInfo.hStdError = passed[2];
    // Suspended until the handles to close are closed.
    DWORD flags = DETACHED_PROCESS | CREATE_SUSPENDED;
    std::vector<char> attributes;
    if (!inherited.empty()) {
        SIZE_T size = 0;
        InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
        attributes.resize(size);
        info.lpAttributeList = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(attributes.data());
        if (!InitializeProcThreadAttributeList(info.lpAttributeList, 1, 0, &size)) Fail("the attribute list");
        if (!UpdateProcThreadAttribute(info.lpAttributeList, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, inherited.data(),
                                       inherited.size() * sizeof(HANDLE), nullptr, nullptr)) {
            DeleteProcThreadAttributeList(info.lpAttributeList);
            Fail("the list of inherited handles");
        }
        flags |= EXTENDED_STARTUPINFO_PRESENT;
    }
    const std::wstring application = SystemPath(program);
    std::wstring command = L"\"" + application + L"\"";
    PROCESS_INFORMATION process{};
    // ERROR_INTERNAL_ERROR: the new process ended before its first
    // instruction, inside the system's own start-up (seen under wine on a
    // loaded machine, rarely: the child gone with no exit code). Nothing of
    // the program has run then, so it is started again, at most twice; any
    // other failure is the test's.
    BOOL started = FALSE;
    DWORD error = 0;
    for (int attempt = 0; attempt < 3; ++attempt) {
        started = CreateProcessW(application.c_str(), command.data(), nullptr, nullptr, !inherited.empty(), flags,
                                 nullptr, nullptr, &info.StartupInfo, &process);
        error = started ? 0 : GetLastError();
        if (started || error != ERROR_INTERNAL_ERROR) break;
    }
    if (info.lpAttributeList != nullptr) DeleteProcThreadAttributeList(info.lpAttributeList);
    if (!started) throw std::runtime_error("cannot start " + program + ": error " + std::to_string(error));

    const Owned thread(process.hThread);
    for (std::size_t i = 0; i < standard.size(); ++i) {
        if (!standard[i].close || copies[i].get() == nullptr) continue;
        // The program's copy has the same value as ours: close it there.
        HANDLE taken = nullptr;
        if (!DuplicateHandle(process.hProcess, passed[i], GetCurrentProcess(), &taken, 0, FALSE,
                             DUPLICATE_CLOSE_SOURCE | DUPLICATE_SAME_ACCESS)) {
            TerminateProcess(process.hProcess, 255);
            CloseHandle(process.hProcess);
            Fail("closing a handle in the program");
        }
        CloseHandle(taken);
    }
    ResumeThread(thread.get());
    return process.hProcess;
}

// The handle a run hands the program for one of its streams.
HANDLE Chosen(Handle kind, HANDLE given) {
    switch (kind) {
        case Handle::Null: return nullptr;
        case Handle::Invalid: return INVALID_HANDLE_VALUE;
        default: return given;
    }
}

}  // namespace

bool Emulated() {
    // wine's own libraries come with every program it runs.
    static const bool wine = GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
    return wine;
}

std::string_view ClosedOutputPipeMessage() { return "I/O error 232"; }  // ERROR_NO_DATA
std::string_view ClosedInputMessage() { return "I/O error 6"; }         // ERROR_INVALID_HANDLE

std::wstring SystemPath(const std::string& path) {
    std::wstring wide;
    if (path.starts_with('/')) {
        using DosFileName = WCHAR*(CDECL*)(const char*);
        static const auto dos_file_name = reinterpret_cast<DosFileName>(reinterpret_cast<void (*)()>(
            GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_dos_file_name")));
        if (dos_file_name != nullptr) {
            if (WCHAR* name = dos_file_name(path.c_str())) {
                wide = name;
                HeapFree(GetProcessHeap(), 0, name);
            }
        }
    }
    if (wide.empty()) wide = Wide(path);
    std::replace(wide.begin(), wide.end(), L'/', L'\\');
    return wide;
}

HANDLE Spawn(const std::string& program, HANDLE in, HANDLE out, HANDLE err) {
    return Start(program, {Standard{in}, Standard{out}, Standard{err}});
}

Exit Wait(HANDLE process) {
    // wine keeps no counters of a program that has ended: the peak is
    // sampled while it runs, and once more after its end for a system that
    // keeps them.
    long peak_kib = 0;
    const auto sample = [&] {
        PROCESS_MEMORY_COUNTERS counters{};
        counters.cb = sizeof counters;
        if (GetProcessMemoryInfo(process, &counters, sizeof counters))
            peak_kib = std::max(peak_kib, static_cast<long>(counters.PeakWorkingSetSize / 1024));
    };
    while (WaitForSingleObject(process, 2) == WAIT_TIMEOUT) sample();
    sample();
    DWORD code = 0;
    GetExitCodeProcess(process, &code);
    CloseHandle(process);
    return {static_cast<int>(code), peak_kib};
}

std::string ReadAll(HANDLE handle) {
    std::string all;
    std::vector<char> chunk(1 << 16);
    const bool file = GetFileType(handle) == FILE_TYPE_DISK;
    for (ULONGLONG at = 0;;) {
        // A file is read at explicit offsets from its start.
        OVERLAPPED where{};
        where.Offset = static_cast<DWORD>(at);
        where.OffsetHigh = static_cast<DWORD>(at >> 32);
        DWORD got = 0;
        // The end: a read of nothing, or ERROR_HANDLE_EOF, or a pipe whose
        // writers are all gone (ERROR_BROKEN_PIPE).
        if (!ReadFile(handle, chunk.data(), static_cast<DWORD>(chunk.size()), &got, file ? &where : nullptr) ||
            got == 0)
            return all;
        all.append(chunk.data(), got);
        at += got;
    }
}

Result RunProgram(const std::string& program, std::string_view input, Options options,
                  const Surroundings& surroundings) {
    Owned in;
    if (!surroundings.input_file.empty()) in = OpenFile(surroundings.input_file, GENERIC_READ);
    else if (options.input == Input::Bytes) in = TemporaryFile(input);

    Owned out;       // the program's standard output
    bool captured = false;  // a file, read back after the end
    Owned out_pipe;  // the reading end of a pipe, read to its end
    if (!surroundings.output_file.empty()) {
        out = OpenFile(surroundings.output_file, GENERIC_WRITE);
    } else if (options.output == Output::Capture) {
        out = TemporaryFile({});
        captured = true;
    } else {
        Pipe pipe = MakePipe();
        out = std::move(pipe.write);
        if (options.output == Output::Pipe) out_pipe = std::move(pipe.read);
        // ClosedPipe: the reading end closes here, before the program starts.
    }
    Pipe err = MakePipe();

    const HANDLE process =
        Start(program, {Standard{Chosen(surroundings.input, in.get()), surroundings.input == Handle::Closed},
                        Standard{Chosen(surroundings.output, out.get()), surroundings.output == Handle::Closed},
                        Standard{Chosen(surroundings.error, err.write.get()), surroundings.error == Handle::Closed}});
    if (!captured) out.Reset();
    err.write.Reset();
    Drain err_text(err.read.get());
    std::optional<Drain> out_text;
    if (out_pipe.get() != nullptr) out_text.emplace(out_pipe.get());

    const Exit exit = Wait(process);
    Result result;
    result.program = ShownInCp866(BaseName(program));
    result.status = exit.status;
    result.max_rss_kib = exit.max_rss_kib;
    result.err = err_text.Take();
    if (out_text) result.out = out_text->Take();
    else if (captured) result.out = ReadAll(out.get());
    return result;
}

Result RunProgram(const std::string& program, std::string_view input, Options options) {
    return RunProgram(program, input, options, Surroundings{});
}

Result RunStreaming(const std::string& program, std::string_view head, char fill, std::size_t count,
                    std::string_view tail) {
    const Owned out = TemporaryFile({});
    const Owned err = TemporaryFile({});
    Pipe in = MakePipe();
    const HANDLE process = Start(program, {Standard{in.read.get()}, Standard{out.get()}, Standard{err.get()}});
    in.read.Reset();
    // Fed by a thread while this one waits and samples the program's memory.
    // The program may stop early and close its end: the writes then fail,
    // which ends the feeding.
    std::thread feeder([&in, head, fill, count, tail] {
        FeedStreaming([&in](std::string_view bytes) { return WriteAll(in.write.get(), bytes); }, head, fill, count,
                      tail);
        in.write.Reset();
    });
    const Exit exit = Wait(process);
    feeder.join();
    Result result;
    result.program = ShownInCp866(BaseName(program));
    result.status = exit.status;
    result.max_rss_kib = exit.max_rss_kib;
    result.out = ReadAll(out.get());
    result.err = ReadAll(err.get());
    return result;
}

}  // namespace transcript
