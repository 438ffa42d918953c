// What a program test checks in a finished run: the failure report, a
// normal end, and what the programs can show where they run.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "spawn.h"

namespace transcript {

// The three-line failure report for `program` with any 8-digit location:
// "Exception <kind> in module <program> at XXXXXXXX.\r\n<message>.\r\n\r\n".
bool IsReport(const std::string& report, std::string_view kind, std::string_view program,
              std::string_view message);

// The 8 hexadecimal digits of a report's location ("" when there are none).
std::string ReportLocation(const std::string& report);

// What the programs under test can show, which depends on where they run:
// the tests run another build's programs (CONSOLE_PROGRAM_SYSTEM names that
// build's system) as well as their own. WebAssembly gives code no address,
// so every location is 0; and its hosts open a closed standard input on
// /dev/null before a module starts.
bool ProgramsReportLocations();
bool ProgramsSeeAClosedInput();

// The program stopped with this report and exit status 1.
testing::AssertionResult StoppedWith(const Result& result, std::string_view kind, std::string_view message);

// The program ran to its normal end: exit status 0, nothing on standard
// error, and exactly `out` on standard output.
testing::AssertionResult RanToEnd(const Result& result, std::string_view out);

}  // namespace transcript
