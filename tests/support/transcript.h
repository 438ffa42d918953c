// What the program tests read in a transcript: the failure report, a normal
// end, and the programs' texts in code page 866. Needs nothing from the
// system: code page 866 is single-byte, and its characters are in a table
// of this file's own, independent of the layer's recoding.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "spawn.h"

namespace transcript {

// A UTF-8 text in code page 866, as the programs write it. Throws
// std::invalid_argument for a text that is not UTF-8 or holds a character
// code page 866 lacks (a mistake in the test).
std::string Cp866(std::string_view utf8);

// A UTF-8 file name as a Windows report shows it: in code page 866, with
// "?" for each character code page 866 lacks. Throws std::invalid_argument
// for a name that is not UTF-8.
//   "кольцо.exe" -> "\xAA\xAE\xAB\xEC\xE6\xAE.exe";  "ring€.exe" -> "ring?.exe"
std::string ShownInCp866(std::string_view utf8);

// Code page 866 bytes as UTF-8 text, as a UTF-8 terminal shows them.
std::string Utf8FromCp866(std::string_view cp866);

// The bytes with printable ASCII as it is and every other byte as \xNN
// (\r, \n, \t and \\ by their names): for failure messages and traces.
//   "a\r\n\x8E" -> "a\\r\\n\\x8E"
std::string Escaped(std::string_view bytes);

// The file name of a program path.
std::string BaseName(const std::string& path);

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
