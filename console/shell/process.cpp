// The process-wide state: standard input and output, the pending error, the
// module name and the failure stop, all in static storage and set up once
// by Start.
#include <cerrno>
#include <csignal>
#include <cstdlib>

#include <iconv.h>
#include <sys/stat.h>
#include <unistd.h>

#include "shell.h"

extern "C" char __executable_start[];  // the first byte of the loaded program image

// The program's own name, defined by each program's build; a binary without
// one (a test) falls back to "program".
extern "C" const char console_program_name[] __attribute__((weak));

namespace console::shell {
namespace {

constexpr std::string_view kDeletedSuffix = " (deleted)";

bool IsAscii(std::string_view text) {
    for (const char c : text)
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
}

unsigned char input_buffer[65536];
Reader input(STDIN_FILENO, input_buffer, sizeof input_buffer);
Writer output(Device{STDOUT_FILENO, nullptr});
Device error_device{STDERR_FILENO, nullptr};
bool output_is_console = false;
IoError pending;
TerminalTable terminal_table;
ModuleText module_name;

// The failure stop's part of the normal end: pending output goes out, and
// a write that fails there is reported like any other.
void FlushAtExit() {
    if (const int error = output.Flush(); error != 0)
        Stop(FailureKind::EInOutError, IoErrorMessage(IoErrorForSystemError(error)),
             ImageOffset(reinterpret_cast<const void*>(&FlushAtExit)));
}

void Ignore(int signal) {
    struct sigaction action {};
    action.sa_handler = SIG_IGN;
    sigemptyset(&action.sa_mask);
    ::sigaction(signal, &action, nullptr);
}

// The link of /proc/self/exe when it could be read whole; empty otherwise
// (no /proc, or a path longer than the buffer).
std::string_view ReadExeLink(char* buffer, std::size_t size) {
    const ssize_t n = ::readlink("/proc/self/exe", buffer, size);
    if (n <= 0 || static_cast<std::size_t>(n) >= size) return {};
    buffer[n] = '\0';
    return {buffer, static_cast<std::size_t>(n)};
}

// Whether the kernel added " (deleted)" to `link`: the file is gone or
// replaced, so the path with the suffix is not the running file itself.
bool DeletedSuffixAdded(std::string_view link) {
    if (link.size() <= kDeletedSuffix.size() || !link.ends_with(kDeletedSuffix)) return false;
    struct stat running {}, named {};
    if (::stat("/proc/self/exe", &running) != 0) return true;
    return ::stat(link.data(), &named) != 0 || named.st_dev != running.st_dev || named.st_ino != running.st_ino;
}

void FixModuleName() {
    static char link_buffer[4097];
    const std::string_view link = ReadExeLink(link_buffer, sizeof link_buffer);
    const std::string_view built_in = &console_program_name != nullptr ? console_program_name : "program";
    const std::string_view name =
        ChooseModuleName(link, DeletedSuffixAdded(link), program_invocation_name, built_in);
    // The user's character set is looked up only for a name that needs it.
    module_name = ModuleNameToConsole(name, IsAscii(name) ? "ASCII" : UserCharset().bytes);
}

}  // namespace

void Start() {
    static bool started = false;
    if (started) return;
    started = true;

    Ignore(SIGPIPE);
    Ignore(SIGXFSZ);

    struct stat info {};
    output_is_console = ::fstat(STDOUT_FILENO, &info) == 0 && S_ISCHR(info.st_mode);

    const bool output_terminal = ::isatty(STDOUT_FILENO) == 1;
    const bool error_terminal = ::isatty(STDERR_FILENO) == 1;
    if (output_terminal || error_terminal) {
        // A set that iconv does not know falls back to UTF-8; without memory
        // for the conversion the bytes go out as they are.
        const CharsetName wanted = UserCharset();
        if (wanted.view() != "CP866") {
            bool ready = BuildTerminalTable(wanted.bytes, terminal_table);
            if (!ready && wanted.view() != "UTF-8") ready = BuildTerminalTable("UTF-8", terminal_table);
            if (ready) {
                if (output_terminal) output.SetDevice(Device{STDOUT_FILENO, &terminal_table});
                if (error_terminal) error_device.table = &terminal_table;
            }
        }
    }

    FixModuleName();
    std::atexit(FlushAtExit);
}

Reader& Input() { return input; }
Writer& Output() { return output; }
bool OutputIsConsole() { return output_is_console; }

void SetPending(IoError error) { pending = error; }
bool HasPending() { return pending.code != 0; }
IoError TakePending() {
    const IoError error = pending;
    pending = {};
    return error;
}

std::uint32_t ImageOffset(const void* address) {
    return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(address) -
                                      reinterpret_cast<std::uintptr_t>(__executable_start));
}

