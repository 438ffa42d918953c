// The failure report's text.
#include "report.h"

#include <iterator>

#include "io_error.h"
#include "number_text.h"

namespace console {

namespace {

// The views refer to string literals, so what FailureName and FailureMessage return stays valid
// for the whole run and needs no copy.
struct Failure {
    FailureKind kind;
    std::string_view name;
    std::string_view message;
};

// In FailureKind's order.
constexpr Failure kFailures[] = {
    {FailureKind::EInOutError, "EInOutError", ""},
    {FailureKind::EInvalidOp, "EInvalidOp", "Invalid floating point operation"},
    {FailureKind::EZeroDivide, "EZeroDivide", "Floating point division by zero"},
    {FailureKind::EOverflow, "EOverflow", "Floating point overflow"},
};

// Evaluated at compile time: row i must hold the kind whose value is i, because the lookups below
// use the kind as a bare index. A new kind needs its row at the same position.
constexpr bool InKindOrder() {
    for (std::size_t i = 0; i < std::size(kFailures); ++i)
        if (static_cast<std::size_t>(kFailures[i].kind) != i) return false;
    return true;
}
static_assert(InKindOrder(), "kFailures is indexed by FailureKind");

}  // namespace

// No bounds check: kind must be one of the enumerators.
std::string_view FailureName(FailureKind kind) { return kFailures[static_cast<std::size_t>(kind)].name; }

std::string_view FailureMessage(FailureKind kind) { return kFailures[static_cast<std::size_t>(kind)].message; }

// The table is consulted only for the report's own codes, since a system number may equal one of
// them: 2 gives "File not found", but 2 with system set gives "I/O error 2".
MessageText IoErrorMessage(int code, bool system) {
    MessageText text;
    if (!system) {
        switch (code) {
            case kFileNotFound: text.Append("File not found"); return text;
            case kInvalidFilename: text.Append("Invalid filename"); return text;
            case kTooManyOpenFiles: text.Append("Too many open files"); return text;
            case kFileAccessDenied: text.Append("File access denied"); return text;
            case kReadBeyondEnd: text.Append("Read beyond end of file"); return text;
            case kDiskFull: text.Append("Disk full"); return text;
            case kInvalidNumeric: text.Append("Invalid numeric input"); return text;
            default: break;
        }
    }
    // Reached by system errors and by codes outside the table.
    text.Append("I/O error ");
    text.Append(IntegerText(code).view());
    return text;
}

ReportText ComposeReport(FailureKind kind, std::string_view module, std::uint32_t location,
                         std::string_view message) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    char hex[8];
    // Highest four bits first, zeros kept: for 0x1A2B the shifts 28 to 16 give "0000", then 12, 8,
    // 4 and 0 give "1A2B".
    for (int i = 0; i < 8; ++i) hex[i] = kHex[(location >> (28 - 4 * i)) & 0xF];
    ReportText report;
    report.Append("Exception ");
    report.Append(FailureName(kind));
    report.Append(" in module ");
    // A control byte in a file's name would break the report's lines or
    // drive the terminal it is shown on: it shows as "?", as a character
    // that code page 866 lacks does.
    for (const char c : module) {
        // Where char is signed, bytes from 0x80 up are negative and would pass the test below
        // 0x20, turning letters into "?".
        const auto b = static_cast<unsigned char>(c);
        report.Append(b < 0x20 || b == 0x7F ? '?' : c);
    }
    report.Append(" at ");
    // The length is explicit because hex has no terminating zero.
    report.Append({hex, 8});
    report.Append(".\r\n");
    report.Append(message);
    // The empty test must come first, as back() needs at least one character.
    if (!message.empty() && message.back() != '.') report.Append(".");
    report.Append("\r\n\r\n");
    return report;
}

}  // namespace console
