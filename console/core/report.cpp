// The failure report's text.
#include "report.h"

#include "number_text.h"

namespace console {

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

MessageText IoErrorMessage(IoError error) {
    MessageText text;
    if (!error.system) {
        switch (error.code) {
            case 2: text.Append("File not found"); return text;
            case 3: text.Append("Invalid filename"); return text;
            case 4: text.Append("Too many open files"); return text;
            case 5: text.Append("File access denied"); return text;
            case 100: text.Append("Read beyond end of file"); return text;
            case 101: text.Append("Disk full"); return text;
            case 106: text.Append("Invalid numeric input"); return text;
            default: break;
        }
    }
    text.Append("I/O error ");
    text.Append(IntegerText(error.code).view());
    return text;
}

ReportText ComposeReport(FailureKind kind, std::string_view module, std::uint32_t location,
                         std::string_view message) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    char hex[8];
    for (int i = 0; i < 8; ++i) hex[i] = kHex[(location >> (28 - 4 * i)) & 0xF];
    ReportText report;
    report.Append("Exception ");
    report.Append(FailureKindName(kind));
    report.Append(" in module ");
    report.Append(module);
    report.Append(" at ");
    report.Append({hex, 8});
    report.Append(".\r\n");
    report.Append(message);
    if (!message.empty() && message.back() != '.') report.Append(".");
    report.Append("\r\n\r\n");
    return report;
}

}  // namespace console
