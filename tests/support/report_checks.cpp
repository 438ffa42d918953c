/*
 * Judges a finished program by its exit status and captured output, and puts the escaped bytes
 * into the failure text. StoppedWith wants status 1 and an exact report on standard error;
 * RanToEnd wants status 0, an empty standard error and the expected output byte for byte. What a
 * test may expect of locations and closed input depends on an environment variable, read at each
 * call.
 */
#include "report_checks.h"

#include <algorithm>
#include <cstdlib>

#include "escaped.h"

namespace transcript {
namespace {

// Where `a` and `b` first differ.
std::size_t FirstDifference(std::string_view a, std::string_view b) {
    std::size_t i = 0;
    while (i < a.size() && i < b.size() && a[i] == b[i]) ++i;
    // When one text is a prefix of the other this is the shorter length: 2 for "ab" and "abc".
    return i;
}

bool ProgramsRunOnWasi() {
    const char* system = std::getenv("CONSOLE_PROGRAM_SYSTEM");
    // An unset variable counts as not WASI.
    return system != nullptr && std::string_view(system) == "wasi";
}

}  // namespace

bool ProgramsReportLocations() { return !ProgramsRunOnWasi(); }

bool ProgramsSeeAClosedInput() { return !ProgramsRunOnWasi(); }

std::string ReportLocation(const std::string& report) {
    // The first " at " decides; without one the result is empty.
    const std::size_t at = report.find(" at ");
    return at == std::string::npos ? std::string() : report.substr(at + 4, 8);
}

bool IsReport(const std::string& report, std::string_view kind, std::string_view program,
              std::string_view message) {
    const std::string head = "Exception " + std::string(kind) + " in module " + std::string(program) + " at ";
    const std::string tail = ".\r\n" + std::string(message) + ".\r\n\r\n";
    // With the length settled first, the digit loop stays inside the report and nothing extra can
    // follow the tail. For EOverflow in a.exe the head takes 39 bytes, so the digits are bytes 39
    // to 46.
    if (report.size() != head.size() + 8 + tail.size()) return false;
    if (report.compare(0, head.size(), head) != 0) return false;
    for (std::size_t i = head.size(); i < head.size() + 8; ++i)
        if (!(report[i] >= '0' && report[i] <= '9') && !(report[i] >= 'A' && report[i] <= 'F')) return false;
    return report.compare(head.size() + 8, tail.size(), tail) == 0;
}

testing::AssertionResult StoppedWith(const Result& result, std::string_view kind, std::string_view message) {
    if (result.status != 1)
        return testing::AssertionFailure() << "exit status " << result.status << ", not 1; stderr: \""
                                           << Escaped(result.err) << "\"";
    if (!IsReport(result.err, kind, result.program, message))
        return testing::AssertionFailure() << "not the " << kind << " report of " << result.program << " with \""
                                           << message << "\": \"" << Escaped(result.err) << "\"";
    return testing::AssertionSuccess();
}

testing::AssertionResult RanToEnd(const Result& result, std::string_view out) {
    if (result.status != 0 || !result.err.empty())
        return testing::AssertionFailure() << "exit status " << result.status << "; stderr: \""
                                           << Escaped(result.err) << "\"";
    if (result.out != out) {
        // The bytes from a little before the first difference on.
        const std::size_t at = FirstDifference(result.out, out);
        // A difference at byte 40 shows both texts from byte 24, one before byte 16 from the
        // start.
        const std::size_t from = at < 16 ? 0 : at - 16;
        // Cuts before escaping, so that the offset counts raw bytes.
        const auto tail = [from](std::string_view s) { return Escaped(s.substr(std::min(from, s.size()))); };
        return testing::AssertionFailure() << "standard output differs at byte " << at << " of " << result.out.size()
                                           << " (" << out.size() << " expected); from byte " << from
                                           << ":\n  got      \"" << tail(result.out) << "\"\n  expected \""
                                           << tail(out) << "\"";
    }
    return testing::AssertionSuccess();
}

}  // namespace transcript
