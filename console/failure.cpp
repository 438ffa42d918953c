// The pending error code, CheckIo and the failure stop.
//
// FailStop also runs inside the handler of an arithmetic fault, so it and
// everything it calls use only write(2), _exit(2) and fixed buffers.
#include <cerrno>
#include <cstring>

#include <unistd.h>

#include "console.h"
#include "internal.h"

extern "C" char __executable_start[];  // the first byte of the loaded program image

namespace console {
namespace detail {
namespace {

PendingError pending;

// A text built in a fixed buffer, without allocation; what does not fit
// is dropped.
template <std::size_t Capacity>
struct FixedText {
    char bytes[Capacity];
    std::size_t size = 0;
    void Add(std::string_view s) {
        for (char c : s)
            if (size < Capacity) bytes[size++] = c;
    }
    std::string_view view() const { return {bytes, size}; }
};
using ShortText = FixedText<64>;
using ReportText = FixedText<512>;

ShortText MessageFor(PendingError error) {
    ShortText text;
    if (!error.system) {
        switch (error.code) {
            case 2: text.Add("File not found"); return text;
            case 3: text.Add("Invalid filename"); return text;
            case 4: text.Add("Too many open files"); return text;
            case 5: text.Add("File access denied"); return text;
            case 100: text.Add("Read beyond end of file"); return text;
            case 101: text.Add("Disk full"); return text;
            case 106: text.Add("Invalid numeric input"); return text;
            default: break;
        }
    }
    text.Add("I/O error ");
    text.Add(IntegerText(error.code).view());
    return text;
}

void ComposeReport(ReportText& report, FailureKind kind, std::string_view module,
                   std::uint32_t location, std::string_view message) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    char hex[8];
    for (int i = 0; i < 8; ++i) hex[i] = kHex[(location >> (28 - 4 * i)) & 0xF];
    report.Add("Exception ");
    report.Add(FailureKindName(kind));
    report.Add(" in module ");
    report.Add(module);
    report.Add(" at ");
    report.Add({hex, 8});
    report.Add(".\r\n");
    report.Add(message);
    if (!message.empty() && message.back() != '.') report.Add(".");
    report.Add("\r\n");
}

// The file name of the running program without its directory.
std::string_view ModuleName(char* buffer, std::size_t size) {
    const ssize_t n = ::readlink("/proc/self/exe", buffer, size);
    std::string_view path = n > 0 ? std::string_view(buffer, static_cast<std::size_t>(n))
                                  : std::string_view(program_invocation_short_name);
    const std::size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

}  // namespace

void SetPendingCode(int code) { pending = {code, false}; }

void SetPendingSystemError(int system_error) {
    // System errors that mean what a code of the table means are reported
    // with that code's message; any other keeps its own number.
    switch (system_error) {
        case ENOENT: SetPendingCode(2); return;
        case ENAMETOOLONG: SetPendingCode(3); return;
        case EMFILE:
        case ENFILE: SetPendingCode(4); return;
        case EACCES:
        case EPERM: SetPendingCode(5); return;
        case ENOSPC:
        case EDQUOT: SetPendingCode(101); return;
        default: pending = {system_error, true}; return;
    }
}

PendingError TakePendingError() {
    const PendingError error = pending;
    pending = {};
    return error;
}

std::uint32_t ImageOffset(const void* address) {
    return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(address) -
                                      reinterpret_cast<std::uintptr_t>(__executable_start));
}

void FlushAtExit() {
    Writer* output = StandardOutputIfOpen();
    if (output == nullptr || output->Flush() == 0) return;
    const PendingError error = TakePendingError();
    FailStop(FailureKind::EInOutError, MessageFor(error).view(),
             ImageOffset(reinterpret_cast<const void*>(&FlushAtExit)));
}

}  // namespace detail

std::string_view FailureKindName(FailureKind kind) {
    switch (kind) {
        case FailureKind::EInOutError: return "EInOutError";
        case FailureKind::EInvalidOp: return "EInvalidOp";
        case FailureKind::EZeroDivide: return "EZeroDivide";
        case FailureKind::EOverflow: return "EOverflow";
    }
    return "Exception";
}

std::string IoErrorMessage(int code) {
    return std::string(detail::MessageFor({code, false}).view());
}

std::string FailureReport(FailureKind kind, std::string_view module, std::uint32_t location,
                          std::string_view message) {
    detail::ReportText report;
    detail::ComposeReport(report, kind, module, location, message);
    return {report.bytes, report.size};
}

__attribute__((noinline)) void CheckIo() {
    if (detail::pending.code == 0) return;
    const detail::PendingError error = detail::TakePendingError();
    FailStop(FailureKind::EInOutError, detail::MessageFor(error).view(),
             detail::ImageOffset(__builtin_return_address(0)));
}

void FailStop(FailureKind kind, std::string_view message, std::uint32_t location) {
    using namespace detail;
    // Step 1: no arithmetic fault stays pending, and the settings are the
    // program's own again.
    RestoreArithmetic();

    // Step 2: write out pending output. When that fails, the report names
    // the output failure instead of the one in hand.
    ShortText io_message;
    if (Writer* output = StandardOutputIfOpen(); output != nullptr && output->Flush() != 0) {
        io_message = MessageFor(TakePendingError());
        kind = FailureKind::EInOutError;
        message = io_message.view();
    }

    // Steps 3 to 5: the report, recoded, then one more line end; a failure
    // to write it has nowhere to be reported.
    char module_buffer[256];
    ReportText report;
    ComposeReport(report, kind, ModuleName(module_buffer, sizeof module_buffer), location, message);
    report.Add("\r\n");
    for (std::size_t i = 0; i < report.size; ++i)
        report.bytes[i] = static_cast<char>(RecodeByteToConsole(static_cast<unsigned char>(report.bytes[i])));
    WriteToDevice(STDERR_FILENO, report.bytes, report.size);

    // Step 6.
    ::_exit(1);
}

}  // namespace console
