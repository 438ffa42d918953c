// The message table, the report's text, and the arithmetic faults that end
// a program (each run in a child process).
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "console.h"
#include "extended_values.h"
#include "file_name.h"
#include "number_word.h"
#include "powers_of_ten.h"
#include "report.h"

namespace console {
namespace {

using namespace testing_support;

TEST(IoErrorMessage, Table) {
    struct Case {
        int code;
        const char* message;
    };
    const Case cases[] = {
        {2, "File not found"},   {3, "Invalid filename"}, {4, "Too many open files"},
        {5, "File access denied"}, {100, "Read beyond end of file"}, {101, "Disk full"},
        {106, "Invalid numeric input"}, {32, "I/O error 32"}, {1, "I/O error 1"},
        {12345, "I/O error 12345"},
    };
    for (const Case& c : cases) EXPECT_EQ(IoErrorMessage(c.code, false).view(), c.message);
}

TEST(ComposeReport, ThreeLinesEndedByCrLf) {
    EXPECT_EQ(ComposeReport(FailureKind::EInOutError, "ringtest", 0x1A2B, "Invalid numeric input").view(),
              "Exception EInOutError in module ringtest at 00001A2B.\r\nInvalid numeric input.\r\n\r\n");
    EXPECT_EQ(ComposeReport(FailureKind::EZeroDivide, "piecewise", 0xFFFFFFFF, "Floating point division by zero").view(),
              "Exception EZeroDivide in module piecewise at FFFFFFFF.\r\nFloating point division by zero.\r\n\r\n");
    // A message that already ends with "." gets no second one; an empty one none.
    EXPECT_EQ(ComposeReport(FailureKind::EOverflow, "m", 0, "Done.").view(),
              "Exception EOverflow in module m at 00000000.\r\nDone.\r\n\r\n");
    EXPECT_EQ(ComposeReport(FailureKind::EInvalidOp, "m", 0, "").view(),
              "Exception EInvalidOp in module m at 00000000.\r\n\r\n\r\n");
    // Control bytes in the module name show as "?": the report stays three lines.
    EXPECT_EQ(ComposeReport(FailureKind::EInOutError, "a\nb\rc\x1B[31md\x7F\x01", 1, "m").view(),
              "Exception EInOutError in module a?b?c?[31md?? at 00000001.\r\nm.\r\n\r\n");
    // The longest module name and message still leave room for the whole report.
    const std::string name(255, 'n');
    const ReportText long_report = ComposeReport(FailureKind::EInOutError, name, 0, IoErrorMessage(-2147483647, true));
    EXPECT_TRUE(long_report.view().ends_with("at 00000000.\r\nI/O error -2147483647.\r\n\r\n"));
}

// The report's module name is the last part of the program file's path: after
// the last "/" (WASI, POSIX), or the last "\\" or "/" (Windows).
TEST(BaseName, TheFileNameOfAPath) {
    struct Case {
        std::string_view path, expected;
    };
    const Case slash_cases[] = {
        {"/x/ringtest.wasm", "ringtest.wasm"}, {"ringtest.wasm", "ringtest.wasm"}, {"dir/", ""}, {"", ""},
        {"a\\b", "a\\b"},  // a backslash is part of a POSIX file name
    };
    for (const Case& c : slash_cases) EXPECT_EQ(shell::BaseName(c.path, "/"), c.expected) << c.path;
    struct WideCase {
        std::u16string_view path, expected;
    };
    const WideCase windows_cases[] = {
        {u"C:\\Program Files\\x\\ringtest.exe", u"ringtest.exe"},
        {u"C:/a/b.exe", u"b.exe"},
        {u"b.exe", u"b.exe"},
        {u"C:\\a/b\\", u""},
    };
    for (const WideCase& c : windows_cases) EXPECT_TRUE(shell::BaseName(c.path, u"\\/") == c.expected);
}

// Windows programs take their name from the system alone and never ask.
#ifndef _WIN32
TEST(BuiltInProgramName, ATestBinaryHasNone) {
    // Only the programs' builds define the name; this binary falls back.
    EXPECT_EQ(shell::BuiltInProgramName(), "program");
}
#endif

#if GTEST_HAS_DEATH_TEST
// The arithmetic environment in a child process: each fault ends it with
// status 1 and its report; the silent conditions pass.
extended Opaque(extended v) {
    asm volatile("" : "+m"(v));  // hides the value from constant folding
    return v;
}

// The report a death test's child writes. GoogleTest on Windows captures
// only what the C run-time writes, not the system's standard error handle
// that the report goes to, so there the exit status alone is checked and
// the report's text is left to the program transcripts.
#ifdef _WIN32
#define REPORT(pattern) ""
#else
#define REPORT(pattern) pattern
#endif

TEST(ArithmeticFaultsDeathTest, EachFaultEndsTheProgramWithItsReport) {
    struct Case {
        const char* name;
        void (*fault)();
        const char* report;
    };
    const Case cases[] = {
        {"a real stored past its range", [] { StoreReal(Opaque(Ext(1e400L))); },
         "Exception EOverflow in module console_tests at [0-9A-F]+\\.\r\nFloating point overflow\\."},
        {"division of a nonzero value by zero", [] { (void)(Opaque(-1) / Opaque(0)); },
         "EZeroDivide .*\r\nFloating point division by zero\\."},
        {"zero by zero", [] { (void)(Opaque(0) / Opaque(0)); }, "EInvalidOp .*\r\nInvalid floating point operation\\."},
        {"a comp stored past its range", [] { StoreComp(Opaque(9223372036854775808.0)); },
         "EInvalidOp .*\r\nInvalid floating point operation\\."},
        {"infinity minus infinity", [] { (void)(Opaque(kInf) - Opaque(kInf)); },
         "EInvalidOp .*\r\nInvalid floating point operation\\."},
        {"an ordered comparison with a NaN", [] { (void)(Opaque(kNan) < 1); },
         "EInvalidOp .*\r\nInvalid floating point operation\\."},
        {"a product past the largest value", [] { (void)(Opaque(kMax) * 2); },
         "EOverflow .*\r\nFloating point overflow\\."},
        {"scaling past the largest value at the last step", [] { ScaleByPowerOfTen(2, 4932); },
         "EOverflow .*\r\nFloating point overflow\\."},
        {"a real word too large", [] { ConvertRealWord("2e4932"); }, "EOverflow .*\r\nFloating point overflow\\."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EXIT(
            {
                InitArithmetic();
                c.fault();
            },
            testing::ExitedWithCode(1), REPORT(c.report));
    }
}

TEST(ArithmeticFaultsDeathTest, SilentConditionsPass) {
    EXPECT_EXIT(
        {
            InitArithmetic();
            const extended tiny = Opaque(Ext(1e-4940L)) / 1e10;                // underflow to a denormal
            const extended third = Opaque(1) / 3;                              // inexact
            const real small = StoreReal(Opaque(Ext(1e-320L)));                 // a denormal real
            const real infinite = StoreReal(kInf);
            const comp even = StoreComp(Opaque(2.5));                     // ties to even
            const bool equal_nans = Opaque(kNan) == kNan;                      // a quiet comparison: no fault
            const bool ok = tiny > 0 && third < 1 && small > 0 && infinite > 1e308 && even == 2 && !equal_nans;
            std::_Exit(ok ? 0 : 2);
        },
        testing::ExitedWithCode(0), "");
}
#endif  // GTEST_HAS_DEATH_TEST

}  // namespace
}  // namespace console