void Stop(FailureKind kind, std::string_view message, std::uint32_t location) {
    // Pending output goes out first. When that fails, the report names the
    // output failure instead of the one in hand.
    MessageText io_message;
    if (const int error = output.Flush(); error != 0) {
        io_message = IoErrorMessage(IoErrorForSystemError(error));
        kind = FailureKind::EInOutError;
        message = io_message.view();
        pending = {};
    }
    // The report, then one more line end; a failure to write it has nowhere
    // to be reported. Its fixed parts are ASCII and the module name is
    // already in code page 866.
    const std::string_view name = module_name.size != 0 ? module_name.view() : std::string_view("program");
    ReportText report = ComposeReport(kind, name, location, message);
    if (report.size + 2 <= sizeof report.bytes) {
        report.bytes[report.size++] = '\r';
        report.bytes[report.size++] = '\n';
    }
    WriteToDevice(error_device, report.bytes, report.size);
    ::_exit(1);
}

std::string_view ChooseModuleName(std::string_view exe_link, bool deleted_suffix_added,
                                  std::string_view invoked_as, std::string_view built_in) {
    const auto base = [](std::string_view path) {
        const std::size_t slash = path.rfind('/');
        if (slash != std::string_view::npos) path.remove_prefix(slash + 1);
        return path;
    };
    if (deleted_suffix_added) exe_link.remove_suffix(kDeletedSuffix.size());
    if (!base(exe_link).empty()) return base(exe_link);
    if (!base(invoked_as).empty()) return base(invoked_as);
    return built_in;
}

ModuleText ModuleNameToConsole(std::string_view name, const char* charset) {
    ModuleText text;
    const std::size_t room = sizeof text.bytes - 1;
    const std::string_view set(charset);
    bool utf8 = set == "UTF-8" || set == "utf8" || set == "UTF8";
    const auto put = [&](char c) {
        if (text.size < room) text.bytes[text.size++] = c;
    };
    // Where a character ends that cannot be converted: a whole UTF-8
    // sequence, one byte in any other set.
    const auto skip = [&](const unsigned char* at, std::size_t left) -> std::size_t {
        if (!utf8) return 1;
        std::size_t n = 1;
        while (n < left && (at[n] & 0xC0) == 0x80) ++n;
        return n;
    };
    if (IsAscii(name)) {
        for (const char c : name) put(c);
        return text;
    }
    iconv_t cd = ::iconv_open("CP866", charset);
    if (cd == reinterpret_cast<iconv_t>(-1) && !utf8) {  // a set iconv does not know: UTF-8, as for terminals
        utf8 = true;
        cd = ::iconv_open("CP866", "UTF-8");
    }
    const auto* in = reinterpret_cast<const unsigned char*>(name.data());
    std::size_t left = name.size();
    while (left > 0 && text.size < room) {
        if (*in < 0x80) {
            put(static_cast<char>(*in++));
            --left;
            continue;
        }
        if (cd == reinterpret_cast<iconv_t>(-1)) {  // no converter: every other character is unknown
            put('?');
            const std::size_t n = skip(in, left);
            in += n;
            left -= n;
            continue;
        }
        // One character at a time, so that one that fails costs one "?".
        char* src = const_cast<char*>(reinterpret_cast<const char*>(in));
        std::size_t src_left = left;
        char* dst = text.bytes + text.size;
        std::size_t dst_left = 1;
        const std::size_t rc = ::iconv(cd, &src, &src_left, &dst, &dst_left);
        const std::size_t used = left - src_left;
        if (dst_left == 0) {  // one character converted
            ++text.size;
            in += used;
            left -= used;
            continue;
        }
        (void)rc;
        put('?');
        const std::size_t n = used != 0 ? used : skip(in, left);
        in += n;
        left -= n;
    }
    if (cd != reinterpret_cast<iconv_t>(-1)) ::iconv_close(cd);
    return text;
}

}  // namespace console::shell
