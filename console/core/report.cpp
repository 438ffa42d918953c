// The failure report's text.
#include "report.h"

#include <cerrno>

#include "number_text.h"

namespace console {
namespace {

// Appends what fits; the report's parts are bounded, so nothing is lost.
template <std::size_t N>
void Add(Text<N>& text, std::string_view s) {
    for (const char c : s)
        if (text.size < N) text.bytes[text.size++] = c;
}

}  // namespace

std::string_view FailureKindName(FailureKind kind) {
    switch (kind) {
        case FailureKind::EInOutError: return "EInOutError";
        case FailureKind::EInvalidOp: return "EInvalidOp";
        case FailureKind::EZeroDivide: return "EZeroDivide";
        case FailureKind::EOverflow: return "EOverflow";
    }
    return "Exception";
}

std::string_view ArithmeticFaultMessage(FailureKind kind) {
    switch (kind) {
        case FailureKind::EZeroDivide: return "Floating point division by zero";
        case FailureKind::EOverflow: return "Floating point overflow";
        default: return "Invalid floating point operation";
    }
}

IoError IoErrorForSystemError(int system_error) {
    switch (system_error) {
        case ENOENT: return {2, false};
        case ENAMETOOLONG: return {3, false};
        case EMFILE:
        case ENFILE: return {4, false};
        case EACCES:
        case EPERM: return {5, false};
        case ENOSPC:
        case EDQUOT: return {101, false};
        default: return {system_error, true};
    }
}

MessageText IoErrorMessage(IoError error) {
    MessageText text;
    if (!error.system) {
        switch (error.code) {
            case 2: Add(text, "File not found"); return text;
            case 3: Add(text, "Invalid filename"); return text;
            case 4: Add(text, "Too many open files"); return text;
            case 5: Add(text, "File access denied"); return text;
            case 100: Add(text, "Read beyond end of file"); return text;
            case 101: Add(text, "Disk full"); return text;
            case 106: Add(text, "Invalid numeric input"); return text;
            default: break;
        }
    }
    Add(text, "I/O error ");
    Add(text, IntegerText(error.code).view());
    return text;
}

ReportText ComposeReport(FailureKind kind, std::string_view module, std::uint32_t location,
                         std::string_view message) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    char hex[8];
    for (int i = 0; i < 8; ++i) hex[i] = kHex[(location >> (28 - 4 * i)) & 0xF];
    ReportText report;
    Add(report, "Exception ");
    Add(report, FailureKindName(kind));
    Add(report, " in module ");
    Add(report, module);
    Add(report, " at ");
    Add(report, {hex, 8});
    Add(report, ".\r\n");
    Add(report, message);
    if (!message.empty() && message.back() != '.') Add(report, ".");
    Add(report, "\r\n");
    return report;
}

}  // namespace console
